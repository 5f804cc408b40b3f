// The GL view's touch layer: slots, tap counting, pen readings, and touches ended for the
// platform when they would otherwise be lost.
#include "AppInterface.h"
#include "shell/GlView.h"
#include "platform/PenInput.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct NullSurface : GlSurface {
  bool makeCurrent() override { return true; }
  void bindFramebuffer() override {}
  void present() override {}
  void finish() override {}
  int pointWidth() const override { return 1024; }
  int pointHeight() const override { return 768; }
  int pixelWidth() const override { return 1024; }
  int pixelHeight() const override { return 768; }
  float scale() const override { return 1.0f; }
  bool readPixels(std::vector<uint8_t>&) override { return false; }
};

struct Seen {
  std::string view;
  std::string kind;
  Point local;
  unsigned taps = 0;
  TouchInfo info;
};

struct LoggingView : View {
  LoggingView(ViewRect frame, std::vector<Seen>& log) : View(frame), _log(log) {}
  void onTouchBegin(int, double, Point p, const TouchInfo& i, unsigned taps) override {
    _log.push_back({_name, "begin", p, taps, i});
  }
  void onTouchMove(int, double, Point p, const TouchInfo& i) override { _log.push_back({_name, "move", p, 0, i}); }
  void onTouchEnd(int, double, Point p, const TouchInfo& i) override { _log.push_back({_name, "end", p, 0, i}); }
  std::vector<Seen>& _log;
};

// A window of its own as the app's main window, two views side by side, and a clock the test
// sets; the view's touch entries reach the window's queue as in the app.
class GlViewTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedWindow = mainWindow;
    mainWindow = &window;
    for (const char* name : {"left", "right"}) {
      const float x = std::string(name) == "left" ? 0.0f : 512.0f;
      views.push_back(std::make_unique<LoggingView>(ViewRect{x, 0, 512, 768}, log));
      views.back()->_name = name;
      views.back()->_multiTouch = true;
      window.addChild(views.back().get());
    }
  }
  void TearDown() override { mainWindow = _savedWindow; }
  void frame() { window.runCommands(); }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const Seen& s : log) out.push_back(s.view + " " + s.kind);
    return out;
  }

  double now = 0.0;
  NullSurface surface;
  GlView view{surface, [this] { return now; }};
  Window window{1024, 768};
  std::vector<Seen> log;
  std::vector<std::unique_ptr<LoggingView>> views;

 private:
  Window* _savedWindow = nullptr;
};

}  // namespace

TEST(PenInput, PressureAndInclinationFormulas) {
  struct Case {
    float force, maximumForce, expectPressure;
  };
  const Case pressures[] = {
      {0.66f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.33f, 1.0f, 0.5f}, {3.3f, 10.0f, 0.5f},
      {0.0f, 1.0f, 0.0f},  {-1.0f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.0f},
  };
  for (const Case& c : pressures)
    EXPECT_NEAR(stylusPressure(c.force, c.maximumForce), c.expectPressure, 1e-6) << c.force << "/" << c.maximumForce;
  struct Tilt {
    float altitude, expectInclination;
  };
  const Tilt tilts[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.8f, 1.0f}, {1.05f, 0.5f}, {1.3f, 0.0f}, {1.5f, 0.0f}};
  for (const Tilt& t : tilts) EXPECT_NEAR(stylusInclination(t.altitude), t.expectInclination, 1e-6) << t.altitude;

  // A finger reports 0 whatever its readings; a pen goes through the formulas.
  PenReading finger;
  finger.force = 1.0f;
  finger.altitude = 0.2f;
  EXPECT_EQ(touchPressure(finger), 0.0f);
  EXPECT_EQ(touchInclination(finger), 0.0f);
  PenReading pen = finger;
  pen.stylus = true;
  EXPECT_EQ(touchPressure(pen), 1.0f);
  EXPECT_EQ(touchInclination(pen), 1.0f);
}

TEST_F(GlViewTouch, PenReadingsReachTheViewAsPressureAndInclination) {
  PenReading pen;
  pen.stylus = true;
  pen.force = 0.33f;
  pen.altitude = 1.05f;
  view.touchBegan(1, 100, 100, pen);
  view.touchBegan(2, 600, 100);
  frame();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NEAR(log[0].info.pressure, 0.5f, 1e-6);
  EXPECT_NEAR(log[0].info.inclination, 0.5f, 1e-6);
  EXPECT_TRUE(log[0].info.stylus);
  EXPECT_EQ(log[1].info.pressure, 0.0f);
  EXPECT_EQ(log[1].info.inclination, 0.0f);
  EXPECT_FALSE(log[1].info.stylus);
}

TEST_F(GlViewTouch, TapsCountWhenCloseInTimeAndPlace) {
  // Each row: a touch that begins `gap` seconds after the previous one ended, `dx` points from
  // where it ended, with a count passed by its source (0: the view counts).
  struct Row {
    double gap;
    float dx;
    int passed;
    unsigned expect;
  };
  const Row rows[] = {
      {0.0, 0, 0, 1},      // the first touch
      {0.2, 10, 0, 2},     // close: a double tap
      {0.35, 0, 0, 3},     // still close: a triple tap
      {0.36, 0, 0, 1},     // too late
      {0.1, 41, 0, 1},     // too far
      {0.1, 0, 0, 2},
      {0.1, 0, 5, 5},      // the mouse keeps its own click count...
      {0.1, 0, 0, 6},      // ...and the next touch counts on from it
  };
  float x = 100;
  for (const Row& r : rows) {
    now += r.gap;
    x += r.dx;
    view.touchBegan(9, x, 100, {}, r.passed);
    now += 0.05;
    view.touchEnded(9, x, 100);
  }
  frame();
  std::vector<unsigned> taps;
  for (const Seen& s : log)
    if (s.kind == "begin") taps.push_back(s.taps);
  std::vector<unsigned> expected;
  for (const Row& r : rows) expected.push_back(r.expect);
  EXPECT_EQ(taps, expected);
}

TEST_F(GlViewTouch, ResigningWithTwoFingersDownPostsTwoEndsAtTheirLastPoints) {
  view.touchBegan(1, 100, 100);
  view.touchBegan(2, 600, 100);
  view.touchMoved(2, 650, 120);
  frame();
  log.clear();
  view.endAllTouches();
  EXPECT_EQ(window.queuedCommands(), 2u);
  frame();
  EXPECT_EQ(kinds(), (std::vector<std::string>{"left end", "right end"}));
  EXPECT_EQ(log[1].local.x, 138.0f);
  EXPECT_EQ(log[1].local.y, 120.0f);
  EXPECT_EQ(window.activeTouches(), 0);
  EXPECT_EQ(view.touchSlots().activeCount(), 0);
  // The platform's own ends of those touches arrive later and do nothing.
  view.touchEnded(1, 100, 100);
  EXPECT_EQ(window.queuedCommands(), 0u);
}

TEST_F(GlViewTouch, ABeginOnAFingerStillDownEndsItFirst) {
  view.touchBegan(4, 100, 100);
  view.touchMoved(4, 120, 110);
  view.touchBegan(4, 600, 100);
  frame();
  EXPECT_EQ(kinds(), (std::vector<std::string>{"left begin", "left move", "left end", "right begin"}));
  EXPECT_EQ(log[2].local.x, 120.0f);
  EXPECT_FALSE(views[0]->_touched);
  EXPECT_EQ(window.activeTouches(), 1);
  EXPECT_EQ(view.touchSlots().activeCount(), 1);
}
