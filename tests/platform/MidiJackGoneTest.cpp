// Integration test: a chosen JACK MIDI port that goes away while the app runs. The setup page's
// input list over a real JACK input, with a keyboard of the test's own chosen and a note held
// from it; then the keyboard's program closes its port, or (separately) the JACK server is
// killed. The frame whose check takes JACK's word of it must show "Off" and name the port with
// the reason, without Refresh, and the held note must end. That is the app's part of "within a
// second": the rest is how soon JACK's word reaches it, the machine's (the time on the app's own
// clock is printed, not bounded: a loaded machine stretches it). A port that is not the chosen
// one going away changes nothing but the list. Skipped where no JACK server can be started;
// every wait is bounded, far beyond what a busy machine needs.
#include "JackTestClients.h"
#include "JackTestServer.h"
#include "support/WidgetHarness.h"

#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "platform/JackClientRegistry.h"
#include "platform/JackPortWatcher.h"
#include "screens/MidiPorts.h"
#include "ui/Label.h"
#include "ui/ListItems.h"
#include "ui/Table.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Repeats `step` until `reached` holds or `limit` passes; true when it held.
bool within(std::chrono::milliseconds limit, const std::function<void()>& step, const std::function<bool()>& reached)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        step();
        if (reached())
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::yield();
    }
}

bool listed(View* list, const std::string& wanted)
{
    const std::vector<std::string>* items = listItems(list);
    return items && std::any_of(items->begin(), items->end(),
                                [&](const std::string& n) { return n.find(wanted) != std::string::npos; });
}

std::string itemWith(View* list, const std::string& wanted)
{
    for (const std::string& item : *listItems(list))
        if (item.find(wanted) != std::string::npos)
            return item;
    return {};
}

// The setup page's input list over a JACK input "Tessaro", with the program "Keys" (port
// "Keys out") chosen and note 60 held from it, and a second program "Pads" listed.
class MidiJackGone : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.emplace();
        if (!server->running())
            GTEST_SKIP() << "no JACK server could be started here: " << server->why();
        std::string reason;
        in = openVirtual<MidiInput>("Tessaro", "Tessaro [virtual]", reason);
        ASSERT_TRUE(in) << reason;
        keys = openVirtual<MidiOutput>("Keys", "Keys out", reason);
        ASSERT_TRUE(keys) << reason;
        pads = openVirtual<MidiOutput>("Pads", "Pads out", reason);
        ASSERT_TRUE(pads) << reason;
        list = h.add<Table>(ViewRect{0, 0, 200, 120}, "midi:in");
        status = h.add<Label>(ViewRect{100, 140, 0, 0}, kMidiInStatusName);
        savedIn = midiIn;
        midiIn = in.get();
        replacedIn = true;
        h.synth().setMidiInput(in.get());

        refreshMidiInList();
        keysItem = itemWith(list, "Keys out");
        ASSERT_GE(selectItemByText(list, keysItem), 1) << "the keyboard is not listed";
        ASSERT_TRUE(listed(list, "Pads out"));
        midiInCallback(list, "");
        ASSERT_TRUE(in->isPortOpen()) << status->_text;
        ASSERT_EQ(status->_text, "");

        // A JACK connection takes effect a cycle or more after it is made: the note is sent
        // again every 50 ms until the engine plays it.
        auto nextSend = Clock::now();
        ASSERT_TRUE(within(
            std::chrono::seconds(20),
            [&] {
                if (Clock::now() >= nextSend) {
                    keys->sendNoteOn(60, 100, 0);
                    nextSend += std::chrono::milliseconds(50);
                }
                renderBlock();
            },
            [&] { return heldVoice() != nullptr; }))
            << "the engine did not hear the keyboard's note within 20 s";
    }
    void TearDown() override
    {
        h.synth().setMidiInput(nullptr);
        if (replacedIn)
            midiIn = savedIn;
    }

    void renderBlock()
    {
        h.synth().render(block.data(), NStep);
    }
    // One display frame's worth of the app's work: the port check, then an audio block. True
    // when the check took word of a change from the watcher (it notes when JACK told of it).
    bool frame()
    {
        const unsigned long long before = in->portsChangeToldNs();
        followGoneMidiPorts();
        const bool took = in->portsChangeToldNs() != before;
        renderBlock();
        return took;
    }
    // Runs frames until one takes word of a change; false when none came (a guard far beyond
    // what a busy machine needs).
    bool untilAFrameTakesWord()
    {
        bool took = false;
        return within(std::chrono::seconds(20), [&] { took = frame(); }, [&] { return took; });
    }
    Voice* heldVoice()
    {
        for (Voice& v : h.synth().voices)
            if (v.noteId == 60 && v.amp.gate)
                return &v;
        return nullptr;
    }
    bool anyVoiceSounds()
    {
        return std::any_of(std::begin(h.synth().voices), std::end(h.synth().voices),
                           [](const Voice& v) { return v.isRendering(); });
    }
    // For the log: seconds from JACK's word of the change to now on the app's clock, and of them
    // the app's own (less the main thread's waits for a core).
    void printTimeSinceJackTold(const char* what) const
    {
        const unsigned long long told = in->portsChangeToldNs();
        const double seconds = double(hostNanoseconds() - told) * 1e-9;
        const double own = std::max(0.0, seconds - double(in->coreWaitSincePortsChangeNs()) * 1e-9);
        std::printf("%s %.3f s after JACK told of it (%.3f s the app's own)\n", what, seconds, own);
    }
    // The chosen port went: the frame that takes JACK's word shows "Off" and says which and why.
    void expectGoneAtTheFrameThatTakesWord(const std::string& why)
    {
        const std::string said = "MIDI input \"" + keysItem + "\" has gone: " + why;
        ASSERT_TRUE(untilAFrameTakesWord()) << "JACK's word of the change never reached the page; the list shows \""
                                            << selectedItemText(list) << "\"";
        EXPECT_NE(in->portsChangeToldNs(), 0u) << "the watcher did not note when JACK told of the change";
        EXPECT_EQ(selectedItemText(list), "Off");
        EXPECT_EQ(status->_text, said);
        printTimeSinceJackTold("shown");
        EXPECT_FALSE(in->isPortOpen());
        EXPECT_FALSE(listed(list, "Keys out")) << "the port that went is still listed";
    }
    // The note held when the port went ends as a note off would: released, then silent.
    void expectHeldNoteEnds()
    {
        EXPECT_TRUE(within(std::chrono::seconds(20), [&] { frame(); }, [&] { return heldVoice() == nullptr; }))
            << "the note held from the port that went is still down";
        int blocks = 0;
        const int limit = int(30.0f * SR / float(NStep)); // 30 s of sound
        while (anyVoiceSounds() && blocks++ < limit)
            renderBlock();
        EXPECT_FALSE(anyVoiceSounds()) << "still sounding after 30 s of sound";
    }

    std::optional<JackTestServer> server;
    std::unique_ptr<MidiInput> in;
    std::unique_ptr<MidiOutput> keys, pads;
    WidgetHarness h;
    Table* list = nullptr;
    Label* status = nullptr;
    MidiInput* savedIn = nullptr;
    bool replacedIn = false;
    std::string keysItem;
    std::vector<float> block = std::vector<float>(2 * 4096);
};

TEST_F(MidiJackGone, TheChosenPortsProgramClosingShowsOffAndEndsTheHeldNote)
{
    // Another program closing changes only the list, at the frame that takes JACK's word: the
    // keyboard stays chosen, open and held.
    pads.reset();
    ASSERT_TRUE(untilAFrameTakesWord()) << "JACK's word of the change never reached the page";
    EXPECT_NE(in->portsChangeToldNs(), 0u) << "the watcher did not note when JACK told of the change";
    EXPECT_FALSE(listed(list, "Pads out")) << "the port that went is still listed";
    printTimeSinceJackTold("the list changed");
    EXPECT_EQ(selectedItemText(list), keysItem);
    EXPECT_TRUE(in->isPortOpen());
    EXPECT_EQ(status->_text, "");
    EXPECT_NE(heldVoice(), nullptr) << "a port that is not the chosen one released the note";

    // The keyboard's program closes its port with the note down.
    keys.reset();
    expectGoneAtTheFrameThatTakesWord("the port is no longer there");
    expectHeldNoteEnds();
}

TEST_F(MidiJackGone, TheServerKilledShowsOffAndEndsTheHeldNote)
{
    server->kill();
    expectGoneAtTheFrameThatTakesWord("the JACK server is not running");
    expectHeldNoteEnds();
    // The programs of the dead server go before a new one starts (as the server's own did).
    keys.reset();
    pads.reset();
}

// JACK's word of the server's end comes through the watcher's own client, which can be missing:
// its opening failed (a client of the same name opening elsewhere on the machine at that moment),
// or another holder closed it as stale before the word came. The watcher still sees the end, at
// its first look after it.
TEST_F(MidiJackGone, TheWatcherSeesTheServersEndWithoutAClientOfItsOwn)
{
    JackPortWatcher watcher(jackTestClientName("Lookout"));
    watcher.arm();
    ASSERT_TRUE(watcher.watchingServerSocket());
    {
        // As the registry does when another holder finds a server it takes for another.
        std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
        std::lock_guard<std::mutex> lock(watcher.clientMutex);
        const JackServerIdentity another{};
        static_cast<JackClientHolder&>(watcher).dropStaleClientLocked(&another);
    }
    waitForRetiredJackClients();
    EXPECT_FALSE(watcher.watching());
    EXPECT_FALSE(watcher.takeChange()) << "a change was told while the server ran";

    server->kill(); // returns once the server has exited
    EXPECT_TRUE(watcher.takeChange()) << "the server's end was not seen";
    EXPECT_NE(watcher.changeToldNs(), 0u);
    EXPECT_FALSE(watcher.takeChange()) << "the server's end was told twice";
    keys.reset();
    pads.reset();
}

} // namespace
