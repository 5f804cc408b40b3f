// After a headless start the keyboard widgets load their pictures from the bundle on both
// screens (loose pictures on the small screen, atlas sub-images on the large one), and the scale
// table exists for the pages.
#include "HeadlessRig.h"
#include "gfx/Image.h"
#include "screens/ScaleTable.h"
#include "ui/MinMaxSlider.h"
#include "ui/ScaleEditor.h"
#include "ui/ScaleSlider.h"
#include "ui/Switch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Screen {
  int widthPoints;
  int scale;
  float switchAlpha;
};

class KeyboardPicturesLaunch : public ::testing::TestWithParam<Screen> {};

TEST_P(KeyboardPicturesLaunch, TheKeyboardWidgetsLoadTheirPictures) {
  const Screen screen = GetParam();
  HeadlessRig rig;
  ProgramOptions options;
  options.widthPoints = screen.widthPoints;
  options.scale = screen.scale;
  LAUNCH_OR_SKIP(rig, options);

  ASSERT_NE(mainScaleTable, nullptr);
  EXPECT_EQ(mainScaleTable->scales.size(), 22u);

  auto keyboard = std::make_unique<ScaleSlider>(ViewRect{0, 0, 895, 190});
  keyboard->load();
  ASSERT_NE(keyboard->_whiteKey, nullptr);
  ASSERT_NE(keyboard->_whiteGlow, nullptr);
  EXPECT_GT(keyboard->_whiteKeyWidth, 0.0f);
  EXPECT_FLOAT_EQ(keyboard->_whiteKeyWidth, float(keyboard->_whiteKey->width()));
  EXPECT_FLOAT_EQ(keyboard->_minKeyWidth, 0.65f * keyboard->_whiteKeyWidth);

  auto range = std::make_unique<MinMaxSlider>(ViewRect{0, 0, 583, 31});
  range->load();
  ASSERT_NE(range->_handle, nullptr);
  ASSERT_NE(range->_fill, nullptr);
  EXPECT_GT(range->_handle->width(), 0);

  auto editor = std::make_unique<ScaleEditor>(ViewRect{0, 0, 600, 200});
  editor->load();
  ASSERT_NE(editor->noteSwitch(11), nullptr);
  EXPECT_EQ(editor->noteSwitch(11)->_frame.w, float(editor->_onPicture->width()));
  EXPECT_FLOAT_EQ(editor->noteSwitch(11)->alpha(), screen.switchAlpha);
}

INSTANTIATE_TEST_SUITE_P(BothScreens, KeyboardPicturesLaunch,
                         ::testing::Values(Screen{1024, 1, 1.0f}, Screen{1366, 2, 0.5f}));

}  // namespace
