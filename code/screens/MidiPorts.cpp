// MIDI port selection.
#include "screens/MidiPorts.h"

#include "dsp/Synth.h"
#include "gfx/Graphics.h"
#include "patches/Configuration.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/SetupPage.h"
#include "ui/ListItems.h"
#include "ui/Window.h"
#include "util/Clock.h"
#include "util/StringUtil.h"

#include <algorithm>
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

// A port name longer than this keeps its start and end (where devices put their number)
// around "...", however much room the line has.
constexpr std::size_t kShownNameChars = 24;

// text shortened to at most maxChars characters by putting "..." for its middle; the cut lies
// between whole characters.
std::string middleShortened(const std::string& text, std::size_t maxChars)
{
    if (utf8UnitCount(text) <= maxChars)
        return text;
    const std::size_t keep = maxChars > 3 ? (maxChars - 3) / 2 : 0;
    return text.substr(0, utf8HeadBytes(text, keep)) + "..." + text.substr(text.size() - utf8TailBytes(text, keep));
}

// "<head><name><tail>" as it fits the page's message line at the status label's font: the name
// shortened in its middle as far as it takes; a reason too long even so shortens the whole
// line in its middle. Without a typeface (tests of the lists alone) nothing is measured.
template <class Backend>
std::string fittedMessage(const std::string& head, const std::string& name, const std::string& tail)
{
    const float room = portMessageRoom();
    View* status = mainWindow ? mainWindow->findView(isInput<Backend>() ? kMidiInStatusName : kMidiOutStatusName)
                              : nullptr;
    if (room <= 0.0f || !status || !mainGraphics)
        return head + middleShortened(name, kShownNameChars) + tail;
    mainGraphics->setFontSize(int(status->_fontSize));
    auto fits = [&](const std::string& text) { return mainGraphics->textWidth(text) <= room; };
    constexpr std::size_t kFewestNameChars = 5; // "a...b"
    for (std::size_t chars = kShownNameChars; chars >= kFewestNameChars; --chars) {
        std::string text = head + middleShortened(name, chars) + tail;
        if (fits(text))
            return text;
    }
    std::string text = head + middleShortened(name, kFewestNameChars) + tail;
    for (std::size_t chars = utf8UnitCount(text); chars > 3 && !fits(text); --chars)
        text = middleShortened(text, chars - 1);
    return text;
}

// How a port that is not open came to be so: it could not be opened (chosen, saved, or gone
// by the time Refresh looked), or it went away while it was open.
enum class NotOpen { CouldNotOpen, WentAway };

template <class Backend>
void reportNotOpened(const std::string& name, const std::string& why, NotOpen how = NotOpen::CouldNotOpen)
{
    const char* which = isInput<Backend>() ? "MIDI input" : "MIDI output";
    if (how == NotOpen::WentAway) {
        std::printf("%s: \"%s\" has gone: %s\n", which, name.c_str(), why.c_str());
        setPortMessage<Backend>(fittedMessage<Backend>(std::string(which) + " \"", name, "\" has gone: " + why));
    } else {
        std::printf("%s: cannot open \"%s\": %s\n", which, name.c_str(), why.c_str());
        setPortMessage<Backend>(
            fittedMessage<Backend>(std::string(which) + " \"", name, "\" could not be opened: " + why));
    }
    std::fflush(stdout);
}

template <class Backend>
void reopen(MidiPortClient<Backend>& midi, View* list, const std::string& name, NotOpen how = NotOpen::CouldNotOpen)
{
    if (!midiEnabled)
        return;
    if (selectItemByText(list, name) < 0) {
        selectItemByText(list, kOff);
        midi.closePort();
        if (name.empty() || name == kOff)
            setPortMessage<Backend>("");
        else
            reportNotOpened<Backend>(name,
                                     !midi.available()            ? midi.unavailableReason()
                                     : !midi.listError().empty() ? midi.listError()
                                                                 : std::string("the port is no longer there"),
                                     how);
        return;
    }
    // What is chosen already, chosen again (its row tapped once more, Refresh): the port that
    // is open, or "Off" while none is. The connection stays as it is, so the notes held
    // through it (or through the other list's port) keep sounding and their note offs arrive.
    if (name == kOff ? !midi.isPortOpen() : midi.isOpenOn(name)) {
        setPortMessage<Backend>("");
        return;
    }
    // Notes held through the old port would never see their note off. The release is asked for
    // before the port changes, and the engine applies it before any input it reads afterwards:
    // a note the new port sends as soon as it is connected sounds (a release queued behind it
    // as an event would end it in the same block).
    if (mainSynth)
        mainSynth->releaseAllBeforeNextInput();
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

// "Off" and the ports not our own.
template <class Backend>
std::vector<std::string> listedPorts(MidiPortClient<Backend>& midi)
{
    std::vector<std::string> items{kOff};
    for (std::string& name : midi.portNames())
        if (name.find(kOwnClient) == std::string::npos)
            items.push_back(std::move(name));
    return items;
}

// Fills list with "Off" and the ports not our own, then reopens keep (the row to select).
template <class Backend>
void refill(MidiPortClient<Backend>& midi, View* list, const std::string& keep)
{
    setListItems(list, listedPorts(midi));
    reopen(midi, list, keep);
}

// After the port watcher saw ports go: the list loses them; when the chosen port is among
// them, "Off" is selected, the port closed (the notes it left down end) and the page says
// which went and why. A chosen port still there stays open, untouched.
template <class Backend>
void followGonePorts(MidiPortClient<Backend>* midi, const char* listName)
{
    if (!midi || !midi->takePortsChanged() || !midiEnabled)
        return;
    View* list = mainWindow ? mainWindow->findView(listName) : nullptr;
    if (!list)
        return;
    const std::string chosen = selectedItemText(list);
    std::vector<std::string> items = listedPorts(*midi);
    const bool stillThere = std::find(items.begin(), items.end(), chosen) != items.end();
    setListItems(list, std::move(items));
    if (stillThere) {
        selectItemByText(list, chosen);
        return;
    }
    reopen(*midi, list, chosen, NotOpen::WentAway);
    // How long the page took to say so, on the app's own clock: from the moment the MIDI system
    // told of the change to the message shown.
    // Of that, the time the main thread waited for a core is the busy machine's, not the app's.
    const unsigned long long told = midi->portsChangeToldNs();
    if (told != 0) {
        const double seconds = double(hostNanoseconds() - told) * 1e-9;
        const double waited = std::min(seconds, double(midi->coreWaitSincePortsChangeNs()) * 1e-9);
        std::printf("%s: the page said so %.3f s after the MIDI system told of it (%.3f s of it the app's own, "
                    "the rest a wait for a core)\n",
                    isInput<Backend>() ? "MIDI input" : "MIDI output", seconds, seconds - waited);
        std::fflush(stdout);
    }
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

void followGoneMidiPorts()
{
    followGonePorts<MidiInBackend>(midiIn, "midi:in");
    followGonePorts<MidiOutBackend>(midiOut, "midi:out");
}

void midiInCallback(View* list, const std::string&)
{
    listChosen<MidiInBackend>(midiIn, list);
}

void midiOutCallback(View* list, const std::string&)
{
    listChosen<MidiOutBackend>(midiOut, list);
}
