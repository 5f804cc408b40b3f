// MIDI port selection: the "midi:in" and "midi:out" lists (Table or MultiBox) show "Off" and
// the system's ports except our own, and choosing one reopens the port.
//
// Main thread. Ports open and close under the port client's own lock, never the engine's event
// mutex: opening can take long, and the audio thread only tries the port lock. Before a port is
// reopened the engine is asked to release every voice before it applies any input read after
// that (Synth::releaseAllBeforeNextInput), so the new port's first note is never released with
// the old port's notes. Nothing here throws;
// without a MIDI system the lists hold "Off" only. While midiEnabled is false the port
// operations do nothing.
#pragma once

#include "platform/MidiPortClient.h"

#include <string>
#include <string_view>

class MidiInBackend;
class MidiOutBackend;
class View;

// MIDI port callbacks and reopening act only while this is true. True from the start: the
// core is initialised before the view would have set it, and saved ports must reopen.
extern bool midiEnabled;

// The setup page's labels that say why the port chosen in "midi:in" / "midi:out" is not open.
inline constexpr const char* kMidiInStatusName = "midi:in:status";
inline constexpr const char* kMidiOutStatusName = "midi:out:status";

// The index of the port name chooses, or -1 ("Off", or no port matches).
template <class Backend>
int findMidiPort(MidiPortClient<Backend>& midi, std::string_view name)
{
    return midi.findPort(name);
}

// Selects name in list and reopens that port; a name the list lacks (a port that vanished)
// selects "Off" and closes the port, as does choosing "Off". The port already open chosen again
// is left as it is (nothing is closed or released). A port the library refuses to open
// also leaves "Off" selected. A port that vanished or could not be opened is named, with the
// reason, in the list's status label; a port opened or "Off" chosen clears it.
void reopenMidiPort(MidiPortClient<MidiInBackend>& midi, View* list, const std::string& name);
void reopenMidiPort(MidiPortClient<MidiOutBackend>& midi, View* list, const std::string& name);

// Rebuild "midi:in" / "midi:out" from the port list and reopen the selected port.
void refreshMidiInList();
void refreshMidiOutList();
// Both, input first (the Refresh button, the Bluetooth pairing panel closing).
void refreshMidiPorts();

// Main thread, every frame: a chosen port that went away since the last frame (its program
// closed it, the device left, the MIDI system stopped) selects "Off" in its list, is closed
// (the notes it left down end) and is named on the page with the reason ("MIDI input "..." has
// gone: ..."), and the lists lose the ports that went. Allocates nothing while nothing went.
void followGoneMidiPorts();

// The list callbacks: save the configuration, refresh the list and open the chosen port.
void midiInCallback(View* list, const std::string& arg);
void midiOutCallback(View* list, const std::string& arg);
