// The module-panel pager and the horizontal tab bar, driven through the window.
#include "support/WidgetHarness.h"

#include "AppInterface.h"
#include "gfx/Layout.h"
#include "platform/SystemLog.h"
#include "ui/HTabGroup.h"
#include "ui/TabGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A pager of three panels at (10, 100), 300 x 400. The panels leave the two paging bands and a
// strip on the right free, so those touches reach the group itself.
struct Pager {
    explicit Pager(WidgetHarness& h, const std::string& name = "mod:left")
    {
        group = h.add<TabGroup>(ViewRect{10, 100, 300, 400}, name);
        up = h.picture("up", 60, 12);
        down = h.picture("down", 60, 12);
        for (int i = 0; i < 3; ++i) {
            pages[i] = h.add<View>(ViewRect{0, 40, 250, 320}, "page" + std::to_string(i), group);
            pages[i]->_extraImages[0] = up;
            pages[i]->_extraImages[1] = down;
            pages[i]->_extraImageOffsets[0] = Point{100, 4};
            pages[i]->_extraImageOffsets[1] = Point{100, 16};
        }
        pathEdit = h.add<View>(ViewRect{900, 700, 20, 20}, "pth:edit");
        pathEdit->storeValue(1.0f);
        h.frame();  // load: edge zone 32, so the bands are 38 high
    }
    Point top() const { return Point{100, 110}; }
    Point bottom() const { return Point{100, 490}; }
    Point middle() const { return Point{290, 300}; }

    TabGroup* group = nullptr;
    View* pages[3] = {};
    View* pathEdit = nullptr;
    Image* up = nullptr;
    Image* down = nullptr;
};

TEST(TabGroup, PagesTowardsLabelledNeighboursAndWrapsBothWays)
{
    WidgetHarness h;
    Pager p(h);
    ASSERT_EQ(p.group->band(), 38.0f);

    h.tap(p.top());  // from the first panel up: the last
    EXPECT_EQ(p.group->targetPage(), 2);
    for (int i = 0; i < TabGroup::kSlideFrames; ++i)
        h.frame();
    EXPECT_EQ(p.group->currentPage(), 2);
    EXPECT_FALSE(p.group->sliding());

    h.tap(p.bottom());  // from the last panel down: the first
    EXPECT_EQ(p.group->targetPage(), 0);
    for (int i = 0; i < TabGroup::kSlideFrames; ++i)
        h.frame();
    EXPECT_EQ(p.group->currentPage(), 0);
    EXPECT_EQ(p.pages[0]->alpha(), 1.0f);
    EXPECT_EQ(p.pages[2]->alpha(), 0.0f);

    // A panel without a lower label does not page down.
    p.pages[0]->_extraImages[1] = nullptr;
    h.tap(p.bottom());
    EXPECT_FALSE(p.group->sliding());

    // The labels are drawn: the upper one at its offset, the lower one measured from the bottom.
    p.pages[0]->_extraImages[1] = p.down;
    const WidgetFrame f = h.frame();
    ASSERT_EQ(f.picturesNamed("up").size(), 1u);
    EXPECT_EQ(f.picturesNamed("up")[0].y, 104.0f);
    ASSERT_EQ(f.picturesNamed("down").size(), 1u);
    EXPECT_EQ(f.picturesNamed("down")[0].y, 100.0f + 400.0f - 16.0f);
}

TEST(TabGroup, SlideTakesSeventeenFramesAndIgnoresTouchesMeanwhile)
{
    WidgetHarness h;
    Pager p(h);
    h.tap(p.bottom());
    ASSERT_EQ(p.group->targetPage(), 1);
    h.frame();
    EXPECT_EQ(p.pages[1]->_contentOffsetY, -420.0f);  // starts one panel away (sin 0 adds nothing)
    EXPECT_EQ(p.pages[1]->alpha(), 1.0f);

    h.tap(p.top());  // during the slide: nothing
    EXPECT_EQ(p.group->targetPage(), 1);

    for (int i = 1; i < TabGroup::kSlideFrames - 1; ++i)
        h.frame();
    ASSERT_TRUE(p.group->sliding());
    float travelled = 0;
    for (int k = 0; k < 16; ++k)
        travelled += std::sin(float(k) * 3.14159265f / 16) * 40;
    EXPECT_NEAR(p.pages[1]->_contentOffsetY, -420.0f + travelled, 1e-3f);
    EXPECT_NEAR(p.pages[0]->_contentOffsetY, travelled, 1e-3f);

    h.frame();  // the seventeenth
    EXPECT_FALSE(p.group->sliding());
    EXPECT_EQ(p.group->currentPage(), 1);
    EXPECT_EQ(p.pages[0]->_contentOffsetY, 0.0f);
    EXPECT_EQ(p.pages[1]->_contentOffsetY, 0.0f);
    EXPECT_EQ(p.pages[0]->alpha(), 0.0f);
}

TEST(TabGroup, MiddleTouchesOnlyEndPathEditingOnTheLeftPanel)
{
    static int edits = 0;
    struct Case {
        const char* group;
        float pathEditAfter;
        int callbacks;
    };
    for (const Case& c : {Case{"mod:left", 0.0f, 1}, Case{"mod:right", 1.0f, 0}}) {
        SCOPED_TRACE(c.group);
        WidgetHarness h;
        Pager p(h, c.group);
        edits = 0;
        p.pathEdit->_callback = [](View*, const std::string&) { ++edits; };
        h.tap(p.middle());
        EXPECT_EQ(h.touched(), nullptr);
        EXPECT_FALSE(p.group->sliding());
        EXPECT_EQ(p.pathEdit->value(), c.pathEditAfter);
        EXPECT_EQ(edits, c.callbacks);
    }
}

struct TabBar {
    explicit TabBar(WidgetHarness& h)
    {
        if (!Layout::instance())
            Layout::init(1);
        HTabGroup::saveConfiguration = [] { ++saves; };
        HTabGroup::logTabView = [](const std::string& name) { logged.push_back(name); };
        saves = 0;
        logged.clear();
        bar = h.add<HTabGroup>(ViewRect{0, 0, 1024, 768}, "tabs");
        for (int i = 0; i < HTabGroup::kTabs; ++i)
            pages[i] = h.add<View>(ViewRect{0, 40, 1024, 700}, HTabGroup::kTabNames[i], bar);
        h.frame();
        for (int i = 0; i < HTabGroup::kTabs; ++i)
            h.nameImage(bar->barPicture(i), std::string("bar") + char('0' + i));
    }
    ~TabBar()
    {
        HTabGroup::saveConfiguration = appSaveConfigurationUnlessKept;
        HTabGroup::logTabView = shellLogTabView;
    }
    // The middle of slot k on the bar.
    static Point slot(int k) { return Point{(float(k) + 0.5f) * (1024.0f + 20.0f) / 7.0f, 10}; }

    HTabGroup* bar = nullptr;
    View* pages[HTabGroup::kTabs] = {};
    static inline int saves = 0;
    static inline std::vector<std::string> logged;
};

TEST(HTabGroup, SlotsSplitTheBarInSevenAndTheLastIsInert)
{
    WidgetHarness h;
    TabBar t(h);
    struct Case {
        float x;
        int slot;
    };
    const float slotWidth = (1024.0f + 20.0f) / 7.0f;
    for (const Case c : {Case{0, 0}, Case{slotWidth - 0.5f, 0}, Case{slotWidth + 0.5f, 1}, Case{5.5f * slotWidth, 5},
                         Case{6.2f * slotWidth, 6}, Case{5000, 6}, Case{-50, 0}})
        EXPECT_EQ(t.bar->slotAt(c.x), c.slot) << c.x;

    h.tap(TabBar::slot(4));
    EXPECT_EQ(t.bar->currentTab(), 4);
    h.tap(Point{1020, 10});  // slot 6: nothing changes
    EXPECT_EQ(t.bar->currentTab(), 4);
    EXPECT_EQ(TabBar::saves, 2);
}

TEST(HTabGroup, HeldTabLightsFirstAndTheReleasePointChooses)
{
    WidgetHarness h;
    TabBar t(h);
    EXPECT_EQ(TabBar::logged, std::vector<std::string>{"xypad"});
    t.bar->load();  // a second layout pass loads nothing again
    EXPECT_EQ(TabBar::logged.size(), 1u);

    h.begin(TabBar::slot(2));
    WidgetFrame f = h.frame();
    EXPECT_EQ(f.picturesNamed("bar2").size(), 1u);  // lit before the release
    EXPECT_EQ(t.bar->currentTab(), 0);
    EXPECT_EQ(t.pages[0]->alpha(), 1.0f);
    EXPECT_EQ(TabBar::logged.back(), "envmod");

    h.move(TabBar::slot(3));  // slide along the bar and release on another tab
    h.end(TabBar::slot(3));
    EXPECT_EQ(t.bar->currentTab(), 3);
    EXPECT_EQ(t.bar->pressedTab(), -1);
    f = h.frame();
    EXPECT_EQ(f.picturesNamed("bar3").size(), 1u);
    EXPECT_EQ(t.pages[3]->alpha(), 1.0f);
    EXPECT_EQ(t.pages[0]->alpha(), 0.0f);
    EXPECT_EQ(TabBar::saves, 1);
}

TEST(HTabGroup, ReleaseBelowTheBarKeepsTheTabButSavesAndClosesThePopup)
{
    WidgetHarness h;
    TabBar t(h);
    View* popup = h.add<View>(ViewRect{300, 300, 100, 100}, "popup");
    h.tap(TabBar::slot(1));
    h.window().togglePopup(popup);
    ASSERT_EQ(h.window().modalPopup(), popup);
    h.begin(TabBar::slot(5));
    EXPECT_EQ(h.window().modalPopup(), nullptr);  // a touch outside the popup closes it anyway
    h.window().togglePopup(popup);
    h.end(Point{200, 600});
    EXPECT_EQ(t.bar->currentTab(), 1);
    EXPECT_EQ(TabBar::saves, 2);
    EXPECT_EQ(h.window().modalPopup(), nullptr);
}

TEST(ShellLogTabView, WritesALineOnlyWhenTheNameChanges)
{
    std::vector<std::string> lines;
    setSystemLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // (The first name differs from whatever an earlier test logged last.)
    for (const char* name : {"log-test", "setup", "setup", "setup", "4track", "setup"})
        shellLogTabView(name);
    setSystemLogSink(nullptr);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find("setup"), std::string::npos);
    EXPECT_NE(lines[2].find("4track"), std::string::npos);
}

} // namespace
