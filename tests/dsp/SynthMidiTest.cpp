// Tests of the engine's MIDI input: the message table (filter, notes, RPN, slide, MPE routing,
// controllers, clock, start and stop, program change) and both input queues.
#include "dsp/EngineRates.h"
#include "dsp/ProgramChangeRequest.h"
#include "dsp/Synth.h"
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Records what MIDI input hands to the interface.
struct RecordingUi : EngineUiSink {
    struct Cc { int channel, controller, value; };
    std::vector<Cc> ccs;
    std::vector<double> clockTicks;
    int clockStarts = 0;
    int clockStops = 0;
    int rpnShown = 0;
    int activity = 0;
    std::vector<int> programs;
    ProgramChangeRequest request; // the hand-off the application's frame takes on the main thread

    void controlChange(int channel, int controller, int value) override { ccs.push_back({channel, controller, value}); }
    void clockTick(double t) override { clockTicks.push_back(t); }
    void clockStart() override { ++clockStarts; }
    void clockStop() override { ++clockStops; }
    void bendRangeFromRpn() override { ++rpnShown; }
    void midiInActivity() override { ++activity; }
    void programChangeRequested(int program) override
    {
        programs.push_back(program);
        request.post(program);
    }
};

struct MidiFixture {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    RecordingUi ui;

    explicit MidiFixture(bool poly = true)
    {
        EngineBinding b;
        b.ui = &ui;
        synth->bind(b);
        if (poly)
            synth->applyMode(SynthEventSetMode::Mode::Mono, false);
    }
    void send(uint8_t s, uint8_t d1 = 0, uint8_t d2 = 0, double t = 1.0)
    {
        const uint8_t bytes[3] = {s, d1, d2};
        synth->handleMidiMessage(bytes, t);
    }
    // The voice carrying a note id, or null.
    Voice* voiceWithId(int id)
    {
        for (Voice& v : synth->voices)
            if (v.noteId == id)
                return &v;
        return nullptr;
    }
    int soundingVoices() const
    {
        int n = 0;
        for (const Voice& v : synth->voices)
            n += v.amp.gate ? 1 : 0;
        return n;
    }
};

TEST(SynthMidi, ChannelFilterTable)
{
    struct Case { int setting; uint8_t status; bool heard; };
    const Case cases[] = {
        {5, 0x94, true},  // channel 5
        {5, 0x95, false}, // channel 6 on input channel 5: ignored, no light
        {0, 0x9B, true},  // Omni
        {17, 0x9E, true}, // MPE takes every channel
        {16, 0x9F, true},
        {16, 0x90, false},
    };
    for (const Case& c : cases) {
        MidiFixture f;
        f.synth->midiChannelIn = c.setting;
        f.send(c.status, 60, 100);
        EXPECT_EQ(f.soundingVoices(), c.heard ? 1 : 0) << c.setting << " " << int(c.status);
        EXPECT_EQ(f.ui.activity, c.heard ? 1 : 0);
    }
    // Clock passes whatever the input channel.
    MidiFixture f;
    f.synth->midiChannelIn = 5;
    f.send(0xF8, 0, 0, 12.25);
    ASSERT_EQ(f.ui.clockTicks.size(), 1u);
    EXPECT_DOUBLE_EQ(f.ui.clockTicks[0], 12.25);
    EXPECT_EQ(f.ui.activity, 1);
}

TEST(SynthMidi, NotesVelocityZeroAndNoTimestamp)
{
    MidiFixture f;
    f.send(0x90, 60, 127);
    Voice* v = f.voiceWithId(60);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->channel, 1);
    EXPECT_FLOAT_EQ(v->velocity, 1.0f);
    EXPECT_FLOAT_EQ(v->pressure.value, 1.0f); // not MPE: the velocity as pressure
    f.send(0x90, 60, 0); // velocity 0 releases
    EXPECT_EQ(f.soundingVoices(), 0);
    f.send(0x91, 62, 64);
    f.send(0x81, 62, 0);
    EXPECT_EQ(f.soundingVoices(), 0);
    const uint8_t on[3] = {0x90, 64, 100};
    f.synth->handleMidiMessage(on, -1.0); // "no message"
    EXPECT_EQ(f.soundingVoices(), 0);
    EXPECT_EQ(f.ui.activity, 4);
}

TEST(SynthMidi, RpnBendRangeAndOrdinaryDataEntry)
{
    MidiFixture f;
    f.send(0xB0, 6, 12); // registers null: an ordinary controller for the CC mapping
    ASSERT_EQ(f.ui.ccs.size(), 1u);
    EXPECT_EQ(f.ui.ccs[0].controller, 6);
    f.send(0xB0, 101, 0);
    f.send(0xB0, 100, 0);
    f.send(0xB0, 6, 12);
    f.send(0xB0, 38, 50);
    EXPECT_FLOAT_EQ(f.synth->bendRangeSemitones(), 12.5f);
    EXPECT_EQ(f.ui.rpnShown, 1); // "RPN" shown once, when the first RPN range arrives
    EXPECT_EQ(f.ui.ccs.size(), 1u);
    f.synth->setBendRange(6); // the setup page's choice replaces it
    EXPECT_FLOAT_EQ(f.synth->bendRangeSemitones(), 12.0f);
}

TEST(SynthMidi, LegatoSlideByCc84)
{
    struct Step { uint8_t s, d1, d2; };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int idAfter;         // the id the slid voice carries, 0 = none sounding
        float targetAfter;   // its target note
        int sounding;
    };
    const Case cases[] = {
        {"CC 84 = 60, on 64, off 60: the voice glides to 64 and keeps sounding",
         {{0x90, 60, 100}, {0xB0, 84, 60}, {0x90, 64, 100}, {0x80, 60, 0}}, 64, 64.0f, 1},
        {"off 60 before on 64 is not applied and clears the slide: 64 starts as a new note",
         {{0x90, 60, 100}, {0xB0, 84, 60}, {0x80, 60, 0}, {0x90, 64, 100}}, 64, 64.0f, 2},
        {"slide announced for a note no voice carries: a normal note",
         {{0xB0, 84, 50}, {0x90, 64, 100}}, 64, 64.0f, 1},
    };
    for (const Case& c : cases) {
        MidiFixture f;
        for (const Step& s : c.steps)
            f.send(s.s, s.d1, s.d2);
        Voice* v = f.voiceWithId(c.idAfter);
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_FLOAT_EQ(v->targetNote, c.targetAfter) << c.what;
        EXPECT_EQ(f.soundingVoices(), c.sounding) << c.what;
        EXPECT_EQ(f.synth->pendingSlideNote, -1) << c.what;
    }
    // The first case moved the voice without a new attack: one voice only, note 60 gone.
    MidiFixture f;
    f.send(0x90, 60, 100);
    Voice* first = f.voiceWithId(60);
    f.send(0xB0, 84, 60);
    f.send(0x90, 64, 100);
    EXPECT_EQ(f.voiceWithId(64), first);
    EXPECT_EQ(f.voiceWithId(60), nullptr);
}

TEST(SynthMidi, LegatoSlideInMonoLegatoReleasesCleanly)
{
    MidiFixture f(false); // mono with legato, as the engine starts
    f.send(0x90, 60, 100);
    f.send(0xB0, 84, 60);
    f.send(0x90, 64, 100);
    f.send(0x80, 60, 0);
    ASSERT_NE(f.voiceWithId(64), nullptr);
    EXPECT_EQ(f.soundingVoices(), 1);
    EXPECT_FLOAT_EQ(f.voiceWithId(64)->targetNote, 64.0f);
    f.send(0x80, 64, 0); // the last note off releases the voice: no stuck note
    EXPECT_EQ(f.soundingVoices(), 0);
    EXPECT_EQ(f.synth->heldNoteCount, 0);
}

TEST(SynthMidi, MpeRoutesBendPressureAndTimbrePerChannel)
{
    MidiFixture f;
    f.synth->midiChannelIn = kMidiChannelMpe;
    f.send(0xE2, 0x00, 0x00);         // bend on channel 3 before its note: jumps (value and target)
    EXPECT_FLOAT_EQ(f.synth->channelPitchBend[2].value, -1.0f);
    f.send(0xB3, 74, 127);            // CC 74 on channel 4 with no voice: value jumps too
    EXPECT_FLOAT_EQ(f.synth->channelModWheel[3].value, 1.0f);
    EXPECT_TRUE(f.ui.ccs.empty());    // CC 74 in MPE is not a mapped controller
    f.send(0xD1, 64, 0);              // pressure before the note: the channel's value is cleared
    EXPECT_FLOAT_EQ(f.synth->channelPressure[1].target, 0.0f);

    f.send(0x91, 60, 100);            // note on channel 2
    Voice* v = f.voiceWithId(60);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->channel, 2);
    f.send(0xE1, 0x7F, 0x7F);         // bend on channel 2 with its note: glides (target only)
    EXPECT_NEAR(f.synth->channelPitchBend[1].target, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(f.synth->channelPitchBend[1].value, 0.0f);
    EXPECT_FLOAT_EQ(f.synth->channelPitchBend[0].target, 0.0f); // other channels untouched
    f.send(0xD1, 127, 0);             // channel pressure goes to the voice's smoother
    EXPECT_FLOAT_EQ(v->pressure.target, 1.0f);
    f.send(0xB1, 74, 0);              // CC 74 with a voice on the channel: target only
    EXPECT_FLOAT_EQ(f.synth->channelModWheel[1].target, 0.0f);

    // Not MPE: bend and CC 1 go to all 16 channels.
    MidiFixture g;
    g.send(0xE5, 0x00, 0x40);
    for (const OnePole& b : g.synth->channelPitchBend)
        EXPECT_NEAR(b.target, 0.00006f, 0.00001f);
    g.send(0xB0, 1, 127);
    for (const OnePole& m : g.synth->channelModWheel)
        EXPECT_FLOAT_EQ(m.target, 1.0f);
    ASSERT_EQ(g.ui.ccs.size(), 1u); // CC 1 also reaches the CC mapping
    g.send(0xD0, 127);
    EXPECT_FLOAT_EQ(g.synth->channelPressure[0].target, 1.0f);
}

TEST(SynthMidi, PolyPressureReachesTheVoiceOnItsChannel)
{
    MidiFixture f;
    f.send(0x92, 61, 100);
    f.send(0xA2, 61, 127);
    EXPECT_FLOAT_EQ(f.voiceWithId(61)->pressure.target, 1.0f);
    f.send(0xA3, 61, 0); // other channel: nothing
    EXPECT_FLOAT_EQ(f.voiceWithId(61)->pressure.target, 1.0f);
}

TEST(SynthMidi, StartStopAndAllNotesOffReleaseEverything)
{
    struct Case { uint8_t s, d1; int starts, stops; };
    const Case cases[] = {{0xFA, 0, 1, 0}, {0xFC, 0, 0, 1}, {0xB0, 120, 0, 0}};
    for (const Case& c : cases) {
        MidiFixture f;
        f.send(0x90, 60, 100);
        f.send(0x90, 64, 100);
        f.send(c.s, c.d1, 0);
        EXPECT_EQ(f.soundingVoices(), 0) << int(c.s);
        EXPECT_EQ(f.voiceWithId(60), nullptr);
        EXPECT_EQ(f.ui.clockStarts, c.starts);
        EXPECT_EQ(f.ui.clockStops, c.stops);
        EXPECT_FALSE(f.synth->resetting.load());
        f.send(0x90, 67, 100); // notes play again afterwards
        EXPECT_EQ(f.soundingVoices(), 1);
    }
}

TEST(SynthMidi, ProgramChangeIsHandedOffNotLoaded)
{
    MidiFixture f;
    f.send(0xC0, 5, 0);
    EXPECT_EQ(f.ui.request.take(), 5); // data 1 is the program
    EXPECT_EQ(f.ui.request.take(), -1);
    f.send(0xC3, 12, 0);
    f.send(0xC3, 127, 0);
    EXPECT_EQ(f.ui.programs, (std::vector<int>{5, 12, 127}));
    EXPECT_EQ(f.ui.request.take(), 127); // only the latest request counts
    EXPECT_FALSE(f.ui.request.pending());
}

TEST(SynthMidi, InjectedQueueIsReadOnlyWhileConnected)
{
    MidiFixture f;
    f.synth->injectMidiMessage(0x90, 60, 100);
    std::vector<float> out(2 * NStep);
    f.synth->render(out.data(), NStep);
    EXPECT_EQ(f.soundingVoices(), 0); // waits while the host is not connected
    f.synth->setInterAppConnected(true);
    f.synth->render(out.data(), NStep);
    EXPECT_EQ(f.soundingVoices(), 1);
    EXPECT_TRUE(f.synth->injectedMidi.empty());
}

TEST(SynthMidi, PortMessagesReachTheEngineWithTheirTime)
{
    MidiFixture f;
    auto bus = std::make_shared<LoopbackMidiBus>();
    auto in = MidiInput::createLoopback(bus);
    auto out = MidiOutput::createLoopback(bus);
    ASSERT_TRUE(in->openVirtualPort("Tessaro [virtual]"));
    ASSERT_TRUE(out->openPort(out->findPort("Tessaro [virtual]")));
    f.synth->setMidiInput(in.get());

    out->sendNoteOn(60, 90, 0);
    const uint8_t clock = 0xF8;
    out->send(&clock, 1);
    std::vector<float> block(2 * NStep);
    f.synth->render(block.data(), NStep);
    EXPECT_EQ(f.soundingVoices(), 1);
    ASSERT_EQ(f.ui.clockTicks.size(), 1u);
    EXPECT_GT(f.ui.clockTicks[0], 0.0);

    // While the port is being reopened the block skips its poll; the message waits.
    out->sendNoteOff(60, 0, 0);
    out->flush(); // the sender thread delivers it
    {
        auto busy = in->lockPort();
        f.synth->render(block.data(), NStep);
        EXPECT_EQ(f.soundingVoices(), 1);
    }
    f.synth->render(block.data(), NStep);
    EXPECT_EQ(f.soundingVoices(), 0);
}

// An input port whose reads follow the test: `duringRead` runs inside the next read, as the
// main thread would choose a port while the audio thread reads, before the read hands out
// what is pending.
struct ScriptedPort : MidiInputSource {
    std::vector<MidiMessage> pending;
    std::function<void()> duringRead;

    int readMessages(MidiMessage* out, int maxCount) override
    {
        if (duringRead) {
            auto action = std::move(duringRead);
            duringRead = nullptr;
            action();
        }
        const int n = std::min(maxCount, static_cast<int>(pending.size()));
        std::copy(pending.begin(), pending.begin() + n, out);
        pending.erase(pending.begin(), pending.begin() + n);
        return n;
    }
};

// Choosing a port asks the engine to release what the old port left down. The release comes
// before the first message read after the choice, however the choice falls against the block:
// a note the new port sends as soon as it is connected sounds.
TEST(SynthMidi, APortChoiceReleasesTheOldNotesBeforeTheNewPortsFirstNote)
{
    enum class When { BetweenBlocks, WhileTheBlockReads, NothingArrives };
    struct Case { const char* name; When when; bool hold; };
    const Case cases[] = {
        {"chosen between two blocks", When::BetweenBlocks, false},
        {"chosen while the block reads its input", When::WhileTheBlockReads, false},
        {"chosen, and the new port sends nothing", When::NothingArrives, false},
        {"chosen between two blocks, hold on", When::BetweenBlocks, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiFixture f;
        ScriptedPort port;
        f.synth->setMidiInput(&port);
        std::vector<float> block(2 * NStep);
        if (c.hold)
            f.synth->applyMode(SynthEventSetMode::Mode::Hold, true);
        port.pending = {MidiMessage(0x90, 60, 100, 1.0)}; // the old port's note, held
        f.synth->render(block.data(), NStep);
        ASSERT_NE(f.voiceWithId(60), nullptr);
        ASSERT_TRUE(f.voiceWithId(60)->amp.gate);

        const MidiMessage first(0x90, 64, 100, 2.0); // the new port's first note
        switch (c.when) {
        case When::BetweenBlocks:
            f.synth->releaseAllBeforeNextInput();
            port.pending = {first};
            break;
        case When::WhileTheBlockReads:
            port.duringRead = [&] {
                f.synth->releaseAllBeforeNextInput();
                port.pending = {first};
            };
            break;
        case When::NothingArrives:
            f.synth->releaseAllBeforeNextInput();
            break;
        }
        f.synth->render(block.data(), NStep);
        const Voice* old = f.voiceWithId(60); // a release may clear the voice's id
        EXPECT_FALSE(old && old->amp.gate) << "the old port's note still sounds";
        if (c.when != When::NothingArrives) {
            Voice* v = f.voiceWithId(64);
            ASSERT_NE(v, nullptr) << "the new port's first note was never played";
            EXPECT_TRUE(v->amp.gate) << "the new port's first note was released with the old port's";
        }
        EXPECT_EQ(f.soundingVoices(), c.when == When::NothingArrives ? 0 : 1);
        // The release was applied once: the next blocks leave the new note alone.
        f.synth->render(block.data(), NStep);
        EXPECT_EQ(f.soundingVoices(), c.when == When::NothingArrives ? 0 : 1);
        f.synth->setMidiInput(nullptr);
    }
}

TEST(SynthMidi, OutputSinkBuildsTheMessages)
{
    auto bus = std::make_shared<LoopbackMidiBus>();
    auto in = MidiInput::createLoopback(bus);
    auto out = MidiOutput::createLoopback(bus);
    in->openVirtualPort("In");
    out->openPort(out->findPort("In"));
    out->setChannel(15);
    out->sendControlChange(120, 0, 0);
    out->sendNoteOn(60, 0, 0);      // velocity 0 goes out as 1
    out->setSendVelocity(false);
    out->sendNoteOn(61, 20, 0);     // velocity option off: 100
    out->sendChannelPressure(90, 0);
    out->sendChannelMessage(0xE0, 0, 64, 0);
    out->sendNoteOff(60, 300, 0);   // data bytes keep their low 7 bits
    out->flush();
    MidiMessage got[8];
    ASSERT_EQ(in->readMessages(got, 8), 6);
    struct Want { uint8_t s, d1, d2; };
    const Want want[] = {{0xBF, 120, 0}, {0x9F, 60, 1}, {0x9F, 61, 100}, {0xDF, 90, 0}, {0xEF, 0, 64}, {0x8F, 60, 300 & 0x7F}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got[i].status, want[i].s) << i;
        EXPECT_EQ(got[i].data1, want[i].d1) << i;
        EXPECT_EQ(got[i].data2, want[i].d2) << i;
    }
}

} // namespace
