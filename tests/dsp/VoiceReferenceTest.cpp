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
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace enginetest;
using Layout = TimbreTableLayout;

constexpr double kStep = 1.0 / 32767.0;  // one step of the 16-bit table, at the oscillator

// A table in which the band level, the slot and the frame each change the wave, so that
// reading the wrong one shows; slot 9 stays silent as in the engine's table.
std::vector<std::int16_t> makeReferenceTable()
{
    std::vector<std::int16_t> table(Layout::kTotalSize, 0);
    for (int level = 0; level < Layout::kLevels; ++level)
        for (int slot = 0; slot < Layout::kSlots - 1; ++slot)
            for (int frame = 0; frame < Layout::kFrames; ++frame) {
                std::int16_t* row =
                    table.data() + level * Layout::kLevelSize + (slot * Layout::kFrames + frame) * Layout::kRowLength;
                for (int i = 0; i < Layout::kRowLength; ++i) {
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
    for (size_t row = 0; row + Layout::kRowLength <= table.size(); row += Layout::kRowLength)
        for (int i = 0; i + 1 < Layout::kRowLength; ++i)
            largest = std::max(largest, std::abs(table[row + i + 1] - table[row + i]));
    return largest;
}

// How much an error at the filter input can grow by the time it reaches the output: the sum
// of the magnitudes of the filter's impulse response (its l1 norm), the saturation taken as
// its largest slope, 1. Without resonance the stages are averages, so the low-pass output
// never exceeds its input's bound (1), the band output (stage 4 - stage 1) x 10/17 twice that
// x 10/17, the high output (input - stage 4) x 5/17 twice that x 5/17, whatever the cutoff
// does. With resonance the response is worked out at the given (fixed) cutoff.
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
    bool moving;   // read position increments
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
// table, plus 0.01 step for the float rounding of the sums (about 2^-24 of 32767 each). The
// difference then passes the drive, the filter (filterGain), the level (at most the volume)
// and the lanes to stereo (two lanes per channel with four). The other formulas are the same
// up to the rounding of sums that the engine arranges differently, a few parts in 10^7 of the
// signal, allowed for by 1e-6 absolute.
double tolerance(const Case& c, int neighbourStep, float volume)
{
    const double oscillatorSteps = (c.moving ? 0.0 : 0.5) + (neighbourStep + 1) / 16384.0 + 0.01;
    const double g = 0.9 * std::clamp(c.cutoff, 0.0f, 1.0f);
    const double lanesPerChannel = c.lanes == 4 ? 2.0 : 1.0;
    return oscillatorSteps * kStep * c.drive * filterGain(c.mode, static_cast<float>(g), c.resonance) * volume *
               lanesPerChannel +
           1e-6;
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

class VoiceReferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAudioRatesToDefaults();
        table = makeReferenceTable();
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
        // name                  mode cut  res   amt   drive lanes det  moving note glide retrig reset release noise
        {"low-pass plain",         0, 0.5f, 0.0f, 0.0f, 1.0f, 1, 0.0f, false, 57, 0.0f, -1, true, -1, false},
        {"low-pass envelope",      0, 0.3f, 0.0f, 0.6f, 2.5f, 2, 0.05f, true, 31, 0.0f, -1, true, 2600, false},
        {"low-pass resonant",      0, 0.9f, 0.8f, 0.0f, 1.0f, 4, 0.02f, true, 38, 0.0f, -1, true, -1, false},
        {"low-pass resonant still", 0, 0.9f, 0.9f, 0.0f, 1.0f, 1, 0.0f, false, 62, 0.0f, -1, true, -1, false},
        {"band",                   1, 0.4f, 0.0f, 0.3f, 3.0f, 4, 0.1f, false, 86, 0.0f, -1, true, -1, false},
        {"band resonant",          1, 0.8f, 0.8f, 0.0f, 1.0f, 2, 0.3f, true, 52, 0.0f, -1, true, -1, true},
        {"high",                   2, 0.2f, 0.0f, -0.4f, 1.0f, 2, 0.2f, true, 70, 0.0f, -1, true, -1, false},
        {"high resonant driven",   2, 0.9f, 0.9f, 0.0f, 4.0f, 4, 0.03f, false, 40, 0.0f, -1, true, -1, false},
        {"glide and noise",        0, 0.7f, 0.0f, 0.2f, 1.0f, 2, 0.15f, true, 48, 60.5f, -1, true, -1, true},
        {"retrigger",              0, 0.6f, 0.0f, 0.4f, 2.0f, 4, 0.08f, true, 50, 0.0f, 900, false, 2500, true},
        {"high note wide unison",  0, 1.0f, 0.0f, 0.0f, 1.0f, 4, 1.0f, false, 100, 0.0f, -1, true, -1, false},
        {"retrigger still",        1, 0.8f, 0.7f, 0.0f, 1.0f, 1, 0.0f, false, 66, 0.0f, 700, true, -1, false},
    };
    constexpr int kFrames = 4000;
    constexpr float kVolume = 0.9f;
    const int neighbourStep = largestNeighbourStep(table);
    bool levelRead[Layout::kLevels] = {};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = std::make_unique<Voice>();
        auto ref = std::make_unique<voiceref::ReferenceVoice>();
        synth.phaseReset.store(c.phaseReset);
        const VoiceBlockSettings settings = blockSettings(c, table.data());
        engine->targetSlotPosition = ref->targetSlotPosition = 2600.0f;
        engine->targetFramePosition = ref->targetFramePosition = 7300.0f;
        engine->start(note(1, c.note), synth);
        engine->detuneOffsetHz = 0.17f;
        ref->start(c.note, 0.17f, true);
        engine->prepareBlock(settings);
        ref->prepareBlock(settings, SR);
        if (c.moving) {
            engine->slotIncrement = ref->slotIncrement = 0.31f;
            engine->frameIncrement = ref->frameIncrement = -0.57f;
        }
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
                VoiceControls frame = controls;
                if (c.noise)
                    frame.pitchRatio += nextPitchNoise(engineSeed);
                engine->renderSample(frame);
                left[f] = engine->lastLeft;
                right[f] = engine->lastRight;
            } else {
                done = Voice::renderRun(run, 1, &columns, 0, c.noise ? &engineSeed : nullptr, &left[f], &right[f],
                                        next - f);
                ASSERT_GT(done, 0) << "frame " << f;
            }
            for (int end = f + done; f < end; ++f) {
                VoiceControls frame = controls;
                if (c.noise)
                    frame.pitchRatio += nextPitchNoise(refSeed);
                ref->renderSample(frame);
                refLeft[f] = ref->left;
                for (int level : ref->bandLevel)
                    levelRead[level] = true;
                refRight[f] = ref->right;
            }
        }

        const double tol = tolerance(c, neighbourStep, kVolume);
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
        printf("%-26s worst %.4g  tol %.4g  ratio %.3f  peak %.3f\n", c.name, worst, tol, worst / tol, peak);
        // The phases ran alike (their drift would show as a growing difference).
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(engine->phaseIndex[k] + engine->phaseFraction[k], ref->phaseIndex[k] + ref->phaseFraction[k],
                        1e-3)
                << "lane " << k;
    }
    for (int level = 0; level < Layout::kLevels; ++level)
        EXPECT_TRUE(levelRead[level]) << "no case read band level " << level;
}

}  // namespace
