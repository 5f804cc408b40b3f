// The engine bound in a running app: MIDI pitch bend with a bend range received by RPN moves a
// held note, a hold change reaches the host's hold trigger, and a MIDI program change reaches
// the main thread once.
#include "HeadlessRig.h"
#include "support/Pitch.h"
#include "patches/PresetBrowser.h"
#include "ui/Table.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

TEST(EngineBindingRun, PitchBendWithAnRpnRangeMovesAHeldNoteTwoSemitones) {
  HeadlessRig rig;
  ProgramOptions options;
  options.wavPath = rig.dir.file("bend.wav");
  LAUNCH_OR_SKIP(rig, options);
  std::string error;
  // A held A4; after 40 frames the bend range becomes 2 semitones by RPN and the bend goes to
  // the top (+8191); 50 more frames.
  ASSERT_TRUE(runScriptText(*rig.runner,
                        "midi 90 45 7f\nframes 40\n"
                        "midi b0 65 00\nmidi b0 64 00\nmidi b0 06 02\nmidi e0 7f 7f\nframes 50\n",
                        error))
      << error;
  const double rate = rig.runner->device().grantedSampleRate();
  ASSERT_TRUE(rig.runner->finish(error)) << error;
  const std::vector<float> left = leftChannel(rig.dir.read("bend.wav"));
  const size_t window = size_t(rate / 6);  // 10 frames of the run
  ASSERT_GT(left.size(), size_t(rate * 85 / 60));
  const double before = pitchHz(left, size_t(rate * 25 / 60), window, rate);
  const double after = pitchHz(left, size_t(rate * 65 / 60), window, rate);
  ASSERT_GT(before, 0);
  EXPECT_NEAR(after / before, std::pow(2.0, 2.0 / 12.0), 0.005) << before << " Hz -> " << after << " Hz";
}

TEST(EngineBindingRun, HoldReachesTheHostTriggerAndProgramChangeIsTakenOnce) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  r.runFrames(1);
  triggerStateCells[kTriggerHold].pending.store(false);
  appSetHold(true);
  EXPECT_TRUE(triggerStateCells[kTriggerHold].pending.load());
  EXPECT_TRUE(triggerStateCells[kTriggerHold].value.load());
  r.runFrames(1);
  EXPECT_FALSE(triggerStateCells[kTriggerHold].pending.load());  // pushed by the frame
  appSetHold(false);
  EXPECT_TRUE(triggerStateCells[kTriggerHold].pending.load());
  EXPECT_FALSE(triggerStateCells[kTriggerHold].value.load());

  // A program change selects that row of the preset list on the main thread's next frame; one
  // beyond the list changes nothing.
  auto* cats = dynamic_cast<Table*>(mainWindow->findView("pad:cats"));
  auto* list = dynamic_cast<Table*>(mainWindow->findView("pad:presets"));
  ASSERT_NE(cats, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_GE(cats->selectByText("basses"), 0);
  refreshPresetLists();
  ASSERT_GE(list->itemCount(), 2);
  std::string error;
  ASSERT_TRUE(runScriptText(r, "midi c0 01\nframes 3\n", error)) << error;
  EXPECT_EQ(int(list->value()), 1);
  EXPECT_EQ(shownPresetName(), list->_items[1]);
  ASSERT_TRUE(runScriptText(r, "midi c3 7f\nframes 3\n", error)) << error;
  EXPECT_EQ(int(list->value()), 1);
  EXPECT_EQ(shownPresetName(), list->_items[1]);
}
