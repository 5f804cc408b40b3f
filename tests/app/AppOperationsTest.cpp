// The application object's small operations, on a launched headless app: the battery icon,
// orbit rate, scale lock, voice trails under a modal popup, and the interface's setters.
#include "App.h"
#include "HeadlessRig.h"
#include "dsp/Synth.h"
#include "gfx/Layout.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/XYPad.h"

#include <gtest/gtest.h>

namespace {

int gCallbackCalls = 0;
void countCall(View*, const std::string&) { ++gCallbackCalls; }

// The pages' widget of that name (its callback replaced by the counter), else a plain view.
View* addNamedView(const std::string& name, float value) {
  View* v = mainWindow->findView(name);
  if (!v) {
    v = new View(ViewRect{0, 0, 10, 10});
    v->_name = name;
    mainWindow->addChild(v);
  }
  v->storeValue(value);
  v->_callback = &countCall;
  return v;
}

}  // namespace

TEST(AppOperations, BatteryIconPicksItsPictureAndClimbsTowardsTheLevel) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  struct Case {
    float shown;
    int slot;  // picture slot + 1 is the picture's number
  };
  for (Case c : {Case{1.0f, 22}, Case{0.0f, 0}, Case{0.5f, 11}, Case{-1.0f, 0}}) {
    mainApp->shownBatteryLevel = c.shown;
    mainApp->drawBattery();
    EXPECT_NE(mainApp->batteryImages[c.slot], nullptr) << c.shown;
  }
  appSetBatteryLevel(1.0f);
  mainApp->shownBatteryLevel = 0.0f;
  mainApp->drawBattery();
  EXPECT_FLOAT_EQ(mainApp->shownBatteryLevel, 0.05f);
  mainApp->drawBattery();
  EXPECT_FLOAT_EQ(mainApp->shownBatteryLevel, 0.05f + 0.95f * 0.05f);
}

TEST(AppOperations, OrbitRateStepsByATenthWithinRange) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  View* rate = addNamedView("lfo:rate", 0.95f);
  gCallbackCalls = 0;
  appOrbitFaster();
  EXPECT_FLOAT_EQ(rate->value(), 1.0f);
  EXPECT_EQ(gCallbackCalls, 1);  // through setValue, so the widget's callback runs
  rate->storeValue(0.05f);
  appOrbitSlower();
  EXPECT_FLOAT_EQ(rate->value(), 0.0f);
  rate->storeValue(0.5f);
  appOrbitSlower();
  EXPECT_NEAR(rate->value(), 0.4f, 1e-6);
}

TEST(AppOperations, ScaleLockSetsTheSwitchOnlyWhenItDiffersButAlwaysReports) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  View* lock = addNamedView("scl:lock", 1.0f);
  gCallbackCalls = 0;
  triggerStateCells[kTriggerScaleLock].pending.store(false);
  appSetScaleLock(true);
  EXPECT_EQ(gCallbackCalls, 0);
  EXPECT_TRUE(mainSynth->scaleLock.load());
  EXPECT_TRUE(triggerStateCells[kTriggerScaleLock].pending.load());
  appSetScaleLock(false);
  EXPECT_EQ(gCallbackCalls, 1);
  EXPECT_FLOAT_EQ(lock->value(), 0.0f);
  EXPECT_FALSE(mainSynth->scaleLock.load());
}

TEST(AppOperations, ModalPopupSuppressesAndClearsVoiceTrails) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  View* popup = addNamedView("popup", 0);
  ASSERT_TRUE(mainWindow->togglePopup(popup));
  xyPadDrawn = true;
  mainApp->drawVoiceTrails();
  EXPECT_FALSE(xyPadDrawn);
  mainWindow->togglePopup(popup);
  xyPadDrawn = true;
  mainApp->drawVoiceTrails();
  EXPECT_FALSE(xyPadDrawn);  // consumed by the additive pass
}

TEST(AppOperations, InterfaceSettersAndVersion) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  EXPECT_EQ(Layout::instance()->deviceClass(), 1);  // 1024 x 768 points
  appSetAcceleration(0.5f, -1.0f, 0.25f);
  EXPECT_FLOAT_EQ(mainSynth->accelTargetX.load(), 0.5f);
  EXPECT_FLOAT_EQ(mainSynth->accelTargetY.load(), -1.0f);
  EXPECT_FLOAT_EQ(mainSynth->accelTargetZ.load(), 0.25f);
  appSetBackgroundAudio(true);
  EXPECT_TRUE(appBackgroundAudio());
  appSetBackgroundAudio(false);
  EXPECT_EQ(shellVersionText(), std::string("Version: ") + TESSARO_VERSION);
  EXPECT_EQ(appCheckAudioCopyRate(), 1);  // 44100 Hz
  // A key with no focused view is posted without a target and ignored by the window.
  appKeyPressed('a');
  EXPECT_EQ(mainWindow->queuedCommands(), 1u);
  rig.runner->runFrames(1);
  EXPECT_EQ(mainWindow->queuedCommands(), 0u);
}
