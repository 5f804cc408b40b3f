// Tests of the output effects: pitch noise, drive and folder, crusher, delay, mix and output stage.
#include "dsp/Effects.h"
#include "dsp/PitchNoise.h"
#include "dsp/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(PitchNoise, FirstValuesOfTheSequence)
{
    uint32_t seed = 1;
    const int32_t expected[] = {16807, 282475249, 1622647863, -1199696159, 1578110407};
    for (int32_t e : expected) {
        const uint32_t before = seed;
        const float noise = nextPitchNoise(seed);
        EXPECT_EQ(static_cast<int32_t>(seed), e) << before;
        EXPECT_FLOAT_EQ(noise, static_cast<float>(e) * 4.6566128e-12f);
        EXPECT_LE(std::fabs(noise), 0.01f);
    }
}

TEST(Folder, ApproximatesSinPiY)
{
    for (float y = -5.0f; y <= 5.0f; y += 0.01f)
        EXPECT_NEAR(foldSine(y), std::sin(3.14159265f * y), 0.002f) << y;
    const float exact[][2] = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, -1.0f}, {-0.5f, -1.0f}, {2.5f, 1.0f}};
    for (const auto& e : exact)
        EXPECT_NEAR(foldSine(e[0]), e[1], 1e-6f) << e[0];
}

TEST(Folder, HugeValuesDoNotOverflow)
{
    const float huge[] = {3e9f, -3e9f, 1e30f, -1e30f, 2147483648.5f};
    for (float y : huge) {
        const float s = foldSine(y);
        EXPECT_TRUE(std::isfinite(s)) << y;
        EXPECT_LE(std::fabs(s), 1.0f);
    }
}

TEST(DriveFolder, ZeroDrivePassesInputAndStillMovesTheLowPass)
{
    DriveFolder f;
    const float inputs[] = {0.5f, -0.25f, 0.9f, 0.0f, -1.0f};
    for (float x : inputs)
        EXPECT_FLOAT_EQ(f.process(x, 0.0f, 0.1f, 1.0f / 44100.0f), x);
    EXPECT_NE(f.lowPassState(), 0.0f);
}

TEST(DriveFolder, FullDriveBlendsTowardTheFoldedSignal)
{
    DriveFolder f;
    const float d = 0.4f;
    const float inv = 1.0f / 44100.0f;
    // First frame: lp = x x 520/SR, h = x - lp, y = h x 2d/(1-d).
    const float x = 0.6f;
    const float lp = x * 520.0f * inv;
    const float y = (x - lp) * 2.0f * d / (1.0f - d);
    EXPECT_NEAR(f.process(x, d, 0.0f, inv), x + d * (foldSine(y) - x), 1e-6f);
}

TEST(Crusher, HoldsSamplesAndBypassesAbove095)
{
    struct Case { float c; std::vector<float> expected; };
    // Inputs 1, 2, 3, ...: at 0.5 each taken input repeats twice once the phase has settled;
    // at 0.25 four times; above 0.95 the input passes.
    const Case cases[] = {
        {0.5f, {0, 0, 0, 4, 4, 6, 6, 8, 8}},
        {0.25f, {0, 0, 0, 0, 0, 6, 6, 6, 6, 10, 10}},
        {0.96f, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Crusher crusher;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(crusher.process(static_cast<float>(i + 1), c.c), c.expected[i]) << c.c << " frame " << i;
    }
}

// Renders an impulse through the delay with the length settled first; returns the line outputs.
void delayImpulse(float sr, float seconds, int frames, std::vector<float>& a, std::vector<float>& b)
{
    StereoDelay delay;
    delay.setSampleRate(sr);
    float oa = 0.0f, ob = 0.0f;
    for (int i = 0; i < 60 * static_cast<int>(sr); ++i) // let the two length glides settle
        delay.process(0.0f, 0.0f, seconds, 0.0f, oa, ob);
    a.clear();
    b.clear();
    for (int i = 0; i < frames; ++i) {
        const float in = i == 0 ? 1.0f : 0.0f;
        delay.process(in, in, seconds, 0.0f, oa, ob);
        a.push_back(oa);
        b.push_back(ob);
    }
}

int peakIndex(const std::vector<float>& v)
{
    int best = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = static_cast<int>(i);
    return best;
}

TEST(StereoDelay, ImpulseResponseOnBothSides)
{
    struct Case { float sr; float seconds; int left; int right; };
    const Case cases[] = {
        {1000.0f, 0.05f, 50, 100},  // right line twice as long as the left
        {1000.0f, 0.2f, 200, 400},
        {2000.0f, 0.1f, 200, 400},
    };
    for (const Case& c : cases) {
        std::vector<float> a, b;
        delayImpulse(c.sr, c.seconds, c.right + 10, a, b);
        EXPECT_NEAR(peakIndex(a), c.left, 1) << c.seconds;
        EXPECT_NEAR(peakIndex(b), c.right, 1) << c.seconds;
        float sumA = 0.0f, sumB = 0.0f;
        for (float v : a) sumA += v;
        for (float v : b) sumB += v;
        EXPECT_NEAR(sumA, 1.0f, 1e-3f); // interpolation spreads the impulse but keeps its energy
        EXPECT_NEAR(sumB, 1.0f, 1e-3f);
    }
}

TEST(StereoDelay, SyncedTimesAt120Bpm)
{
    // Control 0.5 at 120 BPM: 4 sixteenths = 0.5 s left, 1 s right.
    const float seconds = delaySyncSeconds(0.5f, 120.0f);
    ASSERT_FLOAT_EQ(seconds, 0.5f);
    std::vector<float> a, b;
    delayImpulse(1000.0f, seconds, 1010, a, b);
    EXPECT_NEAR(peakIndex(a), 500, 1);
    EXPECT_NEAR(peakIndex(b), 1000, 1);
}

TEST(StereoDelay, LengthIsClampedToTheLine)
{
    // 8 sixteenths at 60 BPM = 2 s; at 96 kHz the right line would need 384000 samples.
    StereoDelay delay;
    delay.setSampleRate(96000.0f);
    float oa = 0.0f, ob = 0.0f;
    for (int i = 0; i < 200000; ++i)
        delay.process(0.0f, 0.0f, 2.0f, 0.0f, oa, ob);
    EXPECT_LE(delay.lineB().lengthValue(), DelayLine::kMaxLength);
    EXPECT_GT(delay.lineB().lengthValue(), 200000.0f);
    EXPECT_LE(delay.lineA().lengthValue(), DelayLine::kMaxLength);
}

TEST(StereoDelay, FeedbackFromTheRightLineReachesBoth)
{
    StereoDelay delay;
    delay.setSampleRate(1000.0f);
    float oa = 0.0f, ob = 0.0f;
    for (int i = 0; i < 60000; ++i)
        delay.process(0.0f, 0.0f, 0.01f, 0.9f, oa, ob);
    // Impulse into the right only: it leaves line B at 20, feeds back into A (A at 20 + 10)
    // and into B again (at 40).
    std::vector<float> a, b;
    for (int i = 0; i < 60; ++i) {
        delay.process(0.0f, i == 0 ? 1.0f : 0.0f, 0.01f, 0.9f, oa, ob);
        a.push_back(oa);
        b.push_back(ob);
    }
    EXPECT_NEAR(std::fabs(b[20]), 1.0f, 0.01f);
    EXPECT_GT(std::fabs(a[31]) + std::fabs(a[30]) + std::fabs(a[32]), 0.5f);
    EXPECT_GT(std::fabs(b[41]) + std::fabs(b[40]) + std::fabs(b[42]), 0.5f);
    EXPECT_NEAR(a[10], 0.0f, 1e-6f); // nothing went into A directly
}

TEST(DelayMix, CosineWeights)
{
    float table[kMixTableSize];
    buildCosineMixTable(table);
    const float m[] = {0.0f, 0.5f, 1.0f, -1.0f, 2.0f, NAN};
    const float w[] = {0.0f, 0.5f, table[511], 0.0f, table[511], 0.0f};
    for (size_t i = 0; i < std::size(m); ++i)
        EXPECT_NEAR(cosineMixWeight(table, m[i]), w[i], 0.003f) << m[i];
    EXPECT_NEAR(table[256], 0.5f, 1e-6f);
    EXPECT_GT(table[511], 0.9999f);
}

TEST(OutputStage, ClampAndSoftClip)
{
    const float in[] = {2.0f, 1.0f, 0.5f, -0.5f, 0.0f, -7.0f, INFINITY, -INFINITY, NAN};
    const float out[] = {1.0f, 1.0f, 0.6875f, -0.6875f, 0.0f, -1.0f, 1.0f, -1.0f, 0.0f};
    for (size_t i = 0; i < std::size(in); ++i)
        EXPECT_FLOAT_EQ(outputStage(in[i]), out[i]) << in[i];
}

TEST(OutputEffects, MixZeroIsDryAndMixOneIsOnlyTheDelay)
{
    EffectParams p;
    p.crush = 1.0f;
    p.delaySeconds = 0.01f;
    OutputEffects dry;
    dry.beginBlock(1000.0f);
    p.delayMix = 0.0f;
    float l = 1.0f, r = -1.0f;
    dry.processFrame(l, r, p);
    EXPECT_FLOAT_EQ(l, 0.3f); // level 0.3, no drive, no crush
    EXPECT_FLOAT_EQ(r, -0.3f);

    OutputEffects wet;
    wet.beginBlock(1000.0f);
    p.delayMix = 1.0f;
    for (int i = 0; i < 3000; ++i) { // the delay length glides up from 0 first
        float a = 0.0f, b = 0.0f;
        wet.processFrame(a, b, p);
    }
    l = 1.0f;
    r = -1.0f;
    wet.processFrame(l, r, p);
    // Only the (still empty) delay lines are heard: T[511] is 1 - 9.4e-6, so a trace of dry remains.
    EXPECT_NEAR(l, 0.0f, 1e-5f);
    EXPECT_NEAR(r, 0.0f, 1e-5f);
}

TEST(OutputEffects, NonFiniteBlockResetsTheState)
{
    OutputEffects fx;
    fx.beginBlock(1000.0f);
    EffectParams p;
    p.delaySeconds = 0.02f;
    p.delayFeedback = 0.5f;
    p.delayMix = 0.5f;
    p.drive = 0.3f;
    p.driveFeed = 0.1f;
    p.crush = 0.5f;
    for (int i = 0; i < 100; ++i) {
        float l = 0.5f, r = 0.5f;
        fx.processFrame(l, r, p);
    }
    EXPECT_FALSE(fx.endBlock());

    fx.beginBlock(1000.0f);
    for (int i = 0; i < 8; ++i) { // one bad input frame, then good ones in the same block
        float l = i == 0 ? NAN : 0.1f, r = 0.1f;
        fx.processFrame(l, r, p);
    }
    EXPECT_TRUE(fx.endBlock());

    // After the reset the chain produces finite output again, silence in, silence out.
    fx.beginBlock(1000.0f);
    for (int i = 0; i < 200; ++i) {
        float a = 0.0f, b = 0.0f;
        fx.processFrame(a, b, p);
        ASSERT_TRUE(std::isfinite(a) && std::isfinite(b)) << i;
        EXPECT_FLOAT_EQ(a, 0.0f);
    }
    EXPECT_FALSE(fx.endBlock());
}

TEST(OutputEffects, StaysFiniteForHostileInputs)
{
    const float inputs[] = {0.0f, 1e6f, -1e6f, 1e-38f, 3.0f};
    const float drives[] = {0.0f, 0.4f, 0.5f};
    for (float x : inputs)
        for (float d : drives) {
            OutputEffects fx;
            fx.beginBlock(44100.0f);
            EffectParams p{d, 0.15f, 0.3f, 0.25f, 0.99f, 0.7f};
            for (int i = 0; i < 2000; ++i) {
                float l = (i & 1) ? x : -x, r = x;
                fx.processFrame(l, r, p);
                ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << x << " " << d;
                ASSERT_LE(std::fabs(outputStage(l)), 1.0f);
            }
        }
}

} // namespace
