// Touches from a headless script reach the views as a finger would: a finger that begins again
// without an end lets go of its first view, and resigning ends every touch still down.
#include "HeadlessRig.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct CountingView : View {
  using View::View;
  void onTouchBegin(int, double, Point, const TouchInfo& info, unsigned taps) override {
    ++begins;
    lastTaps = taps;
    lastInfo = info;
  }
  void onTouchEnd(int, double, Point, const TouchInfo&) override { ++ends; }
  int begins = 0;
  int ends = 0;
  unsigned lastTaps = 0;
  TouchInfo lastInfo;
};

// Two views on the running app's window, taken off again at the end of the test. The pages
// are hidden meanwhile: an earlier sibling is asked first and would take the touches.
struct TwoViews {
  TwoViews() {
    for (View* page : mainWindow->_children) {
      hidden.push_back({page, page->alpha()});
      page->setAlpha(0.0f);
    }
    left._name = "test:left";
    right._name = "test:right";
    mainWindow->addChild(&left);
    mainWindow->addChild(&right);
    // Earlier siblings are offered a touch first: the two go ahead of the pages.
    auto& children = mainWindow->_children;
    std::rotate(children.begin(), children.end() - 2, children.end());
  }
  ~TwoViews() {
    left.removeFromParent();
    right.removeFromParent();
    for (const auto& [page, alpha] : hidden) page->setAlpha(alpha);
  }
  std::vector<std::pair<View*, float>> hidden;
  CountingView left{ViewRect{0, 0, 200, 200}};
  CountingView right{ViewRect{300, 0, 200, 200}};
};


}  // namespace

TEST(HeadlessTouch, ASecondBeginOnTheSameFingerStillLetsAnotherViewBeTouched) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  TwoViews views;
  std::string error;
  ASSERT_TRUE(runScriptText(*rig.runner,
                        "touch begin 0 50 50\n"
                        "frames 1\n"
                        "touch begin 0 60 60\n"
                        "frames 1\n"
                        "touch end 0 60 60\n"
                        "frames 30\n"
                        "touch begin 0 350 50\n"
                        "touch end 0 350 50\n"
                        "frames 1\n",
                        error))
      << error;
  EXPECT_EQ(views.left.begins, 2);
  EXPECT_EQ(views.left.ends, 2);
  EXPECT_FALSE(views.left._touched);
  EXPECT_EQ(views.right.begins, 1);
  EXPECT_EQ(views.right.ends, 1);
  EXPECT_EQ(mainWindow->activeTouches(), 0);
}

TEST(HeadlessTouch, ScriptTapsCountOnTheRunsClockAndPensGoThroughTheFormulas) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  TwoViews views;
  std::string error;
  // Two taps 10 frames (1/6 s) apart count as a double tap; 30 frames (1/2 s) later, a single.
  ASSERT_TRUE(runScriptText(*rig.runner,
                        "touch begin 1 50 50\ntouch end 1 50 50\nframes 10\n"
                        "touch begin 1 55 50 0.33 1.05\nframes 1\n",
                        error))
      << error;
  EXPECT_EQ(views.left.lastTaps, 2u);
  EXPECT_NEAR(views.left.lastInfo.pressure, 0.5f, 1e-5);
  EXPECT_NEAR(views.left.lastInfo.inclination, 0.5f, 1e-5);
  EXPECT_TRUE(views.left.lastInfo.stylus);
  ASSERT_TRUE(runScriptText(*rig.runner, "touch end 1 55 50\nframes 30\ntouch begin 1 55 50\nframes 1\n", error))
      << error;
  EXPECT_EQ(views.left.lastTaps, 1u);
  EXPECT_EQ(views.left.lastInfo.pressure, 0.0f);
}

TEST(HeadlessTouch, ResignEndsEveryTouchStillDown) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  TwoViews views;
  std::string error;
  ASSERT_TRUE(runScriptText(*rig.runner, "touch begin 0 50 50\ntouch begin 1 350 50\nframes 1\nresign\n", error))
      << error;
  EXPECT_EQ(mainWindow->queuedCommands(), 2u);
  ASSERT_TRUE(runScriptText(*rig.runner, "activate\nframes 1\n", error)) << error;
  EXPECT_EQ(views.left.ends, 1);
  EXPECT_EQ(views.right.ends, 1);
  EXPECT_EQ(mainWindow->activeTouches(), 0);
}
