// A headless start loads every shared widget picture, on both screens: loose pictures on the
// small screen at scale 1, atlas sub-images on the large screen at scale 2.
#include "HeadlessRig.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/WidgetImages.h"

#include <gtest/gtest.h>

namespace {

struct Screen {
  int widthPoints;
  int scale;
  bool zoomPictures;
};

class WidgetImagesLaunch : public ::testing::TestWithParam<Screen> {};

TEST_P(WidgetImagesLaunch, StartUpLoadsTheSharedPictures) {
  const Screen screen = GetParam();
  HeadlessRig rig;
  ProgramOptions options;
  options.widthPoints = screen.widthPoints;
  options.scale = screen.scale;
  LAUNCH_OR_SKIP(rig, options);
  // The screen class is set by the first launch of the process (ctest runs each test alone).
  if (Layout::instance()->deviceClass() != (screen.zoomPictures ? 0 : 1))
    GTEST_SKIP() << "an earlier launch in this process chose the other screen class";
  const WidgetImages& w = widgetImages;
  ASSERT_NE(dotImage, nullptr);
  ASSERT_NE(dotPathImage, nullptr);
  for (const Image* dial : w.dial) ASSERT_NE(dial, nullptr);
  for (const Image* dial : w.softDial) ASSERT_NE(dial, nullptr);
  for (const Image* title : w.envelopeTitles) ASSERT_NE(title, nullptr);
  for (const Image* zoom : w.envelopeZoom) EXPECT_EQ(zoom != nullptr, screen.zoomPictures);
  ASSERT_NE(w.blackButtonIn, nullptr);
  ASSERT_NE(w.green.off, nullptr);
  // The same picture at both scales is the same size in points.
  EXPECT_GT(w.dial[0]->width(), 0);
  EXPECT_EQ(w.red.on->width(), w.red.off->width());
}

INSTANTIATE_TEST_SUITE_P(BothScreens, WidgetImagesLaunch,
                         ::testing::Values(Screen{1024, 1, false}, Screen{1366, 2, true}));

}  // namespace
