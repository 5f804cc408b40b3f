// MIDI port selection.
#include "screens/MidiPorts.h"

#include "App.h"
#include "AppInterface.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/ListItems.h"
#include "ui/Window.h"

#include <cstdio>
#include <vector>

namespace {

constexpr const char* kOff = "Off";
constexpr const char* kOwnClient = "Tessaro";

template <class Backend>
void reopen(MidiPortClient<Backend>& midi, View* list, const std::string& name)
{
    if (!midiEnabled)
        return;
    if (selectItemByText(list, name) < 0) {
        selectItemByText(list, kOff);
        midi.closePort();
        return;
    }
    // Notes held through the old port would never see their note off.
    if (mainSynth)
        mainSynth->postEvent(new SynthEventReleaseAll);
    if (name == kOff) {
        midi.closePort();
        return;
    }
    if (midi.reopenPortByName(name, kOwnClient) < 0) {
        std::printf("MIDI: cannot open \"%s\": %s\n", name.c_str(), midi.lastError().c_str());
        selectItemByText(list, kOff);
    }
}

// Fills list with "Off" and the ports not our own, then reopens keep (the row to select).
template <class Backend>
void refill(MidiPortClient<Backend>& midi, View* list, const std::string& keep)
{
    std::vector<std::string> items{kOff};
    for (std::string& name : midi.portNames())
        if (name.find(kOwnClient) == std::string::npos)
            items.push_back(std::move(name));
    setListItems(list, std::move(items));
    reopen(midi, list, keep);
}

template <class Backend>
void refreshList(MidiPortClient<Backend>* midi, const char* listName)
{
    View* list = mainWindow ? mainWindow->findView(listName) : nullptr;
    if (!list || !midi || !midiEnabled)
        return;
    refill(*midi, list, selectedItemText(list));
}

template <class Backend>
void listChosen(MidiPortClient<Backend>* midi, View* list)
{
    if (!midiEnabled || !list || !midi)
        return;
    const std::string chosen = selectedItemText(list);
    appSaveConfiguration();
    refill(*midi, list, chosen);
}

} // namespace

void reopenMidiPort(MidiPortClient<MidiInBackend>& midi, View* list, const std::string& name)
{
    reopen(midi, list, name);
}

void reopenMidiPort(MidiPortClient<MidiOutBackend>& midi, View* list, const std::string& name)
{
    reopen(midi, list, name);
}

void refreshMidiInList()
{
    refreshList<MidiInBackend>(midiIn, "midi:in");
}

void refreshMidiOutList()
{
    refreshList<MidiOutBackend>(midiOut, "midi:out");
}

void refreshMidiPorts()
{
    refreshMidiInList();
    refreshMidiOutList();
}

void midiInCallback(View* list, const std::string&)
{
    listChosen<MidiInBackend>(midiIn, list);
}

void midiOutCallback(View* list, const std::string&)
{
    listChosen<MidiOutBackend>(midiOut, list);
}
