// The whole app, headless, with its MIDI output on a private JACK server and two synth programs
// there ("Synth" and "Other", each with the input port "in"), which listen as synths do: every
// cycle's messages kept (JackMidiEar). A key of the on-screen keyboard is held while the synth
// chosen on the setup page plays it; then the app quits, or the musician chooses "Off" or the
// other synth: the synth that was playing must get the key's note off before the app's port to
// it closes, and the other synth none of it. A third program ("Twin") is connected by hand to
// the app's virtual output, which the chosen synth is connected to: where the synth's client
// was passed over for a cycle on a busy machine, what the twin heard in that cycle stands in
// for it. Skipped where jackd or headless OpenGL ES are missing; every wait is bounded.
#include "HeadlessRig.h"
#include "dsp/MidiMessage.h"
#include "platform/JackCycleWatch.h"
#include "platform/JackMidiEar.h"
#include "platform/JackTestClients.h"
#include "platform/JackTestServer.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "platform/RtMidiPort.h"
#include "screens/MidiPorts.h"
#include "support/ChangeWait.h"
#include "ui/ListItems.h"
#include "ui/ScaleSlider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class MidiJackNoteOffRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!jack.running())
            GTEST_SKIP() << "no JACK server could be started here: " << jack.why();
        // A server that has only just come up may refuse a client for a while on a busy machine:
        // each try waits for the next change in JACK (a cycle, or its files in /dev/shm).
        jackChanges.watchFolder("/dev/shm");
        cycles = std::make_unique<JackCycleWatch>(jackChanges);
        synth = std::make_unique<JackMidiEar>("Synth", "in");
        ASSERT_TRUE(synth->running()) << synth->why();
        other = std::make_unique<JackMidiEar>("Other", "in");
        ASSERT_TRUE(other->running()) << other->why();
        twin = std::make_unique<JackMidiEar>("Twin", "in");
        ASSERT_TRUE(twin->running()) << twin->why();
        std::string reason;
        std::unique_ptr<MidiOutBackend> backend;
        jackChanges.until(std::chrono::seconds(30), [&] {
            backend = createRtMidiOut("Tessaro", MidiSystemApi::JackOnly, reason);
            return backend != nullptr;
        });
        ASSERT_TRUE(backend) << reason;
        rig.factoryPresets = false;
        rig.midiOutput = std::make_unique<MidiOutput>(std::move(backend), "");
        LAUNCH_OR_SKIP(rig);
        ASSERT_TRUE(twin->listenTo("Tessaro \\[virtual\\]$")) << "the app's virtual output is not there";

        list = mainWindow->findView("midi:out");
        ASSERT_NE(list, nullptr);
        refreshMidiOutList(); // the Refresh button
        synthItem = itemWith("Synth:in");
        otherItem = itemWith("Other:in");
        ASSERT_FALSE(synthItem.empty()) << "the synth's port is not listed";
        ASSERT_FALSE(otherItem.empty()) << "the other synth's port is not listed";

        auto* kb = dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top"));
        ASSERT_NE(kb, nullptr);
        ASSERT_GE(kb->shownKeys(), 2);
        const int shown = kb->shownKeys() / 2;
        const Point local{kb->keyLeft(shown) + kb->_whiteKeyWidth / 2.0f, ScaleSlider::kVelocityMargin / 2.0f};
        note = kb->_keys.notes[kb->_firstKey + shown];
        const Point origin = kb->absoluteOrigin();
        key = {origin.x + local.x, origin.y + local.y};
    }
    void TearDown() override
    {
        rig.quit(); // the app's JACK client goes before the server
    }

    std::string itemWith(const std::string& wanted)
    {
        for (const std::string& item : *listItems(list))
            if (item.find(wanted) != std::string::npos)
                return item;
        return {};
    }
    void choose(const std::string& item)
    {
        ASSERT_GE(selectItemByText(list, item), 0);
        midiOutCallback(list, "");
        ASSERT_EQ(selectedItemText(list), item);
    }
    // Reads the synth's port at each cycle until `holds` does; false after 20 s.
    bool hear(JackMidiEar& program, const std::function<bool()>& holds)
    {
        return jackChanges.until(std::chrono::seconds(20), [&] {
            program.read();
            return holds();
        });
    }
    // What the three programs have heard so far is read and forgotten.
    void listenAfresh()
    {
        for (JackMidiEar* ear : {synth.get(), other.get(), twin.get()}) {
            ear->read();
            ear->heard.clear();
        }
    }
    // Reads the synth and its twin at each cycle until the key's note off reached the synth, or
    // the twin while the synth has missed a cycle since `missed`; 20 s at most.
    void hearNoteOff(unsigned long missed)
    {
        hear(*synth, [&] {
            twin->read();
            return synth->count(false, note) > 0 ||
                   (synth->missedCycles() > missed && twin->count(false, note) > 0);
        });
    }
    // The key pressed and held until `program` has read its note on. A connection new to JACK
    // takes effect a cycle or more after it is made: a stroke whose note on is not read is
    // lifted (its note off read as well) and played again, three strokes at most.
    bool holdKey(JackMidiEar& program)
    {
        for (int stroke = 0; stroke < 3; ++stroke) {
            rig.runScript("touch begin 0 " + rigAt(key) + "\nframes 2\n");
            const int ons = program.count(true, note);
            const bool heard = jackChanges.until(std::chrono::seconds(5), [&] {
                rig.runSoundFrames(1);
                program.read();
                return program.count(true, note) > ons;
            });
            if (heard)
                return true;
            rig.runScript("touch end 0 " + rigAt(key) + "\nframes 2\n");
            rig.runSoundFrames(10);
        }
        return false;
    }
    void releaseKey()
    {
        rig.runScript("touch end 0 " + rigAt(key) + "\nframes 2\n");
        rig.runSoundFrames(10);
    }

    JackTestServer jack;
    ChangeWait jackChanges;
    std::unique_ptr<JackCycleWatch> cycles;
    std::unique_ptr<JackMidiEar> synth, other, twin; // made once the server runs
    HeadlessRig rig;
    View* list = nullptr;
    std::string synthItem, otherItem;
    Point key;
    int note = -1;
};

TEST_F(MidiJackNoteOffRun, AKeyHeldWhenTheAppQuitsGetsItsNoteOffOnTheChosenSynth)
{
    choose(synthItem);
    ASSERT_TRUE(midiOut->isPortOpen()) << midiOut->lastError();
    ASSERT_TRUE(holdKey(*synth)) << "the synth read no note on after three key strokes:" << synth->describe();
    listenAfresh();
    const unsigned long missed = synth->missedCycles();

    rig.quit(); // as at SIGTERM: the app quits with the key down
    hearNoteOff(missed);
    EXPECT_TRUE(noteOffReached(*synth, *twin, note, missed));
    const JackMidiEar& heardBy = synth->count(false, note) > 0 ? *synth : *twin;
    EXPECT_EQ(heardBy.count(false, note), 1) << heardBy.describe();
    for (const MidiMessage& m : heardBy.heard) {
        if (m.data1 != note || (m.status & 0xE0) != 0x80)
            continue;
        EXPECT_EQ(m.status, 0x80) << "not on channel 1, where the note went";
        EXPECT_EQ(m.data2, 0);
    }
}

TEST_F(MidiJackNoteOffRun, ChoosingOffOrAnotherSynthWhileAKeyIsHeldEndsItsNoteOnTheSynthThatPlayedIt)
{
    for (const char* then : {"Off", "the other synth"}) {
        SCOPED_TRACE(then);
        choose(synthItem);
        ASSERT_TRUE(midiOut->isPortOpen()) << midiOut->lastError();
        ASSERT_TRUE(holdKey(*synth)) << "the synth read no note on after three key strokes:" << synth->describe();
        listenAfresh();
        const unsigned long missed = synth->missedCycles();

        // No frame runs between the choice and the check: the engine, which releases the key's
        // voice at its next block, has sent nothing yet. The note off is the port's own.
        choose(std::string(then) == "Off" ? std::string("Off") : otherItem);
        hearNoteOff(missed);
        EXPECT_TRUE(noteOffReached(*synth, *twin, note, missed));
        const JackMidiEar& heardBy = synth->count(false, note) > 0 ? *synth : *twin;
        EXPECT_EQ(heardBy.count(false, note), 1) << heardBy.describe();
        other->read();
        EXPECT_EQ(other->count(false, note), 0) << "the synth chosen next got the old one's note off";
        releaseKey();
    }
}

} // namespace
