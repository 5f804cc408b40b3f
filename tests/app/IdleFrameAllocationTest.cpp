// An idle frame allocates nothing: once a page has been shown for a few frames, the frames the
// running app draws while nobody touches it make no heap allocation on the main thread: no
// text split into lines, no event queue built to find it empty, nothing per label or meter.
#include "HeadlessRig.h"

#include "fourtrack/FourTrack.h"
#include "support/AllocationCounter.h"
#include "ui/HTabGroup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tabs of the tab bar, in order.
struct IdlePage {
    const char* name;
    int tab;
};
const IdlePage kIdlePages[] = {
    {"XyPad", 0}, {"Timbres", 1}, {"Modulation", 2}, {"Scale", 3}, {"FourTrack", 4}, {"Setup", 5},
};

// Frames shown before counting: the first frames of a page still load pictures and fill the
// draw lists' capacity.
constexpr int kWarmUpFrames = 10;
constexpr int kCountedFrames = 30;

class IdleFrameAllocation : public ::testing::TestWithParam<IdlePage> {};

} // namespace

TEST_P(IdleFrameAllocation, FramesOfAnUntouchedPageAllocateNothing)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    const IdlePage page = GetParam();
    if (bar->currentTab() != page.tab) {
        rig.tap(rigTabCentre(bar, page.tab));
        ASSERT_EQ(bar->currentTab(), page.tab);
    }
    if (page.tab == 4) {
        ASSERT_NE(mainFourTrack, nullptr);
        // The four-track page builds its pictures a few per frame after it is first shown.
        ASSERT_TRUE(rig.runFramesUntil([] { return mainFourTrack->pageBuilt; }, 600));
    }
    rig.runner->runFrames(kWarmUpFrames);
    long total = 0;
    for (int i = 0; i < kCountedFrames; ++i) total += allocationsDuring([&] { rig.runner->runFrames(1); });
    EXPECT_EQ(total, 0) << "heap allocations in " << kCountedFrames << " idle frames of the " << page.name
                        << " page";
}

INSTANTIATE_TEST_SUITE_P(Pages, IdleFrameAllocation, ::testing::ValuesIn(kIdlePages),
                         [](const ::testing::TestParamInfo<IdlePage>& info) { return std::string(info.param.name); });
