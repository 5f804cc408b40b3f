// What the engine reads MIDI input ports through: the platform's port wrappers implement it.
#pragma once

#include "dsp/MidiMessage.h"

class MidiInputSource {
public:
    virtual ~MidiInputSource() = default;

    // Audio thread; never blocks and allocates nothing. Moves up to maxCount pending messages
    // (time stamps in absolute seconds) into out and returns how many. Returns 0 while the port
    // is busy being opened or closed on another thread: the messages then wait for the next block.
    virtual int readMessages(MidiMessage* out, int maxCount) = 0;
};
