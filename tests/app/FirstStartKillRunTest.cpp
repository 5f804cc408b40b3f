// The tessaro program's first start killed by this test while it copies the factory presets and
// timbres (the program stops itself at the chosen file through the test-only
// TESSARO_TEST_STOP_AT, and the test kills it there). The next start has every factory preset
// and timbre, and a C-E-G chord sounds as it does from a fresh documents folder.
#include "BundleCheck.h"
#include "ChordScript.h"
#include "HeadlessProgram.h"
#include "support/ChildProcess.h"
#include "support/SideBySide.h"
#include "support/SignalLevel.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "support/WavSamples.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

const std::string kChordThenQuit = std::string(kChordScript) + "quit\n";

// The chord played in a start on `dir`'s folders: the RMS of its sound (16-bit samples after the
// 44-byte header), or -1 when the run failed (`output` says why).
double chordLevel(const TempDir& dir, std::string& output) {
  dir.write("chord.txt", kChordThenQuit);
  if (runChild(headlessProgram(dir, {"--seed", "1", "--script", dir.file("chord.txt"), "--wav", dir.file("chord.wav")}),
               output, std::chrono::seconds(120)) != 0)
    return -1.0;
  return rmsOf(wavSamples16(dir.read("chord.wav")));
}

}  // namespace

TEST(FirstStartKillRun, KilledInTheFactoryCopyTheNextStartHasEverythingAndPlaysAsFresh) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  const std::string bundle = std::string(TESSARO_BUNDLE_DIR) + "/assets/";
  const auto presets = fileSnapshot(bundle + "presets");
  const auto timbres = fileSnapshot(bundle + "samples");
  ASSERT_FALSE(presets.empty());
  ASSERT_FALSE(timbres.empty());

  // The files are copied presets first, then timbres: the first file, in the presets, the last
  // preset (before its folder is put in place), in the timbres, and the last timbre.
  const size_t last = presets.size() + timbres.size();
  const std::vector<size_t> files = {1, 20, presets.size(), presets.size() + 13, last};
  // A start on a fresh folder, and each killed first start and the start after it: side by side,
  // for they share nothing. Run 0 is the fresh one; run i the kill at files[i - 1].
  const size_t runs = files.size() + 1;
  std::vector<double> levels(runs, -1.0);
  std::vector<std::string> outputs(runs);
  sideBySide(runs, [&](size_t run) {
    TempDir dir;
    if (run == 0) {
      levels[0] = chordLevel(dir, outputs[0]);
      return;
    }
    const size_t file = files[run - 1];
    SCOPED_TRACE("killed at factory file " + std::to_string(file));
    ChildSpec first = headlessProgram(dir, {"--frames", "2"});
    first.setEnv = {{"TESSARO_TEST_STOP_AT", "factory-copy:" + std::to_string(file)}};
    ChildProcess child;
    ASSERT_TRUE(child.start(first)) << child.why();
    ASSERT_TRUE(child.waitStopped(std::chrono::seconds(120))) << "the first start never copied file " << file;
    kill(child.pid(), SIGKILL);
    ASSERT_TRUE(child.waitExit(std::chrono::seconds(30)));
    ASSERT_TRUE(WIFSIGNALED(child.status()));

    levels[run] = chordLevel(dir, outputs[run]);
    if (outputs[run].find("no headless OpenGL ES") != std::string::npos) return;  // skipped below
    EXPECT_EQ(fileSnapshot(dir.file("docs/presets")), presets);
    EXPECT_EQ(fileSnapshot(dir.file("docs/categories")), timbres);
  });
  if (outputs[0].find("no headless OpenGL ES") != std::string::npos) GTEST_SKIP() << "no headless OpenGL ES here";
  const double freshLevel = levels[0];
  ASSERT_GT(freshLevel, 500.0) << outputs[0];
  for (size_t run = 1; run < runs; ++run)
    EXPECT_NEAR(levels[run], freshLevel, freshLevel * 0.01)
        << "killed at factory file " << files[run - 1] << "\n" << outputs[run];
}

#endif
