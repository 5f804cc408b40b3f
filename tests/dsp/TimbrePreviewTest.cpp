// The timbre preview player: output formula, frame sweep, envelope and stop.
#include "dsp/TimbrePreview.h"
#include "dsp/TimbreTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> mixTable()
{
    std::vector<float> t(512);
    for (int i = 0; i < 512; ++i)
        t[i] = float(0.5 * (1.0 - std::cos(3.14159265358979 * i / 512)));
    return t;
}

// Slot 8, level 0: frame f holds the constant 1000 x (f + 1) (sample 1024 too).
void fillPreviewSlot()
{
    std::vector<int16_t> levels(kTimbreSlotSamples, 0);
    for (int f = 0; f < kTimbreFrames; ++f)
        for (int i = 0; i < kTimbreFrameSamples; ++i)
            levels[f * kTimbreFrameSamples + i] = int16_t(1000 * (std::min(f, 15) + 1));
    storeTimbreSlot(kTimbrePreviewSlot, levels.data());
}

} // namespace

TEST(TimbrePreview, SilentUntilStartedAndFollowsTheFormula)
{
    fillPreviewSlot();
    const std::vector<float> mix = mixTable();
    TimbrePreview preview;
    float l = 0.0f, r = 0.0f;
    preview.render(l, r, mix.data());
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);

    const float sr = 44100.0f;
    preview.start(sr);
    const float attack = float(1.0 - std::exp(-500.0 / sr));
    // First frame: level 0 before the step, so silence; the level then rises by the attack.
    preview.render(l, r, mix.data());
    EXPECT_EQ(l, 0.0f);
    EXPECT_NEAR(preview.level(), attack, 1e-7);
    // Second frame: frame 0 and 1 mixed at w(0.0001) ~ 0, value = 2 x 1000 x 0.15/32767 x level.
    l = r = 0.0f;
    preview.render(l, r, mix.data());
    EXPECT_NEAR(l, 2000.0f * 4.5777765e-06f * attack, 1e-6);
    EXPECT_EQ(l, r);
    EXPECT_EQ(preview.readIndex(), 4);
}

TEST(TimbrePreview, SweepsFrameZeroToFifteenAndBack)
{
    fillPreviewSlot();
    const std::vector<float> mix = mixTable();
    TimbrePreview preview;
    preview.start(44100.0f);
    float l = 0.0f, r = 0.0f;
    int frames = 0;
    while (preview.framePosition() < 15.0f && frames < 200000) {
        preview.render(l, r, mix.data());
        ++frames;
    }
    // 0.0001 frames per output frame: 150000 frames, give or take float accumulation.
    EXPECT_NEAR(frames, 150000, 1500);
    EXPECT_EQ(preview.framePosition(), 15.0f);
    // At full level on frames 15 and 16 (both 16000): 2 x 16000 x 0.15/32767.
    l = r = 0.0f;
    preview.render(l, r, mix.data());
    EXPECT_NEAR(l, 32000.0f * 4.5777765e-06f, 1e-6);
    EXPECT_LT(preview.framePosition(), 15.0f); // on its way back
    for (int i = 0; i < 160000 && preview.framePosition() > 0.0f; ++i)
        preview.render(l, r, mix.data());
    EXPECT_EQ(preview.framePosition(), 0.0f);
    preview.render(l, r, mix.data());
    EXPECT_GT(preview.framePosition(), 0.0f); // and forward again
}

TEST(TimbrePreview, StopReleasesAndRestartBeginsAgain)
{
    fillPreviewSlot();
    const std::vector<float> mix = mixTable();
    TimbrePreview preview;
    preview.start(44100.0f);
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 2000; ++i)
        preview.render(l, r, mix.data());
    EXPECT_EQ(preview.level(), 1.0f);
    preview.stop();
    const float release = float(1.0 - std::exp(-3000.0 / 44100.0));
    preview.render(l, r, mix.data());
    EXPECT_NEAR(preview.level(), 1.0f - release, 1e-6);
    for (int i = 0; i < 20000 && preview.level() > 0.0f; ++i)
        preview.render(l, r, mix.data());
    EXPECT_LT(preview.level(), 1e-6f);

    preview.start(44100.0f);
    preview.render(l, r, mix.data());
    EXPECT_NEAR(preview.framePosition(), 0.0001f, 1e-7);
    EXPECT_EQ(preview.readIndex(), 2);
}
