// Display-link pacing on a simulated clock.
#include "shell/FramePacer.h"

#include <gtest/gtest.h>

namespace {
// A simulated clock: the pacer reads time from t, and its sleep advances t and adds to slept, so
// pacing runs instantly and the time it slept can be checked.
struct SimClock {
  double t = 0;
  double slept = 0;
  FramePacer make() {
    return FramePacer([this] { return t; }, [this](double s) { t += s; slept += s; });
  }
};
}  // namespace

TEST(FramePacer, WithoutVsyncFramesAreSixtyPerSecond) {
  SimClock c;
  FramePacer p = c.make();
  c.t += 0.004;
  p.frameDone();
  // Timing starts after the first frame, so each of the sixty frames is expected to take a full
  // 1/60 s: 4 ms of work plus the pacer's sleep.
  const double first = c.t;
  for (int i = 0; i < 60; ++i) {
    c.t += 0.004;  // the frame's own work
    p.frameDone();
  }
  EXPECT_NEAR(c.t - first, 1.0, 1e-9);
}

TEST(FramePacer, VsyncThatWaitsIsTrusted) {
  SimClock c;
  FramePacer p = c.make();
  p.setVsync(true);
  for (int i = 0; i < 100; ++i) {
    c.t += 1.0 / 60;  // the swap waited for the display
    p.frameDone();
  }
  EXPECT_TRUE(p.vsync());
  EXPECT_EQ(c.slept, 0.0);
}

TEST(FramePacer, VsyncThatDoesNotWaitFallsBackToPacing) {
  SimClock c;
  FramePacer p = c.make();
  p.setVsync(true);
  // Frames 1 ms apart show a swap that never waited.
  for (int i = 0; i < 40; ++i) {
    c.t += 0.001;
    p.frameDone();
  }
  EXPECT_FALSE(p.vsync());
  EXPECT_GT(c.slept, 0.0);
}

TEST(FramePacer, AStallDoesNotCauseACatchUpBurst) {
  SimClock c;
  FramePacer p = c.make();
  p.frameDone();
  c.t += 2.0;  // the process was stopped
  const double before = c.slept;
  p.frameDone();
  // After a 2 s stop, the next frame sleeps only one period.
  EXPECT_NEAR(c.slept - before, p.period(), 1e-9);
}
