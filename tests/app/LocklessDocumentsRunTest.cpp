// The app on a documents and caches folder whose file system cannot lock files (a network share
// without a lock service; here a FUSE pass-through whose flock fails with ENOLCK and which
// refuses O_TMPFILE). The fault seen there: no factory preset, timbre or settings file was
// installed, a chord played silence, the same alert came at every start and every start left
// 32 empty temporaries. Now two starts install the whole factory content, the chord sounds,
// settings and presets save, nothing is left behind, and each start says once that locks are
// not available there.
#include "BundleCheck.h"
#include "ChordScript.h"
#include "HeadlessRig.h"
#include "patches/HostState.h"
#include "patches/PresetBrowser.h"
#include "support/ChildProcess.h"
#include "support/LocklessDisk.h"
#include "support/SignalLevel.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "support/WavSamples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kBundle = std::string(TESSARO_BUNDLE_DIR) + "/assets/";
const char* const kLocksSaid = "locks are not available in '";

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Every entry below `folder` whose name is a temporary's (".tmp-" in it), seen in the backing
// folder, behind the file system.
std::vector<std::string> backingTemporariesBelow(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& [relative, bytes] : fileSnapshot(folder))
    if (relative.find(".tmp-") != std::string::npos) found.push_back(relative);
  return found;
}

#ifdef TESSARO_APP_PATH

const std::string kChordThenSettings = std::string(kChordScript) + "resign\nframes 1\nquit\n";

struct StartResult {
  int status = -1;
  std::string output;  // standard output and error
  double level = -1.0;  // the chord's RMS (16-bit samples after the 44-byte header)
};

// One start of the program with its documents and caches on `share`, playing the chord and
// resigning (which saves the settings).
StartResult start(const TempDir& dir, const std::string& share) {
  dir.write("chord.txt", kChordThenSettings);
  ChildSpec spec;
  spec.argv = {TESSARO_APP_PATH, "--headless", "--documents", share + "/docs", "--caches", share + "/caches",
               "--resources", TESSARO_BUNDLE_DIR, "--seed", "1", "--script", dir.file("chord.txt"),
               "--wav", dir.file("chord.wav")};
  StartResult run;
  run.status = runChild(spec, run.output, std::chrono::seconds(120));
  if (run.status != 0) return run;
  run.level = rmsOf(wavSamples16(dir.read("chord.wav")));
  return run;
}

#endif

}  // namespace

#ifdef TESSARO_APP_PATH

TEST(LocklessDocumentsRun, TwoStartsInstallEverythingPlayTheChordSaveSettingsAndLeaveNothing) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  const auto presets = fileSnapshot(kBundle + "presets");
  const auto timbres = fileSnapshot(kBundle + "samples");
  ASSERT_FALSE(presets.empty());
  ASSERT_FALSE(timbres.empty());
  TempDir dir;
  LocklessDisk disk(dir.file("share"), dir.file("backing"));
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const std::string docs = disk.backing() + "/docs";

  for (int number = 1; number <= 2; ++number) {
    SCOPED_TRACE("start " + std::to_string(number));
    // The settings as the user left them (the second start): a line the save does not write.
    if (number == 2) dir.write("backing/docs/global.config", dir.read("backing/docs/global.config") + "-- mine\n");
    const StartResult run = start(dir, disk.folder());
    if (run.output.find("no headless OpenGL ES") != std::string::npos) GTEST_SKIP() << "no headless OpenGL ES here";
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GT(run.level, 500.0) << run.output;
    EXPECT_EQ(fileSnapshot(docs + "/presets"), presets);
    EXPECT_EQ(fileSnapshot(docs + "/categories"), timbres);
    const std::string settings = dir.read("backing/docs/global.config");
    EXPECT_NE(settings.find("bufferSize = "), std::string::npos) << settings;
    EXPECT_EQ(settings.find("-- mine"), std::string::npos) << "the settings were not saved: " << settings;
    EXPECT_EQ(backingTemporariesBelow(disk.backing()), std::vector<std::string>{});
    // The played timbre's prepared wavetable was cached there too.
    EXPECT_FALSE(fileSnapshot(disk.backing() + "/caches/_munged").empty());
    EXPECT_EQ(run.output.find("were not installed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("could not write"), std::string::npos) << run.output;
    EXPECT_EQ(countOf(run.output, kLocksSaid), 1u) << run.output;
    // It names a folder the user knows, not a temporary one on the way.
    const size_t said = run.output.find(kLocksSaid);
    const std::string line = said == std::string::npos ? "" : run.output.substr(said, run.output.find('\n', said) - said);
    EXPECT_NE(line.find("' (No locks available); working there without the guard against a second Tessaro on it"),
              std::string::npos) << line;
    EXPECT_EQ(line.find(".tmp-"), std::string::npos) << line;
  }
}

#endif

// In the running app: a preset saved by name, and the host's saved state, land on the share
// whole, with no temporary beside them.
TEST(LocklessDocumentsRun, APresetAndTheHostStateSaveThere) {
  TempDir dir;
  LocklessDisk disk(dir.file("share"), dir.file("backing"));
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  HeadlessRig rig;
  rig.documents = disk.folder() + "/docs/";
  testing::internal::CaptureStderr();
  const bool launched = rig.launch();
  const std::string said = testing::internal::GetCapturedStderr();
  if (!launched) GTEST_SKIP() << "no headless OpenGL ES here: " << rig.error;
  // Once a process for a file system (an earlier test's disk may have had its device number).
  EXPECT_LE(countOf(said, kLocksSaid), 1u) << said;

  ASSERT_TRUE(savePreset("Saved On The Share"));
  rig.runScript("host-state save\n");
  size_t saved = 0;
  for (const auto& [relative, bytes] : fileSnapshot(disk.backing() + "/docs/presets"))
    if (relative.size() >= 25 && relative.compare(relative.size() - 25, 25, "Saved On The Share.preset") == 0) {
      ++saved;
      EXPECT_NE(bytes.find("name = 'Saved On The Share'"), std::string::npos) << bytes;
    }
  EXPECT_EQ(saved, 1u);
  EXPECT_FALSE(dir.read("backing/docs/" + std::string(kHostStateFile)).empty());
  rig.quit();
  EXPECT_EQ(backingTemporariesBelow(disk.backing()), std::vector<std::string>{});
}
