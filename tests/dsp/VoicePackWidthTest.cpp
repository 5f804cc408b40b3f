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
        SCOPED_TRACE(testing::Message() << "width " << width);
        expectVoicesTogetherMatchAlone(synth, table.data(), true, 400);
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
