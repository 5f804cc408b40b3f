// Integration test: a chosen JACK MIDI port that goes away while the app runs. The setup page's
// input list over a real JACK input, with a keyboard of the test's own chosen and a note held
// from it; then the keyboard's program closes its port, or (separately) the JACK server is
// killed. Each frame's check must show "Off" and name the port with the reason within a second
// of JACK's word of it, on the app's own clock (its watcher notes when JACK told of the change),
// without Refresh, and the held note must end. A port that is not the chosen one going away
// changes nothing but the list. Skipped where no JACK server can be started; every wait is
// bounded, far beyond what a busy machine needs.
#include "JackTestClients.h"
#include "JackTestServer.h"
#include "support/WidgetHarness.h"

#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "screens/MidiPorts.h"
#include "ui/Label.h"
#include "ui/ListItems.h"
#include "ui/Table.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    // One display frame's worth of the app's work: the port check, then an audio block.
    void frame()
    {
        followGoneMidiPorts();
        renderBlock();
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
    // Seconds from JACK's word of the change that the last frame took to now, on the app's clock,
    // less the main thread's waits for a core meanwhile (a busy machine's, not the app's).
    double secondsSinceJackTold() const
    {
        const unsigned long long told = in->portsChangeToldNs();
        if (told == 0)
            return -1.0;
        const double seconds = double(hostNanoseconds() - told) * 1e-9;
        return std::max(0.0, seconds - double(in->coreWaitSincePortsChangeNs()) * 1e-9);
    }
    // The chosen port went: within a second of JACK's word the page shows "Off" and says which
    // and why.
    void expectGoneWithinASecond(const std::string& why)
    {
        const std::string said = "MIDI input \"" + keysItem + "\" has gone: " + why;
        ASSERT_TRUE(within(std::chrono::seconds(20), [&] { frame(); },
                           [&] { return selectedItemText(list) == "Off" && status->_text == said; }))
            << "the list shows \"" << selectedItemText(list) << "\" and the page says \"" << status->_text << "\"";
        const double seconds = secondsSinceJackTold();
        EXPECT_GE(seconds, 0.0) << "the watcher did not note when JACK told of the change";
        EXPECT_LT(seconds, 1.0) << "shown " << seconds << " s after JACK told of the change";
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
    // Another program closing changes only the list: the keyboard stays chosen, open and held.
    pads.reset();
    ASSERT_TRUE(within(std::chrono::seconds(20), [&] { frame(); }, [&] { return !listed(list, "Pads out"); }))
        << "the port that went is still listed";
    const double seconds = secondsSinceJackTold();
    EXPECT_GE(seconds, 0.0) << "the watcher did not note when JACK told of the change";
    EXPECT_LT(seconds, 1.0) << "the list changed " << seconds << " s after JACK told of it";
    EXPECT_EQ(selectedItemText(list), keysItem);
    EXPECT_TRUE(in->isPortOpen());
    EXPECT_EQ(status->_text, "");
    EXPECT_NE(heldVoice(), nullptr) << "a port that is not the chosen one released the note";

    // The keyboard's program closes its port with the note down.
    keys.reset();
    expectGoneWithinASecond("the port is no longer there");
    expectHeldNoteEnds();
}

TEST_F(MidiJackGone, TheServerKilledShowsOffAndEndsTheHeldNote)
{
    server->kill();
    expectGoneWithinASecond("the JACK server is not running");
    expectHeldNoteEnds();
    // The programs of the dead server go before a new one starts (as the server's own did).
    keys.reset();
    pads.reset();
}

} // namespace
