// MIDI port selection.
#include "screens/MidiPorts.h"

#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "patches/Configuration.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "ui/ListItems.h"
#include "ui/Window.h"

#include <cstdio>
#include <type_traits>
#include <vector>

bool midiEnabled = true;

namespace {

constexpr const char* kOff = "Off";
constexpr const char* kOwnClient = "Tessaro";

template <class Backend>
constexpr bool isInput()
{
    return std::is_same_v<Backend, MidiInBackend>;
}

// Shows why the port chosen in the list is not open (empty: nothing to say).
template <class Backend>
void setPortMessage(const std::string& text)
{
    const char* name = isInput<Backend>() ? kMidiInStatusName : kMidiOutStatusName;
    if (View* status = mainWindow ? mainWindow->findView(name) : nullptr)
        status->_text = text;
}

template <class Backend>
void reportNotOpened(const std::string& name, const std::string& why)
{
    const char* which = isInput<Backend>() ? "MIDI input" : "MIDI output";
    std::printf("%s: cannot open \"%s\": %s\n", which, name.c_str(), why.c_str());
    setPortMessage<Backend>(std::string(which) + " \"" + name + "\" could not be opened: " + why);
}

template <class Backend>
void reopen(MidiPortClient<Backend>& midi, View* list, const std::string& name)
{
    if (!midiEnabled)
        return;
    if (selectItemByText(list, name) < 0) {
        selectItemByText(list, kOff);
        midi.closePort();
        if (name.empty() || name == kOff)
            setPortMessage<Backend>("");
        else
            reportNotOpened<Backend>(name, !midi.available()            ? midi.unavailableReason()
                                           : !midi.listError().empty() ? midi.listError()
                                                                       : std::string("the port is no longer there"));
        return;
    }
    // Notes held through the old port would never see their note off.
    if (mainSynth)
        mainSynth->postEvent(new SynthEventReleaseAll);
    if (name == kOff) {
        midi.closePort();
        setPortMessage<Backend>("");
        return;
    }
    if (midi.reopenPortByName(name, kOwnClient) < 0) {
        // Never shown as chosen: the list goes back to "Off" and the page says why.
        selectItemByText(list, kOff);
        reportNotOpened<Backend>(name, midi.lastError());
        return;
    }
    setPortMessage<Backend>("");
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
    SaveConfiguration();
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
