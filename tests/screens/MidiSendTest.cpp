// What goes out on MIDI: the bytes of the send operations as the setup callbacks configure
// them (channel, velocity), panic, the frame's channel pressure, and the activity lights; and the
// settings callbacks' tables and fallbacks.
#include "support/WidgetHarness.h"

#include "App.h"
#include "dsp/EngineRates.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/MidiLights.h"
#include "screens/MidiSend.h"
#include "screens/SetupCallbacks.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The app's MIDI output on a loopback bus, read back through an input.
class MidiSend : public ::testing::Test {
protected:
    MidiSend()
    {
        // The global output is saved here so the destructor can put it back once the loopback
        // output is gone.
        savedOut = midiOut;
        // The input opens its virtual port before the output looks it up, so findPort can find
        // "Reader".
        in->openVirtualPort("Reader");
        out->openPort(out->findPort("Reader"));
        midiOut = out.get();
        // The synth is given the same output, so sends made by the engine are read back through
        // the same input.
        h.synth().setMidiOut(out.get());
        chanOut = h.add<View>(ViewRect{0, 0, 10, 10}, "chanOut");
        vel = h.add<View>(ViewRect{0, 0, 10, 10}, "setup:vel");
    }
    // The callbacks write the global midiChanOut, so it is set back to 0 here to keep one test's
    // channel from leaking into the next.
    ~MidiSend() override
    {
        midiOut = savedOut;
        h.synth().setMidiOut(&h.midi);
        midiChanOut = 0;
    }
    // Flushes first so queued bytes reach the bus, then reads at most 64 messages as status and
    // data triples. Any beyond 64 stay unread.
    std::vector<std::vector<int>> received()
    {
        out->flush();
        std::vector<std::vector<int>> all;
        MidiMessage m[64];
        const int n = in->readMessages(m, 64);
        for (int i = 0; i < n; ++i)
            all.push_back({m[i].status, m[i].data1, m[i].data2});
        return all;
    }
    // Stores the value before calling the callback, so the callback reads the new value from the
    // view.
    void set(View* v, float value, ViewCallback callback)
    {
        v->storeValue(value);
        callback(v, "");
    }

    WidgetHarness h;
    // The input and output share this one bus, so whatever out sends, in reads. Members are built
    // in order, so the bus exists before either end.
    std::shared_ptr<LoopbackMidiBus> bus = std::make_shared<LoopbackMidiBus>();
    std::unique_ptr<MidiInput> in = MidiInput::createLoopback(bus);
    std::unique_ptr<MidiOutput> out = MidiOutput::createLoopback(bus);
    MidiOutput* savedOut = nullptr;
    View* chanOut = nullptr;
    View* vel = nullptr;
};

TEST_F(MidiSend, ChannelAndVelocityRules)
{
    set(chanOut, 15.0f, midiChannelOutCallback);
    // Channel value 15 gives status 0xB0 | 15 = 0xBF.
    sendControlChange(7, 100);
    set(vel, 1.0f, sendVelocityCallback);
    sendNoteOn(60, 0);            // velocity 0 would be a note off: 1
    sendNoteOn(61, 90);
    set(vel, 0.0f, sendVelocityCallback);
    sendNoteOn(62, 20);           // velocity off: always 100
    sendNoteOff(62, 0);
    set(chanOut, 16.0f, midiChannelOutCallback); // out of range: channel 1
    // The channel value 16 fell back to 0, so pitch bend goes out as 0xE0.
    sendChannelMessage(0xE0, 0, 64);
    set(chanOut, -1.0f, midiChannelOutCallback);
    sendChannelPressure(90);
    set(chanOut, NAN, midiChannelOutCallback);
    sendControlChange(1, 300);    // data bytes keep 7 bits
    EXPECT_EQ(received(), (std::vector<std::vector<int>>{{0xBF, 7, 100},
                                                          {0x9F, 60, 1},
                                                          {0x9F, 61, 90},
                                                          {0x9F, 62, 100},
                                                          {0x8F, 62, 0},
                                                          {0xE0, 0, 64},
                                                          {0xD0, 90, 0},
                                                          {0xB0, 1, 300 & 0x7F}}));
    // After the NaN case the stored output channel is 0, not the last valid 15.
    EXPECT_EQ(midiChanOut, 0);
    // Velocity value 0 leaves the synth's send-velocity switch off.
    EXPECT_FALSE(h.synth().midiSendVel.load());
}

TEST_F(MidiSend, PanicReleasesVoicesThenSendsAllSoundAndAllNotesOff)
{
    // Drains whatever events setup queued, so only the panic's own event is counted.
    h.takeEvents();
    panicCallback(nullptr, "");
    // Both controllers 120 and 123 go out on status 0xB0, because the output channel is 0.
    EXPECT_EQ(received(), (std::vector<std::vector<int>>{{0xB0, 120, 0}, {0xB0, 123, 0}}));
    const auto events = h.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    // Exactly one engine event is queued, and it must be a release-all.
    EXPECT_NE(dynamic_cast<SynthEventReleaseAll*>(events[0].get()), nullptr);
}

TEST_F(MidiSend, PendingChannelPressureGoesOutOncePerFrameWhenSwitchedOn)
{
    Synth& synth = h.synth();
    auto* chan = h.add<View>(ViewRect{0, 0, 10, 10}, "setup:chan");
    set(chan, 1.0f, sendChannelPressureCallback);
    synth.pendingChannelPressure = 90;
    synth.channelPressurePending = true;
    // The first call sends 0xD0 90 and clears both the flag and the value.
    sendPendingChannelPressure(synth);
    // The flag is already false, so this call sends nothing and the list holds one message.
    sendPendingChannelPressure(synth); // nothing new pending
    EXPECT_EQ(received(), (std::vector<std::vector<int>>{{0xD0, 90, 0}}));
    EXPECT_FALSE(synth.channelPressurePending.load());
    EXPECT_EQ(synth.pendingChannelPressure.load(), 0);

    set(chan, 0.0f, sendChannelPressureCallback);
    synth.pendingChannelPressure = 50;
    synth.channelPressurePending = true;
    // With sending off, the pending flag is still consumed but nothing reaches the bus.
    sendPendingChannelPressure(synth);
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(synth.channelPressurePending.load()); // cleared all the same
}

TEST_F(MidiSend, LightsFlashAndFadeButNeverGoDark)
{
    auto* inLabel = h.add<Label>(ViewRect{0, 0, 10, 10}, "lab:in");
    auto* outLabel = h.add<Label>(ViewRect{0, 0, 10, 10}, "lab:out");
    // With rate 0.2 the expected alphas drop by a factor of 0.8 each update and stop at 0.2. For
    // example, 0.2097152 × 0.8 ≈ 0.168 is held at 0.2.
    midiInLight.rate = 0.2f;
    midiOutLight.rate = 0.2f;
    // The levels start at 0, so the first alpha of 1 comes from the flash and not from a leftover
    // level.
    midiInLight.level = 0.0f;
    midiOutLight.level = 0.0f;
    // Every send through out now calls flashMidiOut, so the control change below lights the
    // output.
    out->setActivityHook(&flashMidiOut);
    sendControlChange(1, 1); // the output flashes its light
    flashMidiIn();
    const float want[] = {1.0f, 0.8f, 0.64f, 0.512f, 0.4096f, 0.32768f, 0.262144f, 0.2097152f, 0.2f, 0.2f};
    for (float w : want) {
        updateMidiLights(h.window());
        EXPECT_NEAR(inLabel->alpha(), w, 1e-5f);
        EXPECT_NEAR(outLabel->alpha(), w, 1e-5f);
    }
    // The lights are globals and out is destroyed with the fixture, so the hook is removed and the
    // levels reset.
    out->setActivityHook(nullptr);
    midiInLight.level = 0.0f;
    midiOutLight.level = 0.0f;
}

TEST(SetupCallbacks, RateAndBufferTablesFallBack)
{
    // Only indices 0 to 3 are in the table; 4, 5 and -1 all fall back to 44100.
    const std::pair<int, int> rates[] = {{0, 44100}, {1, 48000}, {2, 88200}, {3, 96000}, {4, 44100}, {5, 44100}, {-1, 44100}};
    for (const auto& [index, hz] : rates)
        EXPECT_EQ(sampleRateForIndex(index), hz) << index;
    // Indices 0 to 3 map to sizes, and anything else gives 256.
    const std::pair<int, int> sizes[] = {{0, 128}, {1, 256}, {2, 512}, {3, 1024}, {4, 256}, {-1, 256}};
    for (const auto& [index, frames] : sizes)
        EXPECT_EQ(bufferSizeForIndex(index), frames) << index;

    WidgetHarness h;
    const int savedRate = preferredSampleRate;
    const int savedSize = preferredBufferSize;
    auto* rate = h.add<View>(ViewRect{}, "audio:samplerate");
    // Index 5 is outside the table, so the preferred rate falls back to 44100.
    rate->storeValue(5.0f);
    sampleRateCallback(rate, "");
    EXPECT_EQ(preferredSampleRate, 44100);
    rate->storeValue(3.0f);
    sampleRateCallback(rate, "");
    EXPECT_EQ(preferredSampleRate, 96000);
    auto* size = h.add<View>(ViewRect{}, "audio:buffersize");
    size->storeValue(-1.0f);
    bufferSizeCallback(size, "");
    EXPECT_EQ(preferredBufferSize, 256);
    // Both preferences are globals and are restored for later tests.
    preferredSampleRate = savedRate;
    preferredBufferSize = savedSize;
}

TEST(SetupCallbacks, ChannelsAndSwitches)
{
    WidgetHarness h;
    auto* chanIn = h.add<View>(ViewRect{}, "chanIn");
    // Values 0 to 17 pass through, truncated so 3.7 gives 3, while 18 and -1 give 0.
    const std::pair<float, int> cases[] = {{0, 0}, {16, 16}, {17, 17}, {18, 0}, {-1, 0}, {3.7f, 3}};
    for (const auto& [value, channel] : cases) {
        chanIn->storeValue(value);
        midiChannelInCallback(chanIn, "");
        EXPECT_EQ(midiChanIn, channel) << value;
        // The callback writes both the global and the synth's atomic copy.
        EXPECT_EQ(h.synth().midiChannelIn.load(), channel) << value;
    }
    midiChanIn = 0;

    auto* bend = h.add<View>(ViewRect{}, "setup:bend");
    bend->storeValue(6.0f);
    bendRangeCallback(bend, "");
    EXPECT_EQ(h.synth().bendRangeIndex.load(), 6);

    auto* scope = h.add<View>(ViewRect{}, "setup:scope");
    scope->storeValue(-1.0f); // only a positive value switches on
    scopeCallback(scope, "");
    EXPECT_FALSE(scopeEnabled);
    scope->storeValue(1.0f);
    scopeCallback(scope, "");
    EXPECT_TRUE(scopeEnabled);

    auto* poly = h.add<View>(ViewRect{}, "setup:poly");
    poly->storeValue(-1.0f); // any value but 0 switches on
    sendPolyPressureCallback(poly, "");
    EXPECT_TRUE(h.synth().midiSendPolyPressure.load());
    h.synth().midiSendPolyPressure = false;
}

TEST(SetupCallbacks, TabsShowExactlyOneSubPage)
{
    WidgetHarness h;
    // Only sub-page 0 starts visible.
    for (int k = 0; k < kSetupSubPages; ++k) {
        setupSubPages[k] = h.add<View>(ViewRect{}, "");
        setupSubPages[k]->setAlpha(k == 0 ? 1.0f : 0.0f);
        setupTabButtons[k] = h.add<View>(ViewRect{}, "");
    }
    // Presses come out of order, and 1 is pressed twice, to show that a repeat keeps that page
    // shown.
    for (int pressed : {2, 3, 0, 1, 1}) {
        // The buttons have no names or values, so each is told apart only by its pointer in
        // setupTabButtons.
        setupTabCallback(setupTabButtons[pressed], "");
        for (int k = 0; k < kSetupSubPages; ++k)
            EXPECT_EQ(setupSubPages[k]->alpha(), k == pressed ? 1.0f : 0.0f) << pressed << " " << k;
    }
    // The views die with the harness, so the global arrays are cleared rather than left pointing
    // at them.
    for (int k = 0; k < kSetupSubPages; ++k)
        setupSubPages[k] = setupTabButtons[k] = nullptr;
}

TEST(SetupCallbacks, MapCcsTogglesLearnMode)
{
    WidgetHarness h;
    // Called with no sender; each call flips learn mode.
    mapCcsCallback(nullptr, "");
    EXPECT_TRUE(h.window().midiLearn());
    mapCcsCallback(nullptr, "");
    EXPECT_FALSE(h.window().midiLearn());
}

} // namespace
