// Voice packing: every pack width renders the same samples as voices rendered one at a time.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace enginetest;

TEST(VoicePackWidth, EveryWidthMatchesSingleVoices)
{
    resetAudioRatesToDefaults();
    const auto table = makeSineTable();
    Synth synth;
    for (int width : {1, 2, 4}) {
        if (width > Voice::widestPackWidth())
            continue;  // this machine has no vectors that wide
        PackWidthScope scope(width);
        ASSERT_EQ(Voice::packWidth(), width);
        for (int count = 1; count <= 4; ++count) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", voices " << count);
            Voice together[4];
            Voice alone[4];
            VoiceControls controls[4];
            for (int i = 0; i < count; ++i) {
                for (Voice* v : {&together[i], &alone[i]}) {
                    v->start(note(i + 1, 40 + 9 * i), synth);
                    v->detuneOffsetHz = 0.1f * i;
                    VoiceBlockSettings s;
                    s.amp = {0.0f, 0.0f, 0.0f, 0.0f};
                    s.filter = {0.2f, 0.3f, 0.5f, 0.2f};
                    s.timbreTable = i == 2 ? nullptr : table.data();  // one voice without a table
                    s.unisonLanes = 4;
                    s.unisonDetune = 0.1f * i;
                    s.filterMode = i % 3;
                    v->prepareBlock(s);
                    v->slotIncrement = 0.37f;
                    v->frameIncrement = 0.91f;
                }
                controls[i].cutoff = 0.3f + 0.15f * i;
                controls[i].resonance = 0.25f * i;
                controls[i].filterAmount = 0.5f;
                controls[i].drive = 1.0f + i;
                controls[i].pitchRatio = 1.0f;
                controls[i].volume = 1.0f;
            }
            Voice* pack[4] = {&together[0], &together[1], &together[2], &together[3]};
            for (int frame = 0; frame < 400; ++frame) {
                Voice::renderFrame(pack, controls, count);
                for (int i = 0; i < count; ++i) {
                    alone[i].renderSample(controls[i]);
                    ASSERT_EQ(together[i].lastLeft, alone[i].lastLeft) << "voice " << i << " frame " << frame;
                    ASSERT_EQ(together[i].lastRight, alone[i].lastRight);
                }
            }
            EXPECT_NE(together[0].lastLeft, 0.0f);  // the comparison saw sound
        }
    }
}

TEST(VoicePackWidth, OutOfRangeWidthsAreHeldToSupportedOnes)
{
    PackWidthScope scope(1);
    const int cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {9, 4}};
    for (const auto& c : cases) {
        Voice::setPackWidth(c[0]);
        EXPECT_EQ(Voice::packWidth(), std::min(c[1], Voice::widestPackWidth())) << c[0];
    }
}

}  // namespace
