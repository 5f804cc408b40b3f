// System MIDI back ends: the ALSA sequencer through RtMidi 5 first, JACK as the second choice
// where a JACK server runs, on a client of our own (JackMidiPort.h). Nothing here throws: the
// library's exceptions and error callbacks become false results with the library's reason text.
#pragma once

#include "platform/JackClientRegistry.h" // jackServerRunning
#include "platform/MidiPortBackend.h"

#include <memory>
#include <string>

// Creates an input client (queue limit 1024, system exclusive and active sensing ignored, timing
// kept) or an output client named clientName. Returns nullptr when no back end works; reason then
// holds the reasons for each back end tried, on one line.
std::unique_ptr<MidiInBackend> createRtMidiIn(const std::string& clientName, std::string& reason);
std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, std::string& reason);

// Which system back ends to try, in order (for tests: JACK alone).
enum class MidiSystemApi { AlsaThenJack, JackOnly };
std::unique_ptr<MidiInBackend> createRtMidiIn(const std::string& clientName, MidiSystemApi api, std::string& reason);
std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, MidiSystemApi api, std::string& reason);
