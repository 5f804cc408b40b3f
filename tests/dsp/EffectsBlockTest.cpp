// The block form of the output effects: the same samples as the frame form, steady and ramping
// parameters alike, and the same sound as the plain one-channel stages up to float rounding.
#include "dsp/Effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Blocks of one frame each take the steady form, so this also holds the ramping form to the
// steady one: for the same values, the same bits.
TEST(OutputEffectsBlock, MatchesFrameByFrame)
{
    enum class Motion { Steady, AllRamp, MixRamps };
    struct Case { const char* name; Motion motion; float sampleRate; int frames; };
    const Case cases[] = {
        {"steady", Motion::Steady, 44100.0f, 300},
        {"all ramping", Motion::AllRamp, 44100.0f, 300},
        // At 1 kHz the delay's length glide comes to rest and is skipped while only the mix moves.
        {"only the mix ramping", Motion::MixRamps, 1000.0f, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = c.frames;
        const bool ramp = c.motion != Motion::Steady;
        std::vector<float> inL(frames), inR(frames);
        for (int i = 0; i < frames; ++i) {
            inL[i] = 1.5f * std::sin(0.05f * i) + (i == 7 ? 2.0f : 0.0f);  // an impulse for the delay
            inR[i] = 1.2f * std::sin(0.031f * i + 1.0f);
        }
        std::vector<float> values[6];
        for (int i = 0; i < frames; ++i) {
            const float t = c.motion == Motion::AllRamp ? static_cast<float>(i) / frames : 0.0f;
            const float mixT = ramp ? static_cast<float>(i) / frames : 0.0f;
            values[0].push_back(0.3f + 0.1f * t);    // drive
            values[1].push_back(0.1f);               // feed
            values[2].push_back(0.5f + 0.5f * t);    // crush, crossing the bypass threshold
            values[3].push_back(0.001f + 0.002f * t);// delay seconds
            values[4].push_back(0.6f);               // delay feedback
            values[5].push_back(0.4f + 0.3f * mixT); // mix
        }
        OutputEffects frameFx;
        OutputEffects blockFx;
        frameFx.beginBlock(c.sampleRate);
        blockFx.beginBlock(c.sampleRate);
        std::vector<float> l = inL, r = inR;
        // Blocks of different lengths, the first one short.
        for (int at = 0, n = 100; at < frames; at += n, n = 128) {
            const int k = ramp ? at : 0;
            const EffectBlockParams p{&values[0][k], &values[1][k], &values[2][k], &values[3][k],
                                      &values[4][k], &values[5][k], ramp ? 1 : 0};
            blockFx.processBlock(l.data() + at, r.data() + at, std::min(n, frames - at), p);
        }
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i) {
            const int k = ramp ? i : 0;
            EffectParams fp{values[0][k], values[1][k], values[2][k], values[3][k], values[4][k], values[5][k]};
            float fl = inL[i], fr = inR[i];
            frameFx.processFrame(fl, fr, fp);
            ASSERT_EQ(fl, l[i]) << "frame " << i;
            ASSERT_EQ(fr, r[i]) << "frame " << i;
            peak = std::max(peak, std::fabs(fl));
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_FALSE(frameFx.endBlock());
        EXPECT_FALSE(blockFx.endBlock());
    }
}

// The chain built from the plain one-channel stages, one frame at a time.
struct PlainChain {
    DriveFolder folder[2];
    Crusher crusher[2];
    StereoDelay delay;
    float table[kMixTableSize];
    float invSampleRate;

    explicit PlainChain(float sampleRate) : invSampleRate(1.0f / sampleRate)
    {
        delay.setSampleRate(sampleRate);
        buildCosineMixTable(table);
    }
    void frame(float& left, float& right, const EffectParams& p)
    {
        float x[2] = {left * OutputEffects::kLevel, right * OutputEffects::kLevel};
        for (int c = 0; c < 2; ++c) {
            x[c] = folder[c].process(x[c], p.drive, p.driveFeed, invSampleRate);
            x[c] = crusher[c].process(x[c], p.crush);
        }
        float a = 0.0f, b = 0.0f;
        delay.process(x[0], x[1], p.delaySeconds, p.delayFeedback, a, b);
        const float w = cosineMixWeight(table, p.delayMix);
        left = x[0] + w * (a - x[0]);
        right = x[1] + w * (b - x[1]);
    }
};

TEST(OutputEffectsBlock, SoundsLikeThePlainStages)
{
    // Tolerance relative to the peak; the drive stage's arithmetic is re-associated in the block
    // loop, the delay's and the crusher's are not (without drive the block is exact). At 1 kHz
    // the delay's length glide comes to rest within the run; the longest run reads the lines
    // across their end.
    struct Case { const char* name; float sampleRate; float amplitude; EffectParams p; float tolerance; int frames; };
    const Case cases[] = {
        {"moderate", 44100.0f, 1.0f, {0.2f, 0.07f, 0.6f, 0.002f, 0.5f, 0.4f}, 2e-5f, 3000},
        {"strongest drive and feed", 44100.0f, 2.5f, {0.4f, 0.15f, 0.3f, 0.001f, 0.9f, 0.7f}, 2e-5f, 3000},
        {"crusher bypassed, dry", 44100.0f, 1.5f, {0.3f, 0.1f, 1.0f, 0.01f, 0.2f, 0.0f}, 2e-5f, 3000},
        {"loud: the fold's argument beyond one period", 44100.0f, 40.0f, {0.4f, 0.15f, 0.5f, 0.003f, 0.6f, 0.5f}, 2e-5f, 3000},
        {"no drive: exact", 1000.0f, 1.0f, {0.0f, 0.1f, 0.45f, 0.01f, 0.7f, 0.6f}, 0.0f, 3000},
        {"no drive, crusher bypassed: exact past the end of the lines", 1000.0f, 1.0f,
         {0.0f, 0.1f, 1.0f, 0.0123f, 0.8f, 0.5f}, 0.0f, DelayLine::kSize + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainChain plain(c.sampleRate);
        OutputEffects fx;
        const int kFrames = c.frames;
        std::vector<float> l(kFrames), r(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            l[i] = c.amplitude * std::sin(0.021f * i) + 0.3f * c.amplitude * std::sin(0.37f * i);
            r[i] = c.amplitude * std::sin(0.013f * i + 2.0f);
        }
        const std::vector<float> inL = l, inR = r;
        const EffectParams& q = c.p;
        const EffectBlockParams p{&q.drive, &q.driveFeed, &q.crush, &q.delaySeconds, &q.delayFeedback, &q.delayMix, 0};
        for (int at = 0; at < kFrames; at += 128) {
            fx.beginBlock(c.sampleRate);
            fx.processBlock(l.data() + at, r.data() + at, std::min(128, kFrames - at), p);
            EXPECT_FALSE(fx.endBlock());
        }
        float largest = 0.0f, peak = 0.0f;
        for (int i = 0; i < kFrames; ++i) {
            float pl = inL[i], pr = inR[i];
            plain.frame(pl, pr, q);
            largest = std::max({largest, std::fabs(pl - l[i]), std::fabs(pr - r[i])});
            peak = std::max(peak, std::fabs(pl));
        }
        EXPECT_LE(largest, c.tolerance * peak) << "peak " << peak;
        EXPECT_GT(peak, 0.05f);
    }
}

TEST(OutputEffectsBlock, NonFiniteInputResetsAtTheEndOfTheBlock)
{
    OutputEffects fx;
    fx.beginBlock(44100.0f);
    const float drive = 0.2f, feed = 0.05f, crush = 1.0f, seconds = 0.01f, feedback = 0.5f, mix = 0.5f;
    EffectBlockParams p{&drive, &feed, &crush, &seconds, &feedback, &mix, 0};
    float l[4] = {0.1f, NAN, 0.2f, 0.3f};
    float r[4] = {0.1f, 0.1f, INFINITY, 0.3f};
    fx.processBlock(l, r, 4, p);
    EXPECT_TRUE(fx.endBlock());
    float l2[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float r2[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    fx.processBlock(l2, r2, 4, p);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(l2[i]) && std::isfinite(r2[i])) << i;
    EXPECT_FALSE(fx.endBlock());
}

}  // namespace
