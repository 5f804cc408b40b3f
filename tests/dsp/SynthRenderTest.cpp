// Synth::render: silence, the controller preamble, the binding's skip rules, the voices'
// render condition and the output stage.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

using namespace enginetest;

class SynthRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAudioRatesToDefaults();
        table = makeSineTable();
        synth.timbreTable = table.data();
        synth.mono = false;
        synth.legato = false;
    }
    std::vector<std::int16_t> table;
    Synth synth;
};

TEST_F(SynthRender, SilentBlockIsExactlyZero)
{
    std::vector<float> out(2 * NStep, 7.0f);
    synth.render(out.data(), NStep);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST_F(SynthRender, NoteSoundsAndStaysBoundedAndFinite)
{
    setPlainPatch(synth);
    synth.ampAdsr.attack = 0.0f;
    synth.ampAdsr.sustain = 0.0f;  // sustain level 1
    synth.noteOn(note(1, 57));
    const auto out = renderBlocks(synth, 40);
    double energy = 0.0;
    for (float v : out) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::fabs(v), 1.0f);
        energy += v * v;
    }
    EXPECT_GT(energy / out.size(), 1e-3);
}

TEST_F(SynthRender, OutputStageClampsAndSoftClips)
{
    // Through the engine: a loud unison-4 chord must stay within full scale.
    setPlainPatch(synth);
    synth.unisonLanes = 4;
    synth.ampAdsr.attack = 0.0f;
    synth.ampAdsr.sustain = 0.0f;
    synth.setParamFromControl("fil:drive", 1.0f);
    for (int i = 0; i < 4; ++i)
        synth.noteOn(note(i + 1, 40 + 7 * i));
    const auto out = renderBlocks(synth, 30);
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.3f);
}

TEST_F(SynthRender, ReleasingVoiceRendersUntilItsLevelFallsBelowTheThreshold)
{
    setPlainPatch(synth);
    Voice& v = synth.voices[0];
    v.amp.gate = false;
    v.amp.level = 0.00002f;
    renderBlocks(synth, 1);
    EXPECT_LT(v.amp.level, 0.00002f);  // it rendered: the release moved it

    Synth quiet;
    quiet.voices[0].amp.level = 0.00001f;
    quiet.voices[0].amp.gate = false;
    Synth reference;
    renderBlocks(quiet, 1);
    EXPECT_EQ(quiet.voices[0].amp.level, 0.00001f);  // skipped
    // ... and it did not advance the noise generator.
    EXPECT_EQ(quiet.nextRandom(), reference.nextRandom());
}

TEST_F(SynthRender, NoiseGeneratorSequence)
{
    Synth s;
    EXPECT_EQ(static_cast<std::int32_t>(s.nextRandom()), 16807);
    EXPECT_EQ(static_cast<std::int32_t>(s.nextRandom()), 282475249);
}

TEST_F(SynthRender, WheelsAreSmoothedOncePerBlock)
{
    std::atomic<float> modWheel{1.0f};
    std::atomic<float> pitchWheel{1.0f};
    FakeUi ui;
    EngineBinding binding;
    binding.modWheel = &modWheel;
    binding.pitchWheel = &pitchWheel;
    binding.ui = &ui;
    synth.bind(binding);
    renderBlocks(synth, 1);
    EXPECT_FLOAT_EQ(synth.voiceModulation[0], 0.08f);
    EXPECT_FLOAT_EQ(synth.voiceBend[0], 0.0f);  // the bend uses the value before the step
    EXPECT_FLOAT_EQ(ui.shownModulation, 0.08f);
    renderBlocks(synth, 1);
    EXPECT_FLOAT_EQ(synth.voiceBend[0], 0.08f * 0.08f);
    pitchWheel = -1.0f;
    for (int i = 0; i < 200; ++i)
        renderBlocks(synth, 1);
    EXPECT_NEAR(synth.voiceBend[2], -1.0f, 1e-3f);  // sign kept: -p^2
    EXPECT_NEAR(ui.shownBend, -1.0f, 1e-3f);
}

TEST_F(SynthRender, WheelJumpCountMakesTheSmootherStartAtTheTarget)
{
    // A wheel's touch begin sets value and target together: the next block reads the target at
    // once; a plain target change (a move) glides.
    std::atomic<float> modWheel{0.0f};
    std::atomic<float> pitchWheel{0.0f};
    std::atomic<unsigned> modJumps{7};
    std::atomic<unsigned> pitchJumps{3};
    FakeUi ui;
    EngineBinding binding;
    binding.modWheel = &modWheel;
    binding.pitchWheel = &pitchWheel;
    binding.modWheelJumps = &modJumps;
    binding.pitchWheelJumps = &pitchJumps;
    binding.ui = &ui;
    synth.bind(binding); // counts already raised before the bind are not jumps
    renderBlocks(synth, 1);
    EXPECT_EQ(ui.shownModulation, 0.0f);

    modWheel = 0.5f;
    renderBlocks(synth, 1);
    EXPECT_FLOAT_EQ(ui.shownModulation, 0.04f); // glides

    modWheel = 1.0f;
    ++modJumps;
    pitchWheel = -0.5f;
    ++pitchJumps;
    renderBlocks(synth, 1);
    EXPECT_FLOAT_EQ(ui.shownModulation, 1.0f);
    EXPECT_FLOAT_EQ(synth.voiceBend[0], -0.25f); // the value before the step is the target already

    modWheel = 0.0f; // a move after the jump glides again
    renderBlocks(synth, 1);
    EXPECT_FLOAT_EQ(ui.shownModulation, 0.92f);
}

TEST_F(SynthRender, MissingWheelsReadAsZero)
{
    renderBlocks(synth, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(synth.voiceModulation[i], 0.0f);
        EXPECT_EQ(synth.voiceBend[i], 0.0f);
    }
}

TEST_F(SynthRender, ChannelControllersAndTheShownBend)
{
    FakeUi ui;
    EngineBinding binding;
    binding.ui = &ui;
    synth.bind(binding);
    synth.noteOn(note(1, 60, 2));
    synth.noteOn(note(2, 64, 3));
    synth.channelPitchBend[1].value = synth.channelPitchBend[1].target = -0.5f;
    synth.channelPitchBend[2].value = synth.channelPitchBend[2].target = 0.5f;
    synth.channelPressure[2].value = synth.channelPressure[2].target = 0.7f;
    synth.channelModWheel[1].value = synth.channelModWheel[1].target = 2.0f;
    renderBlocks(synth, 1);
    const int v1 = synth.voices[0].noteId == 1 ? 0 : 1;
    const int v2 = 1 - v1;
    EXPECT_FLOAT_EQ(synth.voiceBend[v1], -0.5f);
    EXPECT_FLOAT_EQ(synth.voiceBend[v2], 0.5f);
    EXPECT_FLOAT_EQ(synth.voicePressure[v2], 0.7f);
    EXPECT_FLOAT_EQ(synth.voiceModulation[v1], 1.0f);  // clamped
    EXPECT_FLOAT_EQ(ui.shownBend, 0.5f);                // equal magnitudes show the positive one
    synth.channelPitchBend[1].value = synth.channelPitchBend[1].target = -0.6f;
    renderBlocks(synth, 1);
    EXPECT_FLOAT_EQ(ui.shownBend, -0.6f);
}

TEST_F(SynthRender, WithoutMatrixTheVoiceControlsDoNotAdvance)
{
    synth.noteOn(note(1, 60));
    Voice& v = synth.voices[0];
    v.touch.target = 1.0f;
    synth.envAdsr.attack = 0.5f;
    renderBlocks(synth, 3);
    EXPECT_EQ(v.touch.value, 0.0f);
    EXPECT_EQ(v.modEnv.level, 0.0f);

    FakeMatrix matrix;
    EngineBinding binding;
    binding.matrix = &matrix;
    synth.bind(binding);
    renderBlocks(synth, 3);
    EXPECT_GT(v.touch.value, 0.2f);
    EXPECT_GT(v.modEnv.level, 0.0f);
}

TEST_F(SynthRender, FreshNoteFlagIsClearedByThePadOrByTheEngine)
{
    synth.noteOn(note(1, 60));
    EXPECT_TRUE(synth.voices[0].freshNote);
    renderBlocks(synth, 1);
    EXPECT_FALSE(synth.voices[0].freshNote);  // no pad: the engine clears it

    FakePad pad;
    EngineBinding binding;
    binding.pad = &pad;
    synth.bind(binding);
    synth.noteOn(note(2, 62));
    const int v = synth.voices[0].noteId == 2 ? 0 : 1;
    renderBlocks(synth, 2);
    EXPECT_EQ(pad.calls, 2);
    EXPECT_TRUE(synth.voices[v].freshNote);  // the pad's job, and this pad does nothing
}

TEST_F(SynthRender, ModulatedLanesJumpForAFreshNote)
{
    FakeMatrix matrix;
    EngineBinding binding;
    binding.matrix = &matrix;
    synth.bind(binding);
    synth.setParamFromControl("fil:cutoff", 0.5f);
    renderBlocks(synth, 50);
    synth.noteOn(note(1, 60));
    // The matrix unit adds offsets here; emulate one row on lane 0 of "fil:cutoff".
    SmoothedParam* cutoff = synth.param("fil:cutoff");
    cutoff->beginBlock();
    cutoff->addModulation(0, 0.5f);
    const bool fresh[4] = {true, false, false, false};
    cutoff->applyModulation(fresh);
    EXPECT_FLOAT_EQ(cutoff->laneValue(0), 1.0f);
    // Lanes without an offset keep aiming at the base target and ramp, never jump.
    EXPECT_FLOAT_EQ(cutoff->lane(1).target, 0.125f);
    EXPECT_NE(cutoff->laneValue(1), 0.125f);
}

}  // namespace

#include "dsp/DenormalGuard.h"

namespace {

TEST(DenormalGuard, FlushesInsideTheScopeOnly)
{
    volatile float tiny = 1e-30f;
    volatile float factor = 1e-10f;
    {
        DenormalGuard guard;
        const float product = tiny * factor;
#if defined(__SSE__)
        EXPECT_EQ(product, 0.0f);
#else
        (void)product;
#endif
    }
    const float product = tiny * factor;
    EXPECT_GT(product, 0.0f);  // a denormal again once the scope has ended
}

}  // namespace
