// MIDI port selection: matching a chosen name, the listed names, the port lists of the setup
// page over the loopback bus, a vanished port, a refused open and a system without MIDI.
#include "support/WidgetHarness.h"

#include "App.h"
#include "dsp/EngineRates.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/MidiPorts.h"
#include "ui/Label.h"
#include "ui/MultiBox.h"
#include "ui/ListItems.h"
#include "ui/Table.h"
#include "util/StringUtil.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MidiPortMatch, ChosenNamesFindTheirPort)
{
    const std::vector<std::string> ports = {"Keys AB", "Keys A", "Office Keys"};
    struct Case {
        std::vector<std::string> ports;
        const char* name;
        int index;
    };
    const Case cases[] = {
        {ports, "Off", -1},
        {ports, "Office Keys", 2}, // contains "Off" but is a device
        {ports, "Keys A", 0},      // the first port whose name contains the text
        {ports, "Keys AB", 0},
        {ports, "Drums", -1},      // vanished: nothing is opened
        {ports, "", 0},
        {{}, "", -1},
        {{}, "Keys A", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findMidiPortByName(c.ports, c.name), c.index) << '"' << c.name << '"';
}

TEST(MidiPortMatch, ListedNamesLoseTheSequencerNumbers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Keys:Keys MIDI 1 24:0", "Keys:Keys MIDI 1"},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"Keys:Keys MIDI 1", "Keys:Keys MIDI 1"},
        {"Synth 128:12", "Synth"},
        {"128:0", "128:0"},          // nothing left: kept
        {"Keys 24:", "Keys 24:"},
        {"Keys :0", "Keys :0"},
        {"Keys 2a:0", "Keys 2a:0"},
        {"", ""},
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(stripPortNumbers(raw), shown) << raw;
}

// The setup page's two port lists over a private loopback bus, with the app's MIDI clients
// pointed at it for the test.
class MidiPortLists : public ::testing::Test {
protected:
    MidiPortLists()
    {
        savedIn = midiIn;
        savedOut = midiOut;
        in = MidiInput::createLoopback(bus);
        out = MidiOutput::createLoopback(bus);
        midiIn = in.get();
        midiOut = out.get();
        ownPort = MidiOutput::createLoopback(bus);
        ownPort->openVirtualPort("Tessaro [virtual]");
        keys = MidiOutput::createLoopback(bus);
        keys->openVirtualPort("Keys A");
        inList = h.add<MultiBox>(ViewRect{0, 0, 200, 30}, "midi:in");
        outList = h.add<Table>(ViewRect{0, 100, 200, 120}, "midi:out");
        status = h.add<Label>(ViewRect{100, 240, 0, 0}, kMidiInStatusName);
        outStatus = h.add<Label>(ViewRect{100, 260, 0, 0}, kMidiOutStatusName);
        reopenMidiPort(*in, inList, "Off"); // no message left from an earlier test
        reopenMidiPort(*out, outList, "Off");
    }
    ~MidiPortLists() override
    {
        midiIn = savedIn;
        midiOut = savedOut;
        midiEnabled = true;
    }
    // A note the engine plays (as from the port chosen before); a choice must end it.
    void holdNote()
    {
        NoteStart n;
        n.noteId = n.note = 99;
        n.velocity = 1.0f;
        h.synth().noteOn(n);
    }
    // Renders a block: true when the note of holdNote() no longer sounds after it.
    bool nextBlockReleasesTheNote()
    {
        h.synth().render(block.data(), NStep);
        for (const Voice& v : h.synth().voices)
            if (v.noteId == 99 && v.amp.gate)
                return false;
        return true;
    }

    WidgetHarness h;
    std::shared_ptr<LoopbackMidiBus> bus = std::make_shared<LoopbackMidiBus>();
    std::unique_ptr<MidiInput> in;
    std::unique_ptr<MidiOutput> out;
    std::unique_ptr<MidiOutput> ownPort;
    std::unique_ptr<MidiOutput> keys;
    MultiBox* inList = nullptr;
    Table* outList = nullptr;
    Label* status = nullptr;
    Label* outStatus = nullptr;
    MidiInput* savedIn = nullptr;
    MidiOutput* savedOut = nullptr;
    std::vector<float> block = std::vector<float>(2 * 4096);
};

TEST_F(MidiPortLists, ListsShowOffFirstAndNoOwnPort)
{
    holdNote();
    refreshMidiPorts();
    const std::vector<std::string> want = {"Off", "Loopback", "Keys A"};
    EXPECT_EQ(inList->_items, want);
    EXPECT_EQ(outList->_items, want);
    EXPECT_EQ(inList->value(), 0.0f);
    EXPECT_FALSE(in->isPortOpen());
    EXPECT_FALSE(nextBlockReleasesTheNote()); // nothing was opened
}

TEST_F(MidiPortLists, ChoosingAPortOpensItAndAVanishedPortSelectsOff)
{
    refreshMidiInList();
    inList->storeValue(2.0f); // "Keys A"
    holdNote();
    midiInCallback(inList, "");
    EXPECT_TRUE(in->isPortOpen());
    EXPECT_TRUE(nextBlockReleasesTheNote()); // voices released before the reopen, by the engine
    EXPECT_FLOAT_EQ(inList->value(), 2.0f);
    const uint8_t note[] = {0x90, 60, 100};
    EXPECT_TRUE(keys->send(note, 3));
    MidiMessage got[4];
    EXPECT_EQ(in->readMessages(got, 4), 1);

    EXPECT_EQ(status->_text, "");

    keys.reset(); // unplugged
    refreshMidiInList();
    EXPECT_EQ(inList->_items, (std::vector<std::string>{"Off", "Loopback"}));
    EXPECT_FLOAT_EQ(inList->value(), 0.0f);
    EXPECT_FALSE(in->isPortOpen());
    EXPECT_EQ(status->_text, "MIDI input \"Keys A\" could not be opened: the port is no longer there");

    inList->storeValue(1.0f);
    midiInCallback(inList, "");
    EXPECT_TRUE(in->isPortOpen());
    EXPECT_EQ(status->_text, ""); // a port opened: nothing to say any more
    h.synth().render(block.data(), NStep);
    holdNote();
    inList->storeValue(0.0f); // "Off" closes, releasing what the port was playing
    midiInCallback(inList, "");
    EXPECT_FALSE(in->isPortOpen());
    EXPECT_FLOAT_EQ(inList->value(), 0.0f);
    EXPECT_TRUE(nextBlockReleasesTheNote());

    inList->storeValue(7.0f); // a stale row is no choice
    midiInCallback(inList, "");
    EXPECT_FALSE(in->isPortOpen());
    EXPECT_FLOAT_EQ(inList->value(), 0.0f);
}

// Each frame asks whether ports went away: the chosen ones that did show "Off" and why, without
// Refresh, and the notes the input left down end (also one whose slide was announced, which
// the engine would otherwise take for the slide's own note off); another port going away only
// leaves the lists.
TEST_F(MidiPortLists, AChosenPortThatGoesAwayShowsOffAtTheNextFrameAndItsNotesEnd)
{
    auto pads = MidiOutput::createLoopback(bus);
    pads->openVirtualPort("Pads");
    refreshMidiPorts();
    ASSERT_EQ(inList->_items, (std::vector<std::string>{"Off", "Loopback", "Keys A", "Pads"}));
    inList->storeValue(2.0f);
    midiInCallback(inList, "");
    selectItemByText(outList, "Keys A");
    midiOutCallback(outList, "");
    ASSERT_TRUE(in->isPortOpen());
    ASSERT_TRUE(out->isPortOpen());
    h.synth().setMidiInput(in.get());
    struct Detach {
        Synth& synth;
        ~Detach() { synth.setMidiInput(nullptr); }
    } detach{h.synth()};
    auto gated = [&] {
        int n = 0;
        for (const Voice& v : h.synth().voices)
            n += v.amp.gate && v.noteId != 0;
        return n;
    };
    h.synth().applyMode(SynthEventSetMode::Mode::Mono, false);
    h.synth().render(block.data(), NStep); // the releases the two choices asked for
    const uint8_t messages[][3] = {{0x90, 64, 90}, {0x90, 60, 100}, {0xB0, 84, 60}};
    for (const auto& m : messages)
        ASSERT_TRUE(keys->send(m, 3));
    h.synth().render(block.data(), NStep);
    ASSERT_EQ(gated(), 2);

    followGoneMidiPorts(); // nothing went
    EXPECT_EQ(inList->value(), 2.0f);
    pads.reset();
    followGoneMidiPorts();
    EXPECT_EQ(inList->_items, (std::vector<std::string>{"Off", "Loopback", "Keys A"}));
    EXPECT_EQ(selectedItemText(inList), "Keys A");
    EXPECT_EQ(selectedItemText(outList), "Keys A");
    EXPECT_TRUE(in->isPortOpen());
    EXPECT_EQ(status->_text, "");
    h.synth().render(block.data(), NStep);
    EXPECT_EQ(gated(), 2) << "another port going away ended the notes";

    keys.reset(); // its program quits with both notes down
    followGoneMidiPorts();
    EXPECT_EQ(inList->_items, (std::vector<std::string>{"Off", "Loopback"}));
    EXPECT_EQ(selectedItemText(inList), "Off");
    EXPECT_EQ(selectedItemText(outList), "Off");
    EXPECT_FALSE(in->isPortOpen());
    EXPECT_FALSE(out->isPortOpen());
    EXPECT_EQ(status->_text, "MIDI input \"Keys A\" has gone: the port is no longer there");
    EXPECT_EQ(outStatus->_text, "MIDI output \"Keys A\" has gone: the port is no longer there");
    h.synth().render(block.data(), NStep);
    EXPECT_EQ(gated(), 0) << "a note the port left down still sounds";
}

// A keyboard program sends a note as soon as its port is chosen, before the engine's next
// block: the note sounds, while what the port chosen before left down ends, also a note it
// sent just before the choice that the engine had not read yet.
TEST_F(MidiPortLists, ANoteSentAsSoonAsThePortIsChosenSounds)
{
    auto pads = MidiOutput::createLoopback(bus);
    pads->openVirtualPort("Pads");
    refreshMidiPorts();
    h.synth().setMidiInput(in.get());
    struct Detach {
        Synth& synth;
        ~Detach() { synth.setMidiInput(nullptr); }
    } detach{h.synth()};
    h.synth().applyMode(SynthEventSetMode::Mode::Mono, false);
    auto gate = [&](int note) {
        for (const Voice& v : h.synth().voices)
            if (v.noteId == note)
                return v.amp.gate;
        return false;
    };
    auto send = [](MidiOutput& port, uint8_t note) {
        const uint8_t on[3] = {0x90, note, 100};
        ASSERT_TRUE(port.send(on, 3));
        port.flush(); // delivered on the bus before the next step
    };
    ASSERT_GE(selectItemByText(inList, "Keys A"), 1);
    midiInCallback(inList, "");
    ASSERT_TRUE(in->isPortOpen());
    h.synth().render(block.data(), NStep);
    send(*keys, 60);
    h.synth().render(block.data(), NStep);
    ASSERT_TRUE(gate(60));

    // Round the two programs, several times: each choice's first note sounds.
    MidiOutput* programs[2] = {pads.get(), keys.get()};
    const char* names[2] = {"Pads", "Keys A"};
    for (int choice = 0; choice < 6; ++choice) {
        SCOPED_TRACE("choice " + std::to_string(choice + 1));
        const uint8_t before = uint8_t(70 + 2 * choice), first = uint8_t(before + 1);
        MidiOutput& old = *programs[(choice + 1) % 2];
        send(old, before); // unread when the choice comes
        ASSERT_GE(selectItemByText(inList, names[choice % 2]), 1);
        midiInCallback(inList, "");
        ASSERT_TRUE(in->isPortOpen()) << status->_text;
        send(*programs[choice % 2], first); // as soon as it is connected
        h.synth().render(block.data(), NStep);
        EXPECT_TRUE(gate(first)) << "the new port's first note does not sound";
        EXPECT_FALSE(gate(before)) << "a note of the port chosen before still sounds";
        EXPECT_FALSE(gate(60));
    }
}

// What the port client asked of a loopback back end: ports opened, open ports closed.
struct PortCounts {
    int opens = 0;
    int closes = 0;
};

template <class Base, class Loopback>
class CountingPort : public Base {
public:
    CountingPort(std::shared_ptr<LoopbackMidiBus> bus, PortCounts& counts) : inner(std::move(bus)), counts(counts) {}
    const char* apiName() const override { return "counting"; }
    std::vector<std::string> portNames(std::string& error) override { return inner.portNames(error); }
    bool openPort(unsigned index, const std::string& portName, std::string& error) override
    {
        ++counts.opens;
        return inner.openPort(index, portName, error);
    }
    bool openVirtualPort(const std::string& portName, std::string& error) override
    {
        return inner.openVirtualPort(portName, error);
    }
    void closePort() override
    {
        counts.closes += inner.isPortOpen();
        inner.closePort();
    }
    bool isPortOpen() const override { return inner.isPortOpen(); }
    std::unique_ptr<MidiPortWatcher> makePortWatcher() override { return inner.makePortWatcher(); }

protected:
    Loopback inner;
    PortCounts& counts;
};

class CountingIn final : public CountingPort<MidiInBackend, LoopbackMidiIn> {
public:
    using CountingPort::CountingPort;
    bool readMessage(std::vector<uint8_t>& bytes, double& delta) override { return inner.readMessage(bytes, delta); }
    bool lastMessageTime(double& seconds) const override { return inner.lastMessageTime(seconds); }
};

class CountingOut final : public CountingPort<MidiOutBackend, LoopbackMidiOut> {
public:
    using CountingPort::CountingPort;
    bool send(const uint8_t* bytes, std::size_t size, std::string& error) override
    {
        return inner.send(bytes, size, error);
    }
};

// Tapping the row of the port that is open (or pressing Refresh) leaves the connection as it
// is: a note held through the input keeps sounding and its note off, sent later, ends it; a
// note played here while the output is chosen again keeps sounding, and the synth the output
// plays gets nothing but the note off that comes later. Choosing another row still reopens.
TEST_F(MidiPortLists, ChoosingTheOpenPortAgainKeepsItsHeldNotes)
{
    PortCounts inCounts, outCounts;
    in = std::make_unique<MidiInput>(std::make_unique<CountingIn>(bus, inCounts), "");
    out = std::make_unique<MidiOutput>(std::make_unique<CountingOut>(bus, outCounts), "");
    midiIn = in.get();
    midiOut = out.get();
    auto synthB = MidiInput::createLoopback(bus); // the synth our output plays
    ASSERT_TRUE(synthB->openVirtualPort("Synth B"));
    inList->_callback = &midiInCallback;
    outList->_callback = &midiOutCallback;
    outList->_scroll.visibleRows = 4;
    refreshMidiPorts();
    const std::vector<std::string> ports = {"Off", "Loopback", "Keys A", "Synth B"};
    ASSERT_EQ(inList->_items, ports);
    ASSERT_EQ(outList->_items, ports);
    h.synth().setMidiInput(in.get());
    struct Detach {
        Synth& synth;
        ~Detach() { synth.setMidiInput(nullptr); }
    } detach{h.synth()};

    // Frames as the app draws them: the tree, then the overlays (an open drop-down list).
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            h.frame();
            h.window().drawOverlays(h.now());
            mainGraphics->flush();
        }
    };
    // A finger on the row of a port list: the input's drop-down box opens first.
    auto tapRow = [&](View* list, int row) {
        const ViewRect& f = list->_frame;
        if (auto* box = dynamic_cast<MultiBox*>(list)) {
            frames(1);
            h.tap({f.x + 60.0f, f.y + 15.0f});
            frames(12);
            ASSERT_TRUE(box->isOpen());
            h.tap({f.x + 60.0f, f.y + (float(row) + 0.5f) * float(box->_rowHeight)});
            frames(30);
        } else {
            h.tap({f.x + 60.0f, f.y + (float(row) + 0.5f) * outList->rowHeight()});
        }
        ASSERT_EQ(selectedItemText(list), ports[std::size_t(row)]);
    };
    auto gate = [&](int note) {
        for (const Voice& v : h.synth().voices)
            if (v.noteId == note)
                return v.amp.gate;
        return false;
    };
    auto send = [](MidiOutput& port, uint8_t status, uint8_t note) {
        const uint8_t bytes[3] = {status, note, 100};
        ASSERT_TRUE(port.send(bytes, 3));
        port.flush();
    };

    tapRow(inList, 2);
    ASSERT_TRUE(in->isPortOpen());
    h.synth().render(block.data(), NStep);
    send(*keys, 0x90, 60);
    h.synth().render(block.data(), NStep);
    ASSERT_TRUE(gate(60));
    tapRow(inList, 2);
    refreshMidiPorts();
    EXPECT_EQ(inCounts.opens, 1);
    EXPECT_EQ(inCounts.closes, 0);
    EXPECT_TRUE(in->isPortOpen());
    h.synth().render(block.data(), NStep);
    EXPECT_TRUE(gate(60)) << "the held note ended when its port was chosen again";
    send(*keys, 0x80, 60);
    h.synth().render(block.data(), NStep);
    EXPECT_FALSE(gate(60)) << "the note off after the choice did not arrive";

    tapRow(outList, 3);
    ASSERT_TRUE(out->isPortOpen());
    h.synth().render(block.data(), NStep);
    holdNote();
    send(*out, 0x90, 64);
    MidiMessage got[8];
    ASSERT_EQ(synthB->readMessages(got, 8), 1);
    tapRow(outList, 3);
    refreshMidiPorts();
    EXPECT_EQ(outCounts.opens, 1);
    EXPECT_EQ(outCounts.closes, 0);
    EXPECT_TRUE(out->isPortOpen());
    EXPECT_FALSE(nextBlockReleasesTheNote()) << "choosing the output again ended the note played here";
    out->flush();
    EXPECT_EQ(synthB->readMessages(got, 8), 0) << "the output's synth was sent something by the choice";
    send(*out, 0x80, 64);
    ASSERT_EQ(synthB->readMessages(got, 8), 1);
    EXPECT_EQ(got[0].status, 0x80);
    EXPECT_EQ(got[0].data1, 64);

    // Another row is another port: the old one closes, its notes end, the new one opens.
    tapRow(outList, 2);
    EXPECT_EQ(outCounts.opens, 2);
    EXPECT_EQ(outCounts.closes, 1);
    EXPECT_TRUE(nextBlockReleasesTheNote());
    tapRow(inList, 1);
    EXPECT_EQ(inCounts.opens, 2);
    EXPECT_EQ(inCounts.closes, 1);
}

// A synth played through the output keeps no note hanging when the musician chooses "Off" or
// another output while notes sound: its note offs reach it before its port closes, and the port
// chosen next hears none of them.
TEST_F(MidiPortLists, ChoosingOffOrAnotherOutputEndsTheNotesItsSynthWasSent)
{
    auto synthB = MidiInput::createLoopback(bus);
    ASSERT_TRUE(synthB->openVirtualPort("Synth B"));
    auto other = MidiInput::createLoopback(bus);
    ASSERT_TRUE(other->openPort(other->findPort("Loopback")));
    refreshMidiOutList();
    MidiMessage got[8];
    struct Step {
        const char* then; // chosen while the note sounds
    };
    for (const Step step : {Step{"Off"}, Step{"Loopback"}}) {
        SCOPED_TRACE(step.then);
        reopenMidiPort(*out, outList, "Synth B");
        ASSERT_TRUE(out->isPortOpen());
        out->setChannel(3);
        out->sendNoteOn(64, 100, MidiOutSink::kNow);
        out->sendNoteOn(67, 100, MidiOutSink::kNow);
        out->sendNoteOff(67, 0, MidiOutSink::kNow);
        out->flush();
        ASSERT_EQ(synthB->readMessages(got, 8), 3);
        holdNote();
        reopenMidiPort(*out, outList, step.then);
        ASSERT_EQ(selectedItemText(outList), step.then);
        ASSERT_EQ(synthB->readMessages(got, 8), 1) << "the synth was left with its note sounding";
        EXPECT_EQ(got[0].status, 0x83);
        EXPECT_EQ(got[0].data1, 64);
        EXPECT_EQ(got[0].data2, 0);
        EXPECT_EQ(other->readMessages(got, 8), 0) << "the port chosen next was sent the old port's note off";
        EXPECT_TRUE(nextBlockReleasesTheNote());
    }
}

// A saved port whose long name is in letters of two bytes: the message keeps its start and
// end around "...", counted in letters and cut between whole ones.
TEST_F(MidiPortLists, ALongNameInAnyLettersIsShortenedBetweenWholeLetters)
{
    std::string name = "\xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1"; // Λύρα
    for (int i = 0; i < 30; ++i)
        name += "\xCE\xB1";
    name += " \xD0\x96\xD1\x83\xD0\xBA"; // a Cyrillic word at the end
    reopenMidiPort(*in, inList, name);
    const std::string& text = status->_text;
    const std::string head = "MIDI input \"", tail = "\" could not be opened: the port is no longer there";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    ASSERT_GT(text.size(), head.size() + tail.size());
    ASSERT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0) << text;
    const std::string shown = text.substr(head.size(), text.size() - head.size() - tail.size());
    const std::size_t dots = shown.find("...");
    ASSERT_NE(dots, std::string::npos) << shown;
    const std::string start = shown.substr(0, dots), end = shown.substr(dots + 3);
    EXPECT_EQ(name.rfind(start, 0), 0u) << shown;
    EXPECT_EQ(name.compare(name.size() - end.size(), end.size(), end), 0) << shown;
    EXPECT_GE(utf8UnitCount(start), 2u);
    EXPECT_GE(utf8UnitCount(end), 2u);
    EXPECT_LE(utf8UnitCount(shown), 24u);
    for (std::size_t at = 0; at < text.size(); at += nextUtf8Unit(text, at).length)
        EXPECT_FALSE(nextUtf8Unit(text, at).isByte) << "a cut inside a letter at byte " << at;
}

TEST_F(MidiPortLists, NothingHappensWhileMidiIsDisabled)
{
    midiEnabled = false;
    refreshMidiPorts();
    EXPECT_TRUE(inList->_items.empty());
    reopenMidiPort(*in, inList, "Keys A");
    EXPECT_FALSE(in->isPortOpen());
}

TEST_F(MidiPortLists, WithoutAMidiSystemTheListsHoldOffOnly)
{
    MidiInput none(nullptr, "ALSA: no sequencer");
    midiIn = &none;
    EXPECT_NO_THROW(refreshMidiInList());
    EXPECT_EQ(inList->_items, std::vector<std::string>{"Off"});
    EXPECT_NO_THROW(midiInCallback(inList, ""));
}

// A back end that lists one port and refuses to open it.
class RefusingBackend : public MidiInBackend {
public:
    const char* apiName() const override { return "refusing"; }
    std::vector<std::string> portNames(std::string&) override { return {"Keys A"}; }
    bool openPort(unsigned, const std::string&, std::string& error) override
    {
        error = "device busy";
        return false;
    }
    bool openVirtualPort(const std::string&, std::string&) override { return true; }
    void closePort() override {}
    bool isPortOpen() const override { return false; }
    bool readMessage(std::vector<uint8_t>&, double&) override { return false; }
};

TEST_F(MidiPortLists, ARefusedOpenSelectsOffAndReleasesThePortLock)
{
    MidiInput refusing(std::make_unique<RefusingBackend>(), "");
    midiIn = &refusing;
    refreshMidiInList();
    ASSERT_EQ(inList->_items, (std::vector<std::string>{"Off", "Keys A"}));
    inList->storeValue(1.0f);
    midiInCallback(inList, "");
    EXPECT_FLOAT_EQ(inList->value(), 0.0f);
    EXPECT_EQ(refusing.lastError(), "device busy");
    EXPECT_EQ(status->_text, "MIDI input \"Keys A\" could not be opened: device busy");
    // The output has its own line; choosing "Off" there clears only that one.
    reopenMidiPort(*out, outList, "Drums");
    EXPECT_EQ(outStatus->_text, "MIDI output \"Drums\" could not be opened: the port is no longer there");
    refreshMidiOutList();
    outList->storeValue(0.0f);
    midiOutCallback(outList, "");
    EXPECT_EQ(outStatus->_text, "");
    EXPECT_EQ(status->_text, "MIDI input \"Keys A\" could not be opened: device busy");
    // The audio thread's poll only tries the lock: it must be free again.
    std::thread audio([&] {
        std::unique_lock<std::mutex> lock = refusing.lockPort();
        EXPECT_TRUE(lock.owns_lock());
    });
    audio.join();
}

} // namespace
