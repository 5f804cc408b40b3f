// System MIDI back end over RtMidi 5: ALSA sequencer first, JACK as the second choice where a
// JACK server runs. Nothing here throws: the library's exceptions and error callbacks become
// false results with the library's reason text. A JACK back end follows its server: while none
// runs it lists nothing and opens nothing ("the JACK server is not running"); when one was
// started again, the next list or open makes a new client and registers the virtual port again.
#pragma once

#include "platform/MidiPortBackend.h"

#include <memory>
#include <string>

// True when a JACK server answers on its socket (checked without starting one).
bool jackServerRunning();

// Creates an input client (queue limit 1024, system exclusive and active sensing ignored, timing
// kept) or an output client named clientName. Returns nullptr when no back end works; reason then
// holds the library's reasons for each back end tried, on one line.
std::unique_ptr<MidiInBackend> createRtMidiIn(const std::string& clientName, std::string& reason);
std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, std::string& reason);

// Which system back ends to try, in order (for tests: JACK alone).
enum class MidiSystemApi { AlsaThenJack, JackOnly };
std::unique_ptr<MidiInBackend> createRtMidiIn(const std::string& clientName, MidiSystemApi api, std::string& reason);
std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, MidiSystemApi api, std::string& reason);
