// The engine bound in a running app: MIDI pitch bend with a bend range received by RPN moves a
// held note, a hold change reaches the host's hold trigger, and a MIDI program change reaches
// the main thread once.
#include "HeadlessRig.h"
#include "patches/PresetBrowser.h"
#include "ui/Table.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {


// The left channel of a 16-bit stereo WAV file written by the headless run (44-byte header).
std::vector<float> leftChannel(const std::string& wav) {
  std::vector<float> left;
  for (size_t i = 44; i + 3 < wav.size(); i += 4)
    left.push_back(float(int16_t(uint8_t(wav[i]) | (uint8_t(wav[i + 1]) << 8))) / 32768.0f);
  return left;
}

// The fundamental of samples [start, start + length) by normalised autocorrelation: the first
// lag, between 80 Hz and 2 kHz, whose correlation comes within 90 % of the best, refined by a
// parabola through its neighbours. Robust to the timbre's harmonics, which a spectrum peak is not.
double pitchHz(const std::vector<float>& x, size_t start, size_t length, double rate) {
  const int minLag = int(rate / 2000.0), maxLag = int(rate / 80.0);
  std::vector<double> r(size_t(maxLag + 2), 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double sum = 0, e0 = 0, e1 = 0;
    for (size_t i = start; i < start + length; ++i) {
      sum += double(x[i]) * x[i + size_t(lag)];
      e0 += double(x[i]) * x[i];
      e1 += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
    }
    r[size_t(lag)] = sum / std::sqrt(e0 * e1 + 1e-30);
  }
  double best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, r[size_t(lag)]);
  for (int lag = minLag; lag <= maxLag; ++lag) {
    if (r[size_t(lag)] < 0.9 * best || r[size_t(lag)] < r[size_t(lag + 1)]) continue;
    const double a = r[size_t(lag - 1)], b = r[size_t(lag)], c = r[size_t(lag + 1)];
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return rate / (lag + shift);
  }
  return 0;
}

}  // namespace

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
