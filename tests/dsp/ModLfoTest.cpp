// Tests of the modulation LFO, its rates and the tempo clamp.
#include "dsp/ModLfo.h"
#include "dsp/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kSr = 44100.0f;

// Advance that moves the phase by exactly `fraction` of a cycle per tick.
float advanceForFraction(double fraction)
{
    return static_cast<float>(fraction * kSr);
}

struct ShapeCase {
    float shape;
    float atZero;    // output at phase 0
    float atQuarter; // output at phase 1/4
    float atHalf;    // output at phase 1/2 ... (just before)
    float atThreeQ;  // output at phase 3/4
};

TEST(ModLfo, ShapesOverOneCycle)
{
    const ShapeCase cases[] = {
        {0.0f, 0.0f, 1.0f, 0.0f, -1.0f},    // sine from 0
        {0.25f, -1.0f, -0.5f, 0.0f, 0.5f},  // rising ramp from -1
        {0.5f, 1.0f, 0.5f, 0.0f, -0.5f},    // falling ramp from 1
        {0.75f, 1.0f, 1.0f, 0.0f, 0.0f},    // square: 1 first half, 0 second half
        {0.125f, -0.5f, 0.25f, 0.0f, -0.25f}, // half way between sine and rising ramp
    };
    for (const ShapeCase& c : cases) {
        ModLfo lfo;
        std::vector<float> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(lfo.tick(advanceForFraction(0.25), c.shape, kSr));
        SCOPED_TRACE(c.shape);
        EXPECT_NEAR(out[0], c.atZero, 1e-4f);
        EXPECT_NEAR(out[1], c.atQuarter, 1e-4f);
        EXPECT_NEAR(out[2], c.atHalf, 1e-4f);
        EXPECT_NEAR(out[3], c.atThreeQ, 1e-4f);
    }
}

TEST(ModLfo, RandomStepIsHeldForAWholeCycleAndChangesAtTheWrap)
{
    ModLfo lfo;
    const float adv = advanceForFraction(1.0 / 8.0); // 8 ticks per cycle
    // Until the first wrap the held value is the start value 0.
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(lfo.tick(adv, 1.0f, kSr), 0.0f) << i;
    // The eighth tick wraps and takes a new value, which then holds for a whole cycle of 8 ticks.
    const float held = lfo.tick(adv, 1.0f, kSr);
    EXPECT_EQ(held, lfo.heldRandom());
    EXPECT_NE(held, 0.0f);
    EXPECT_GE(held, -1.0f);
    EXPECT_LE(held, 1.0f);
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(lfo.tick(adv, 1.0f, kSr), held) << i;
    EXPECT_NE(lfo.tick(adv, 1.0f, kSr), held);

    // The held value is b before the wrapping step as a signed 32-bit value x 2^-31; the generator
    // advances a ^= b, b += a on every random step (8 steps before the first wrap).
    uint32_t a = 0x67452301u, b = 0xEFCDAB89u, before = 0;
    for (int i = 0; i < 8; ++i) {
        before = b;
        a ^= b;
        b += a;
    }
    EXPECT_FLOAT_EQ(held, static_cast<float>(static_cast<int32_t>(before)) / 2147483648.0f);
}

TEST(ModLfo, ZeroAdvanceStaysAtPhaseZero)
{
    ModLfo lfo;
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(lfo.tick(0.0f, 0.0f, kSr), 0.0f);
    EXPECT_EQ(lfo.phase(), 0u);
}

TEST(ModLfo, BrokenAdvanceKeepsThePhaseInRange)
{
    const float advances[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, -3.0f};
    for (float adv : advances) {
        ModLfo lfo;
        for (int i = 0; i < 4; ++i) {
            const float out = lfo.tick(adv, 0.3f, kSr);
            EXPECT_TRUE(std::isfinite(out)) << adv;
            EXPECT_LE(lfo.phase(), ModLfo::kPhaseMask);
        }
    }
}

TEST(ModLfo, ResetPhaseRestartsTheCycle)
{
    ModLfo lfo;
    lfo.tick(advanceForFraction(0.3), 0.0f, kSr);
    lfo.resetPhase();
    EXPECT_EQ(lfo.phase(), 0u);
}

struct SyncCase {
    float r;
    float tempo;
    float periodSeconds;
};

TEST(LfoRate, SyncedPeriods)
{
    const SyncCase cases[] = {
        {1.0f, 120.0f, 2.0f / 64.0f},  // 1/64 bar: 31.25 ms
        {0.0f, 120.0f, 16.0f},         // 8 bars
        {1.5f, 120.0f, 2.0f / 64.0f},  // overshoot clamps to 1
        {-0.4f, 120.0f, 16.0f},        // negative modulation clamps to 0
        {NAN, 120.0f, 16.0f},
        {1.0f, 0.0f, 4.0f / 64.0f},    // broken tempo 0 reads as 60
        {1.0f, -5.0f, 4.0f / 64.0f},
        {1.0f, 1000.0f, 1.0f / 64.0f}, // reads as 240
        {1.0f, NAN, 2.0f / 64.0f},     // NaN reads as 120
        {0.125f, 120.0f, 2.0f / 3.0f}, // n = int(cbrt(1/8) x 21) = 10: T[11] = 1/3 bar
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "r=" << c.r << " tempo=" << c.tempo);
        EXPECT_NEAR(1.0f / lfoSyncRateHz(c.r, c.tempo), c.periodSeconds, 1e-5f);
    }
}

TEST(LfoRate, FreeRateIsLinearUpTo32Hz)
{
    EXPECT_FLOAT_EQ(lfoFreeRateHz(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(lfoFreeRateHz(0.5f), 16.0f);
    EXPECT_FLOAT_EQ(lfoFreeRateHz(1.0f), 32.0f);
}

TEST(TempoSync, ClampTempo)
{
    const float in[] = {120.0f, 60.0f, 240.0f, 0.0f, -1.0f, 59.9f, 300.0f, NAN, INFINITY, -INFINITY};
    const float out[] = {120.0f, 60.0f, 240.0f, 60.0f, 60.0f, 60.0f, 240.0f, 120.0f, 240.0f, 60.0f};
    for (size_t i = 0; i < std::size(in); ++i)
        EXPECT_FLOAT_EQ(clampTempo(in[i]), out[i]) << in[i];
}

TEST(TempoSync, DelaySyncTimesAt120)
{
    // One to eight sixteenths of 0.125 s; the 8th only at exactly 1.
    const float control[] = {0.0f, 0.17f, 0.34f, 0.5f, 0.67f, 0.84f, 0.99f, 1.0f, 2.0f, -1.0f, NAN};
    const float seconds[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.75f, 1.0f, 1.0f, 0.125f, 0.125f};
    for (size_t i = 0; i < std::size(control); ++i)
        EXPECT_FLOAT_EQ(delaySyncSeconds(control[i], 120.0f), seconds[i]) << control[i];
    EXPECT_FLOAT_EQ(delaySyncSeconds(1.0f, 0.0f), 2.0f); // tempo 0 reads as 60
}

} // namespace
