// Pitch and modulation wheels: MIDI out per touch, the targets and the begin jump the engine
// reads through its binding, and the value the engine hands back shown by the wheel.
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <vector>

#include "AppEngineUi.h"
#include "EngineBinder.h"
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "ui/Wheels.h"

namespace {

constexpr ViewRect kStrip{900.0f, 100.0f, 40.0f, 200.0f}; // local y 0 .. 200

Point at(float localY)
{
    return {kStrip.x + 20.0f, kStrip.y + localY};
}

using Msg = RecordingMidiOutSink::Message;

void expectMessages(const std::vector<Msg>& got, const std::vector<Msg>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].status, want[i].status) << what << " #" << i;
        EXPECT_EQ(got[i].data1, want[i].data1) << what << " #" << i;
        EXPECT_EQ(got[i].data2, want[i].data2) << what << " #" << i;
    }
}

TEST(Wheels, PitchWheelSendsFourteenBitBendAndCentresOnRelease)
{
    struct Case {
        const char* what;
        float y;
        float target;
        std::uint8_t lsb, msb;
    };
    const Case cases[] = {
        {"top", 0.0f, 1.0f, 0x7F, 0x7F},      // above the strip's active range: clamped
        {"bottom", 200.0f, -1.0f, 0x00, 0x00},
        {"middle", 102.0f, 0.0f, 0x7F, 0x3F}, // u = 0.5: 8191
    };
    for (const Case& c : cases) {
        WidgetHarness h;
        auto* wheel = h.add<PitchWheel>(kStrip, "pit");
        h.begin(at(c.y));
        EXPECT_NEAR(wheel->target(), c.target, 1e-6f) << c.what;
        EXPECT_EQ(wheel->jumps(), 1u) << c.what;
        h.end(at(c.y));
        EXPECT_EQ(wheel->target(), 0.0f) << c.what;
        expectMessages(h.midi.messages(), {{0xE0, c.lsb, c.msb}, {0xE0, 0x00, 0x40}}, c.what);
    }
}

TEST(Wheels, ModWheelSendsControlChangeOneAndStaysOnRelease)
{
    WidgetHarness h;
    auto* wheel = h.add<ModWheel>(kStrip, "mod");
    h.begin(at(0.0f));
    h.move(at(100.0f)); // u = 0.5
    h.move(at(250.0f)); // below the strip: 0
    h.end(at(250.0f));
    expectMessages(h.midi.messages(), {{0xB0, 1, 127}, {0xB0, 1, 63}, {0xB0, 1, 0}}, "mod");
    EXPECT_EQ(wheel->target(), 0.0f);
    EXPECT_EQ(wheel->jumps(), 1u); // moves set the target only
}

TEST(Wheels, EngineFollowsTheWheelsThroughTheBindingAndTheWheelsShowWhatItApplies)
{
    resetAudioRatesToDefaults();
    WidgetHarness h;
    auto* pitch = h.add<PitchWheel>(kStrip, "pit");
    auto* mod = h.add<ModWheel>(ViewRect{950.0f, 100.0f, 40.0f, 200.0f}, "mod");
    AppEngineUi sink;
    sink.setViews(bindEngine(h.synth(), h.window(), &sink));
    std::vector<float> out(2 * std::size_t(NStep));
    auto block = [&] { h.synth().render(out.data(), NStep); };

    block();
    EXPECT_EQ(h.synth().voiceModulation[0], 0.0f);

    // A touch begin jumps: the very next block applies the full value.
    h.begin(Point{970.0f, 100.0f});
    block();
    EXPECT_FLOAT_EQ(h.synth().voiceModulation[0], 1.0f);
    EXPECT_FLOAT_EQ(mod->shownValue(), 1.0f);

    // A move glides (8 % a block) towards the new target.
    h.move(Point{970.0f, 300.0f});
    block();
    EXPECT_FLOAT_EQ(h.synth().voiceModulation[0], 0.92f);
    h.end(Point{970.0f, 300.0f});

    // Pitch: the bend read is the value before the step, squared with its sign.
    h.begin(at(200.0f), 1);
    block();
    EXPECT_FLOAT_EQ(h.synth().voiceBend[0], -1.0f);
    EXPECT_FLOAT_EQ(pitch->shownValue(), -1.0f);

    // The wheels draw what the engine applies, with alpha |0.9 x value|, and take it as value.
    const WidgetFrame f = h.frame();
    EXPECT_FLOAT_EQ(pitch->value(), -1.0f);
    EXPECT_NEAR(mod->value(), 0.92f * 0.92f, 1e-6f); // one more block glided towards 0
    ASSERT_EQ(f.pictures.size(), 2u); // the pitch wheel's down picture, the mod wheel's picture
    EXPECT_FLOAT_EQ(f.pictures[0].state.a, 0.9f);
    EXPECT_FLOAT_EQ(f.pictures[0].y, kStrip.y + 81.0f);
    EXPECT_NEAR(f.pictures[1].state.a, 0.9f * 0.92f * 0.92f, 1e-6f);
}

TEST(Wheels, HiddenWheelIsNotUpdatedByTheEngine)
{
    WidgetHarness h;
    auto* mod = h.add<ModWheel>(kStrip, "mod");
    AppEngineUi sink;
    sink.setViews(findEngineViews(h.window()));
    sink.showWheelValues(0.5f, 0.0f);
    EXPECT_EQ(mod->shownValue(), 0.5f);
    mod->setAlpha(0.0f);
    sink.showWheelValues(0.75f, 0.0f);
    EXPECT_EQ(mod->shownValue(), 0.5f);
}

} // namespace
