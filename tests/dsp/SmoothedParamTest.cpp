// SmoothedParam: control mapping, ramp plus smoothing, per-block reset and modulation.
#include "dsp/SmoothedParam.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using enginetest::renderBlocks;

class SmoothedParamTest : public ::testing::Test {
protected:
    void SetUp() override { resetAudioRatesToDefaults(); }
};

TEST_F(SmoothedParamTest, ControlValueMapping)
{
    struct Case {
        const char* name;
        float control;
        float expected;
    };
    const Case cases[] = {
        {"fil:amt", 0.5f, 0.0f},  {"fil:amt", 0.0f, -1.0f},   {"fil:amt", 1.0f, 1.0f},
        {"scl:glide", 0.0f, 1.0f}, {"scl:glide", 1.0f, 400.0f}, {"scl:glide", 0.5f, 1.0f + 399.0f * 0.125f},
        {"vol", 1.5f, 1.0f},       {"vol", -0.5f, 0.0f},        {"fil:drive", 0.5f, 1.0f},
        {"amp:crush", 0.0f, 0.01f}, {"del:mix", 0.25f, 0.25f},  {"vco:pitch1", 1.0f, 0.059462905f},
    };
    Synth synth;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " <- " << c.control);
        SmoothedParam* p = synth.param(c.name);
        ASSERT_NE(p, nullptr);
        p->setFromControl(c.control);
        EXPECT_FLOAT_EQ(p->baseTarget(), c.expected);
        EXPECT_FLOAT_EQ(p->lane(0).target, c.expected);
        EXPECT_FALSE(p->modulated());
    }
}

TEST_F(SmoothedParamTest, EngineHoldsTheTwentyThreeParameters)
{
    Synth synth;
    EXPECT_EQ(synth.params().size(), 23u);
    const char* slotNames[16] = {"fil:cutoff", "fil:res",  "fil:amt",    "fil:drive",  "lfo:rate",   "lfo:amtx",
                                 "lfo:amty",   "pth:rate", "pth:org",    "mlfo:rate",  "mlfo:shape", "uni:detune",
                                 "vco:pitch1", "vco:pitch5", "vol",      "vco:pitchX"};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(synth.matrixSlots[i], synth.param(slotNames[i])) << i;
    EXPECT_EQ(synth.param("nope"), nullptr);
    EXPECT_EQ(synth.param("fil:drive")->maximum(), 8.0f);
    EXPECT_TRUE(synth.param("fil:amt")->bipolar());
    EXPECT_TRUE(synth.param("fil:amt")->cubic());
    EXPECT_FALSE(synth.param("del:feed")->cubic());
}

TEST_F(SmoothedParamTest, SettledParameterIsNotTicked)
{
    SmoothedParam p;  // base target 0, lane 0 at 0
    EXPECT_FALSE(p.beginBlock());
    p.jumpTo(0.0001f);  // exactly 0.0001 away: still settled
    EXPECT_FALSE(p.beginBlock());
    p.jumpTo(0.00011f);
    EXPECT_TRUE(p.beginBlock());
}

TEST_F(SmoothedParamTest, StepResponseWithinOneBlock)
{
    SmoothedParam p;
    p.setFromControl(1.0f);
    ASSERT_TRUE(p.beginBlock());
    float at64 = 0.0f;
    for (int frame = 1; frame <= 128; ++frame) {
        p.tick();
        if (frame == 64)
            at64 = p.laneValue(0);
    }
    // Ramp and smoothing act together: about 1.03 half way, about 1.267 at the end of the ramp.
    EXPECT_NEAR(at64, 1.0266f, 0.001f);
    EXPECT_NEAR(p.laneValue(0), 1.2671f, 0.0005f);
}

TEST_F(SmoothedParamTest, EngineBlockFollowsARampAndSettles)
{
    Synth synth;
    synth.setParamFromControl("del:feed", 1.0f);
    renderBlocks(synth, 1);
    EXPECT_NEAR(synth.param("del:feed")->laneValue(0), 1.2671f, 0.0005f);
    // The next block's reset ramps back toward the target; the value settles at 1.
    renderBlocks(synth, 40);
    EXPECT_NEAR(synth.param("del:feed")->laneValue(0), 1.0f, 0.001f);
    EXPECT_FALSE(synth.param("del:feed")->beginBlock());
}

TEST_F(SmoothedParamTest, ModulationOffsetsBecomeLaneTargets)
{
    SmoothedParam p(0.0f, 1.0f, false, true);  // cubic, unipolar
    p.setFromControl(0.5f);                     // normalised 0.5, base 0.125
    p.beginBlock();
    p.addModulation(1, 0.25f);
    p.addModulation(2, -2.0f);  // clamped to -1: n = -0.5
    p.addModulation(3, 0.75f);  // n = 1.25 -> 1
    EXPECT_TRUE(p.modulated());
    const bool fresh[4] = {false, false, false, true};
    p.applyModulation(fresh);
    EXPECT_FLOAT_EQ(p.lane(0).target, 0.125f);  // no offset: stays at the base
    EXPECT_FLOAT_EQ(p.lane(1).target, 0.75f * 0.75f * 0.75f);
    EXPECT_FLOAT_EQ(p.lane(2).target, -0.125f);  // below the minimum
    EXPECT_FLOAT_EQ(p.lane(3).target, 1.0f);
    // A fresh note's lane jumps; the others ramp.
    EXPECT_FLOAT_EQ(p.lane(3).value, 1.0f);
    EXPECT_FLOAT_EQ(p.lane(1).value, 0.0f);
    EXPECT_FLOAT_EQ(p.laneValue(3), 1.0f);
    for (int i = 0; i < 2000; ++i)
        p.tick();
    EXPECT_NEAR(p.laneValue(1), 0.421875f, 1e-4f);
    EXPECT_FLOAT_EQ(p.offset(1), 0.0f);
    // The next block without modulation: lanes read lane 0 again.
    EXPECT_TRUE(p.beginBlock());
    EXPECT_FALSE(p.modulated());
    EXPECT_EQ(p.laneValue(2), p.laneValue(0));
}

TEST_F(SmoothedParamTest, TickingManyFramesMatchesFrameByFrame)
{
    // Five parameters (more than one group of four), some modulated per lane, some not, one
    // settled mid-ramp by a fresh note: the block version shows and leaves the same values.
    const bool fresh[4] = {false, true, false, false};
    auto prepare = [&](SmoothedParam (&params)[5]) {
        for (int k = 0; k < 5; ++k) {
            SmoothedParam& p = params[k];
            p = SmoothedParam(0.0f, 2.0f, k == 1, k % 2 == 0);
            p.setFromControl(0.1f * k);
            p.beginBlock();
            p.setFromControl(0.9f - 0.1f * k);
            p.beginBlock();
            if (k >= 2) {
                for (int lane = 0; lane < 4; ++lane)
                    p.addModulation(lane, 0.1f * lane - 0.15f);
                p.applyModulation(fresh);
            }
        }
    };
    SmoothedParam byFrame[5], byBlock[5];
    prepare(byFrame);
    prepare(byBlock);
    constexpr int kFrames = 200;  // past the ramp's end
    float values[5][kFrames][4];
    float (*out[5])[4] = {values[0], values[1], values[2], values[3], values[4]};
    SmoothedParam* params[5] = {&byBlock[0], &byBlock[1], &byBlock[2], &byBlock[3], &byBlock[4]};
    SmoothedParam::tickFrames(params, out, 5, kFrames);
    for (int f = 0; f < kFrames; ++f)
        for (int k = 0; k < 5; ++k) {
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_EQ(values[k][f][lane], byFrame[k].laneValue(lane)) << "param " << k << " frame " << f;
            byFrame[k].tick();
        }
    for (int k = 0; k < 5; ++k)
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(byBlock[k].laneValue(lane), byFrame[k].laneValue(lane));
    EXPECT_NE(values[3][100][0], values[3][100][3]);  // the modulated lanes went apart
}

TEST_F(SmoothedParamTest, CoefficientUsesTheRateAtConstruction)
{
    SmoothedParam before;
    updateAudioRates(96000.0, 1024.0 / 96000.0);
    SmoothedParam after;
    EXPECT_FLOAT_EQ(before.lane(0).coefficient, 1.0f - std::exp(-1000.0f / 44100.0f));
    EXPECT_FLOAT_EQ(after.lane(0).coefficient, 1.0f - std::exp(-1000.0f / 96000.0f));
    resetAudioRatesToDefaults();
}

}  // namespace
