// The engine's voices against the scalar reference voice: the same notes and controls, frame
// by frame, for a table of filter modes, resonances, drives, unison counts, read positions and
// retriggers; and the values the voice formulas give exactly (filter outputs from a given
// state, the restart fade, the unison lane frequencies, the trail colours).
#include "EngineTestSupport.h"
#include "VoiceReference.h"

#include "dsp/PitchNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace enginetest;

constexpr double kStep = 1.0 / 32767.0;  // one step of the 16-bit table, at the oscillator

// A table in which the band level, the slot and the frame each change the wave, so that
// reading the wrong one shows; slot 9 stays silent as in the engine's table.
std::vector<std::int16_t> makeReferenceTable()
{
    std::vector<std::int16_t> table(TimbreTableLayout::kTotalSize, 0);
    for (int level = 0; level < TimbreTableLayout::kLevels; ++level)
        for (int slot = 0; slot < TimbreTableLayout::kSlots - 1; ++slot)
            for (int frame = 0; frame < TimbreTableLayout::kFrames; ++frame) {
                std::int16_t* row =
                    table.data() + level * TimbreTableLayout::kLevelSize + (slot * TimbreTableLayout::kFrames + frame) * TimbreTableLayout::kRowLength;
                for (int i = 0; i < TimbreTableLayout::kRowLength; ++i) {
                    const double phase = 2.0 * M_PI * (i % 1024) / 1024.0;
                    const double value = std::sin(phase + 0.4 * level) * (1.0 - frame / 24.0) +
                                         0.3 * std::sin((2 + slot % 3) * phase) * (0.5 + frame / 32.0) -
                                         0.1 * level / 8.0 * std::cos(3 * phase);
                    row[i] = static_cast<std::int16_t>(std::lround(value * 21000.0));
                }
            }
    return table;
}

// Largest difference between neighbouring samples of a row.
int largestNeighbourStep(const std::vector<std::int16_t>& table)
{
    int largest = 0;
    for (size_t row = 0; row + TimbreTableLayout::kRowLength <= table.size(); row += TimbreTableLayout::kRowLength)
        for (int i = 0; i + 1 < TimbreTableLayout::kRowLength; ++i)
            largest = std::max(largest, std::abs(table[row + i + 1] - table[row + i]));
    return largest;
}

// How much an error at the filter input can grow by the time it reaches the output: the sum
// of the magnitudes of the filter's impulse response (its l1 norm), the saturation taken at
// its largest slope, 1. Without resonance every stage is an average of its input and its last
// value, so an error in stage 4 or stage 1 stays within the input's: the low-pass output
// passes it once (1), the band output (stage 4 - stage 1) x 10/17 at most twice x 10/17, the
// high output (input - stage 4) x 5/17 at most twice x 5/17, however the cutoff moves. With
// resonance the response is summed at the given cutoff, which must then stay fixed.
double filterGain(int mode, float g, float resonance)
{
    if (resonance == 0.0f)
        return mode == 1 ? 20.0 / 17.0 : (mode == 2 ? 10.0 / 17.0 : 1.0);
    double fb = 0.0, s[4] = {}, sum = 0.0;
    for (int n = 0; n < (1 << 16); ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        const double fbNew = fb + 0.19036899 * (10.0 * resonance * s[3] - fb);
        const double input = x - 0.5 * (fbNew + fb);
        fb = fbNew;
        for (int pass = 0; pass < 2; ++pass) {
            s[0] += g * (input - s[0]);
            s[1] += g * (s[0] - s[1]);
            s[2] += g * (s[1] - s[2]);
            s[3] += g * (s[2] - s[3]);
        }
        sum += std::fabs(mode == 1 ? (s[3] - s[0]) * 10.0 / 17.0 : (mode == 2 ? (input - s[3]) * 5.0 / 17.0 : s[3]));
    }
    return sum;
}

struct Case {
    const char* name;
    int mode;
    float cutoff, resonance, filterAmount, drive;
    int lanes;
    float detune;  // "uni:detune"
    float slot, frame;  // start of the read position, 1/1024 of a slot or frame
    float slotStep, frameStep;  // its increments per frame
    int note;
    float glideTo;    // 0: no glide
    int retriggerAt;  // frame of a second note on the same voice, -1: none
    bool phaseReset;
    int releaseAt;    // -1: none
    bool noise;       // pitch noise drawn per frame, as the engine does
};

// Tolerance. The engine reads the table with a 14-bit fixed-point fraction (truncated: short of
// the float one by less than 1/16384 of the step between neighbouring samples) and, while the
// read position stands still, from one row premixed from the four around it and rounded to
// 16 bits (half a step more). That is what the oscillator may differ by, in steps of the
// table, plus 0.01 step for the float rounding of its sums (a few times 2^-24 of 32767). The
// drive scales it. The engine arranges the filter's sums differently, which rounds apart by a
// few units in the last place of values near 1 per frame: 2^-22 more at the filter input.
// Then both pass the filter (filterGain), the level (at most the volume) and the lanes to
// stereo (two lanes per channel with four).
double tolerance(const Case& c, int neighbourStep, float volume)
{
    const bool moving = c.slotStep != 0.0f || c.frameStep != 0.0f;
    const double oscillatorSteps = (moving ? 0.0 : 0.5) + (neighbourStep + 1) / 16384.0 + 0.01;
    const double atFilterInput = oscillatorSteps * kStep * c.drive + std::ldexp(1.0, -22);
    const double g = 0.9 * std::clamp(c.cutoff, 0.0f, 1.0f);
    const double lanesPerChannel = c.lanes == 4 ? 2.0 : 1.0;
    return atFilterInput * filterGain(c.mode, static_cast<float>(g), c.resonance) * volume * lanesPerChannel;
}

VoiceBlockSettings blockSettings(const Case& c, const std::int16_t* table)
{
    VoiceBlockSettings s;
    s.amp = {0.02f, 0.3f, 0.3f, 0.4f};
    s.filter = {0.05f, 0.25f, 0.5f, 0.3f};
    s.unisonDetune = c.detune;
    s.unisonLanes = c.lanes;
    s.glideMs = 40.0f;
    s.filterMode = c.mode;
    s.timbreTable = table;
    return s;
}

constexpr int kFrames = 4000;
constexpr float kVolume = 0.9f;

class VoiceReferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAudioRatesToDefaults();
        table = makeReferenceTable();
    }

    // Plays the case's note on an engine voice and on the reference voice, and compares them
    // frame by frame. Marks the band levels the reference read.
    void compareWithReference(const Case& c, bool levelRead[TimbreTableLayout::kLevels])
    {
        // With resonance the tolerance holds for one cutoff: the filter envelope stays out.
        ASSERT_TRUE(c.resonance == 0.0f || c.filterAmount == 0.0f);
        auto engine = std::make_unique<Voice>();
        auto ref = std::make_unique<voiceref::ReferenceVoice>();
        synth.phaseReset.store(c.phaseReset);
        const VoiceBlockSettings settings = blockSettings(c, table.data());
        engine->targetSlotPosition = ref->targetSlotPosition = c.slot;
        engine->targetFramePosition = ref->targetFramePosition = c.frame;
        engine->start(note(1, c.note), synth);
        engine->detuneOffsetHz = 0.17f;
        ref->start(c.note, 0.17f, true);
        engine->prepareBlock(settings);
        ref->prepareBlock(settings, SR);
        engine->slotIncrement = ref->slotIncrement = c.slotStep;
        engine->frameIncrement = ref->frameIncrement = c.frameStep;
        if (c.glideTo != 0.0f) {
            NoteRetarget r;
            r.note = c.note;
            r.pitch = c.glideTo;
            engine->retarget(r);
            ref->targetNote = c.glideTo;
        }

        VoiceControls controls;
        controls.cutoff = c.cutoff;
        controls.resonance = c.resonance;
        controls.filterAmount = c.filterAmount;
        controls.drive = c.drive;
        controls.pitchRatio = 1.003f;
        controls.bendSemitones = c.glideTo != 0.0f ? 0.3f : 0.0f;
        controls.volume = kVolume;
        VoiceControlFrame columns;
        columns.set(0, controls);

        // The engine as its block renders a voice: runs of frames with the noise drawn inside,
        // one frame at a time (noise drawn outside) while a restart fade plays.
        std::vector<float> left(kFrames, 0.0f), right(kFrames, 0.0f);
        std::vector<float> refLeft(kFrames), refRight(kFrames);
        std::uint32_t engineSeed = 4321u, refSeed = 4321u;
        Voice* run[1] = {engine.get()};
        // One frame's controls: the pitch noise, when drawn, goes onto the pitch ratio.
        auto withNoise = [&](std::uint32_t& seed) {
            VoiceControls frame = controls;
            if (c.noise)
                frame.pitchRatio += nextPitchNoise(seed);
            return frame;
        };
        int f = 0;
        while (f < kFrames) {
            if (f == c.retriggerAt) {
                engine->start(note(2, c.note + 5), synth);
                engine->detuneOffsetHz = -0.11f;
                ref->start(c.note + 5, -0.11f, c.phaseReset);
                ASSERT_EQ(engine->fadeLength, Voice::kFadeFrames);
                ASSERT_EQ(ref->fadeLength, 128);
            }
            if (f == c.releaseAt) {
                engine->release();
                ref->release();
            }
            const int next = std::min({kFrames, f < c.retriggerAt ? c.retriggerAt : kFrames,
                                       f < c.releaseAt ? c.releaseAt : kFrames});
            int done = 1;
            if (engine->fadePosition < engine->fadeLength) {
                engine->renderSample(withNoise(engineSeed));
                left[f] = engine->lastLeft;
                right[f] = engine->lastRight;
            } else {
                done = Voice::renderRun(run, 1, &columns, 0, c.noise ? &engineSeed : nullptr, &left[f], &right[f],
                                        next - f);
                ASSERT_GT(done, 0) << "frame " << f;
            }
            for (int end = f + done; f < end; ++f) {
                ref->renderSample(withNoise(refSeed));
                refLeft[f] = ref->left;
                refRight[f] = ref->right;
                for (int level : ref->bandLevel)
                    levelRead[level] = true;
            }
        }

        const double tol = tolerance(c, largestNeighbourStep(table), kVolume);
        double worst = 0.0, peak = 0.0;
        int worstAt = 0;
        for (int i = 0; i < kFrames; ++i) {
            const double e = std::max(std::fabs(left[i] - refLeft[i]), std::fabs(right[i] - refRight[i]));
            if (e > worst) {
                worst = e;
                worstAt = i;
            }
            peak = std::max(peak, static_cast<double>(std::fabs(refLeft[i])));
        }
        EXPECT_LE(worst, tol) << "frame " << worstAt << ": engine " << left[worstAt] << " " << right[worstAt]
                              << ", reference " << refLeft[worstAt] << " " << refRight[worstAt];
        EXPECT_GT(peak, 0.02);  // the comparison heard the voice
        // The phases ran alike (a drift would show as a growing difference), compared around
        // the cycle of 1024.
        for (int k = 0; k < 4; ++k) {
            const double apart = (engine->phaseIndex[k] + engine->phaseFraction[k]) -
                                 (ref->phaseIndex[k] + ref->phaseFraction[k]);
            EXPECT_NEAR(std::remainder(apart, 1024.0), 0.0, 1e-4) << "lane " << k;
        }
    }

    std::vector<std::int16_t> table;
    Synth synth;
};

TEST_F(VoiceReferenceTest, EngineVoiceMatchesTheReferenceFrameByFrame)
{
    // Resonant cases hold the filter envelope out (amount 0), so that their filter gain is the
    // one at their fixed cutoff; they sit where the filter does not oscillate by itself (there
    // any difference, however small, grows without the bound a tolerance needs).
    const Case cases[] = {
        // name, filter mode, cutoff, resonance, filter amount, drive, lanes, detune;
        //  slot, frame, their steps, note, glide, retrigger, phase reset, release, noise
        {"low-pass plain", 0, 0.5f, 0.0f, 0.0f, 1.0f, 1, 0.0f,
         2600, 7300, 0, 0, 57, 0.0f, -1, true, -1, false},
        {"low-pass envelope", 0, 0.3f, 0.0f, 0.6f, 2.5f, 2, 0.05f,
         2600, 7300, 0.31f, -0.57f, 31, 0.0f, -1, true, 2600, false},
        {"low-pass resonant", 0, 0.9f, 0.8f, 0.0f, 1.0f, 4, 0.02f,
         2600, 7300, 0.31f, -0.57f, 38, 0.0f, -1, true, -1, false},
        {"low-pass resonant still", 0, 0.9f, 0.9f, 0.0f, 1.0f, 1, 0.0f,
         2600, 7300, 0, 0, 62, 0.0f, -1, true, -1, false},
        {"band", 1, 0.4f, 0.0f, 0.3f, 3.0f, 4, 0.1f,
         2600, 7300, 0, 0, 86, 0.0f, -1, true, -1, false},
        {"band resonant", 1, 0.8f, 0.8f, 0.0f, 1.0f, 2, 0.3f,
         2600, 7300, 0.31f, -0.57f, 52, 0.0f, -1, true, -1, true},
        {"high", 2, 0.2f, 0.0f, -0.4f, 1.0f, 2, 0.2f,
         2600, 7300, 0.31f, -0.57f, 70, 0.0f, -1, true, -1, false},
        {"high resonant driven", 2, 0.9f, 0.9f, 0.0f, 4.0f, 4, 0.03f,
         2600, 7300, 0, 0, 40, 0.0f, -1, true, -1, false},
        {"glide and noise", 0, 0.7f, 0.0f, 0.2f, 1.0f, 2, 0.15f,
         2600, 7300, 0.31f, -0.57f, 48, 60.5f, -1, true, -1, true},
        {"retrigger", 0, 0.6f, 0.0f, 0.4f, 2.0f, 4, 0.08f,
         2600, 7300, 0.31f, -0.57f, 50, 0.0f, 900, false, 2500, true},
        {"high note wide unison", 0, 1.0f, 0.0f, 0.0f, 1.0f, 4, 1.0f,
         2600, 7300, 0, 0, 100, 0.0f, -1, true, -1, false},
        {"top corner", 0, 0.7f, 0.0f, 0.0f, 1.0f, 2, 0.1f,
         8192, 16384, 0, 0, 60, 0.0f, -1, true, -1, false},
        {"toward the top corner", 1, 0.6f, 0.0f, 0.2f, 2.0f, 4, 0.05f,
         8000, 16200, 0.05f, 0.04f, 55, 0.0f, -1, true, -1, false},
        {"retrigger still", 1, 0.8f, 0.7f, 0.0f, 1.0f, 1, 0.0f,
         2600, 7300, 0, 0, 66, 0.0f, 700, true, -1, false},
    };
    bool levelRead[TimbreTableLayout::kLevels] = {};
    for (int width : {1, 2, 4}) {
        if (width > Voice::widestPackWidth())
            continue;  // this machine has no vectors that wide
        PackWidthScope scope(width);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", width " << width);
            compareWithReference(c, levelRead);
        }
    }
    for (int level = 0; level < TimbreTableLayout::kLevels; ++level)
        EXPECT_TRUE(levelRead[level]) << "no case read band level " << level;
}

TEST_F(VoiceReferenceTest, FilterOutputsFromAGivenStateFollowTheirFormulas)
{
    // No table: the oscillator is exactly 0 in both, so what is compared is the filter alone,
    // run from the same state in every lane, and the outputs are the same up to the rounding
    // of sums the engine arranges differently.
    const struct {
        int mode;
        float resonance, drive;
    } cases[] = {{0, 0.0f, 1.0f}, {1, 0.0f, 1.0f}, {2, 0.0f, 1.0f}, {0, 0.9f, 3.0f}, {1, 0.9f, 3.0f}, {2, 0.9f, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " resonance " << c.resonance);
        auto engine = std::make_unique<Voice>();
        voiceref::ReferenceVoice ref;
        engine->start(note(1, 60), synth);
        ref.start(60, engine->detuneOffsetHz, true);
        VoiceBlockSettings s;
        s.amp = {0.0f, 0.0f, 0.0f, 0.0f};  // level 1 after the first step
        s.filter = {0.0f, 0.0f, 0.0f, 0.0f};
        s.unisonLanes = 4;
        s.filterMode = c.mode;
        s.timbreTable = nullptr;
        engine->prepareBlock(s);
        ref.prepareBlock(s, SR);
        engine->amp.level = ref.amp.level = 1.0f;
        engine->amp.attackPhase = ref.amp.attackPhase = false;
        const float state[4][5] = {{0.3f, 0.5f, -0.2f, 0.7f, -0.4f},
                                   {-1.2f, 1.3f, 0.9f, 0.1f, 0.6f},
                                   {2.0f, -0.8f, -0.5f, -0.9f, 0.2f},
                                   {0.0f, 0.05f, 0.3f, 0.45f, 0.5f}};
        for (int k = 0; k < 4; ++k) {
            engine->filter.feedback[k] = ref.feedback[k] = state[k][0];
            engine->filter.stage1[k] = ref.stage1[k] = state[k][1];
            engine->filter.stage2[k] = ref.stage2[k] = state[k][2];
            engine->filter.stage3[k] = ref.stage3[k] = state[k][3];
            engine->filter.stage4[k] = ref.stage4[k] = state[k][4];
        }
        VoiceControls controls;
        controls.cutoff = 0.6f;
        controls.resonance = c.resonance;
        controls.drive = c.drive;
        controls.volume = 1.0f;
        for (int frame = 0; frame < 48; ++frame) {
            engine->renderSample(controls);
            ref.renderSample(controls);
            ASSERT_NEAR(engine->lastLeft, ref.left, 2e-6f) << "frame " << frame;
            ASSERT_NEAR(engine->lastRight, ref.right, 2e-6f) << "frame " << frame;
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(engine->filter.stage1[k], ref.stage1[k], 2e-6f);
            EXPECT_NEAR(engine->filter.stage4[k], ref.stage4[k], 2e-6f);
            EXPECT_NEAR(engine->filter.feedback[k], ref.feedback[k], 2e-6f);
        }
    }
}

TEST_F(VoiceReferenceTest, RestartFadeHoldsTheOldNoteTimesTheRamp)
{
    // A voice restarted while it sounds keeps, in its fade buffers, the 128 frames its old
    // note would have played next, scaled by 1 - i / 129.
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moving" : "still");
        auto voice = std::make_unique<Voice>();
        voice->targetSlotPosition = 1500.0f;
        voice->targetFramePosition = 9000.0f;
        voice->start(note(1, 55), synth);
        VoiceBlockSettings s;
        s.amp = {0.01f, 0.2f, 0.2f, 0.3f};
        s.filter = {0.05f, 0.2f, 0.5f, 0.3f};
        s.unisonLanes = 4;
        s.unisonDetune = 0.1f;
        s.filterMode = 1;
        s.timbreTable = table.data();
        voice->prepareBlock(s);
        voice->slotIncrement = moving ? 0.4f : 0.0f;
        voice->frameIncrement = moving ? 0.7f : 0.0f;
        VoiceControls controls = openControls();
        controls.cutoff = 0.5f;
        controls.resonance = 0.4f;
        controls.filterAmount = 0.3f;
        for (int i = 0; i < 300; ++i)
            voice->renderSample(controls);
        auto old = std::make_unique<Voice>(*voice);  // the old note, left to go on

        voice->start(note(2, 67), synth);
        ASSERT_EQ(voice->fadeLength, Voice::kFadeFrames);
        for (int i = 0; i < Voice::kFadeFrames; ++i) {
            old->renderSample(old->lastControls);
            const float ramp = 1.0f - static_cast<float>(i) / 129.0f;
            ASSERT_FLOAT_EQ(voice->fadeLeft[i], old->lastLeft * ramp) << i;
            ASSERT_FLOAT_EQ(voice->fadeRight[i], old->lastRight * ramp) << i;
        }
        EXPECT_NE(voice->fadeLeft[Voice::kFadeFrames - 1], 0.0f);  // the ramp ends short of 0
        EXPECT_NE(voice->fadeLeft[0], voice->fadeRight[0]);        // the lanes went left and right
    }
}

TEST_F(VoiceReferenceTest, UnisonLanesRunAtTheDetunedFrequencies)
{
    // One frame from phase 0 moves each lane's phase by its frequency x 1024 / SR, with
    // f = 440 x 2^((note + bend - 69) / 12) + detune offset and lane factors 1, 1 + 1.0031399 d,
    // 1 + 2.0021973 d and 1 + 3.0011361 d.
    const struct {
        float detune;
        int note;
        float bend;
    } cases[] = {{0.0f, 69, 0.0f}, {0.25f, 69, 0.0f}, {1.0f, 57, 0.5f}, {0.6f, 81, -1.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "detune " << c.detune << " note " << c.note);
        auto voice = std::make_unique<Voice>();
        synth.phaseReset.store(true);
        voice->start(note(1, c.note), synth);
        voice->detuneOffsetHz = 0.2f;
        VoiceBlockSettings s;
        s.unisonLanes = 4;
        s.unisonDetune = c.detune;
        s.timbreTable = table.data();
        voice->prepareBlock(s);
        VoiceControls controls = openControls();
        controls.pitchRatio = 1.01f;
        controls.bendSemitones = c.bend;
        voice->renderSample(controls);
        const double f = (440.0 * std::pow(2.0, (c.note + c.bend - 69.0) / 12.0) + 0.2) * 1.01;
        const double factors[4] = {1.0, 1.0 + 1.0031399 * c.detune, 1.0 + 2.0021973 * c.detune,
                                   1.0 + 3.0011361 * c.detune};
        for (int k = 0; k < 4; ++k) {
            const double moved = voice->phaseIndex[k] + voice->phaseFraction[k];
            const double expected = f * factors[k] * 1024.0 / 44100.0;
            EXPECT_NEAR(moved, expected, 1e-6 * expected) << "lane " << k;
        }
    }
}

TEST_F(VoiceReferenceTest, ModulationEnvelopeStepsOncePerBlockWithItsRatesTimesTheBlock)
{
    // The modulation envelope takes one step per block with every rate times NStep (the level
    // held to 0..1, which a fast release reaches in one block); the controls' smoothers move
    // 0.08 of the way per block.
    const struct {
        float attack, decay, sustain, release;
    } cases[] = {{0.3f, 0.4f, 0.5f, 0.6f}, {0.15f, 0.2f, 0.1f, 0.12f}, {0.4f, 0.7f, 0.9f, 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack);
        auto voice = std::make_unique<Voice>();
        NoteStart n = note(1, 60);
        n.touch = 0.2f;
        voice->start(n, synth);
        VoiceBlockSettings s;
        s.mod = {c.attack, c.decay, c.sustain, c.release};
        voice->prepareBlock(s);
        NoteRetarget r;
        r.note = 60;
        r.pitch = 60.0f;
        r.touch = 0.9f;
        voice->retarget(r);

        voiceref::RefEnvelope expected;
        expected.setCoefficients(s.mod, SR);
        expected.gate = expected.attackPhase = true;
        double touch = 0.2;
        bool decayed = false;
        for (int block = 0; block < 400; ++block) {
            if (block == 300) {
                voice->release();
                expected.gate = false;
            }
            decayed = decayed || (expected.gate && !expected.attackPhase);
            voice->stepBlockControls();
            expected.step(static_cast<float>(NStep));
            touch += (0.9 - touch) * 0.08;
            ASSERT_NEAR(voice->modEnv.level, expected.level, 1e-6) << "block " << block;
            ASSERT_EQ(voice->modEnv.attackPhase, expected.attackPhase) << "block " << block;
            ASSERT_NEAR(voice->touch.value, touch, 1e-6) << "block " << block;
        }
        EXPECT_TRUE(decayed);  // every stage was seen
    }
}

TEST_F(VoiceReferenceTest, TrailColoursOfTheFourVoices)
{
    // Hue h = 5.684163 for voice 0, else fmod(0.175 n + 0.7, 1) x 5.98333; with k = floor(h)
    // and f = h - k: voices 0 and 1 fall in sector 5 (1, 0.1, 1 - 0.9 f), voice 2 (h 0.29917)
    // in sector 0 (1, 0.1 + 0.9 f, 0.1), voice 3 (h 1.34625) in sector 1 (1 - 0.9 f, 1, 0.1).
    const float expected[4][3] = {{1.0f, 0.1f, 0.3842533f},
                                  {1.0f, 0.1f, 0.78812762f},
                                  {1.0f, 0.36924985f, 0.1f},
                                  {0.68837568f, 1.0f, 0.1f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(synth.voices[i].trailRed, expected[i][0], 2e-6f) << "voice " << i;
        EXPECT_NEAR(synth.voices[i].trailGreen, expected[i][1], 2e-6f) << "voice " << i;
        EXPECT_NEAR(synth.voices[i].trailBlue, expected[i][2], 2e-6f) << "voice " << i;
    }
}

}  // namespace
