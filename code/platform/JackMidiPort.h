// System MIDI back end on a JACK client of our own (JackMidiClient), one client per input and
// per output, each with one port. Nothing here throws.
//
// Seen from other programs, as RtMidi's JACK back end showed it: the virtual port is the client's
// port, and choosing a port connects the virtual port to it (without a virtual port, a port named
// as the caller asks is made for the choice and goes with it). Closing the chosen port only
// undoes that connection: the virtual port stays, with the connections other programs made to it.
//
// The back end follows its server: while none runs it lists nothing and opens nothing ("the
// JACK server is not running"); when one was started again, the next list or open makes a new
// client and registers the virtual port again. A dead server's client is closed on the closing
// thread of JackClientRegistry.h.
#pragma once

#include "platform/MidiPortBackend.h"

#include <memory>
#include <string>

// An input client (queue limit 1024, system exclusive and active sensing ignored, timing kept)
// or an output client named clientName on the running JACK server. Null, with the reason, when
// none runs or it refuses the client.
std::unique_ptr<MidiInBackend> createJackMidiIn(const std::string& clientName, std::string& reason);
std::unique_ptr<MidiOutBackend> createJackMidiOut(const std::string& clientName, std::string& reason);
