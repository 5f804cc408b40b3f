// The tessaro program recording a four-track take and mixing it to the audio clipboard from a
// headless script, killed by this test at each rename of the way in turn (the take's file, the
// mix's file, the clipboard copy, the clipboard's record; the program stops itself there through
// the test-only TESSARO_TEST_STOP_AT): after two more starts, no temporary of any writer is left
// in the documents or the caches folder.
#include "FourTrackRunTaps.h"
#include "HeadlessProgram.h"

#include "support/ChildProcess.h"
#include "support/SideBySide.h"
#include "support/TempDir.h"
#include "util/AtomicWrite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

// Every name below `folder` (links not followed) that one of the app's writers gives a file
// until it is whole: "*.new", "*.part", ".copy-*", "*.tmp-XXXXXX".
std::vector<std::string> temporariesBelow(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    const auto endsWith = [&](const std::string& tail) {
      return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith(".new") || endsWith(".part") || name.rfind(".copy-", 0) == 0 || isAtomicTemporaryName(name))
      found.push_back(it->path().string());
  }
  return found;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + "\n";
  return text;
}

}  // namespace

TEST(FourTrackKillLeftoversRun, KilledAtEachRenameOfATakeAndItsMixNothingIsLeftAfterTwoStarts) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  FourTrackRunTaps at;
  std::string why;
  if (!at.read(why)) GTEST_SKIP() << why;
  RigTaps taps;
  const std::string script = at.takeLines(taps, "45") + at.mixLines(taps) + "quit\n";

  struct Case {
    const char* point;
    const char* leftover;  // a part of the temporary's path the kill leaves
  };
  const Case cases[] = {
      {"clip-file-rename:1", "/_project/trk0_clip0.wav.tmp-"},  // the take
      {"clip-file-rename:2", "/_clipboard.wav.tmp-"},           // the mix
      {"free-name-copy", "/clipboard/.copy-"},                  // the clipboard's copy
      {"clipboard-record-rename", "/clipboard/.tessaro-copies.new"},
  };
  // The cases share nothing: their programs run side by side.
  sideBySide(sizeof cases / sizeof cases[0], [&](size_t i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.point);
    TempDir dir;
    dir.write("run.txt", script);
    ChildSpec run = headlessProgram(dir, {"--script", dir.file("run.txt")});
    run.setEnv = {{"TESSARO_TEST_STOP_AT", c.point}};
    ChildProcess child;
    ASSERT_TRUE(child.start(run)) << child.why();
    ASSERT_TRUE(child.waitStopped(std::chrono::seconds(180))) << "the run never reached " << c.point;
    const std::string left = joined(temporariesBelow(dir.file("docs"))) + joined(temporariesBelow(dir.file("caches")));
    EXPECT_NE(left.find(c.leftover), std::string::npos) << left;
    kill(child.pid(), SIGKILL);
    ASSERT_TRUE(child.waitExit(std::chrono::seconds(30)));
    ASSERT_TRUE(WIFSIGNALED(child.status()));

    for (int start = 0; start < 2; ++start) {
      std::string output;
      ASSERT_EQ(runChild(headlessProgram(dir, {"--frames", "2"}), output, std::chrono::seconds(120)), 0) << output;
    }
    EXPECT_EQ(joined(temporariesBelow(dir.file("docs"))), "");
    EXPECT_EQ(joined(temporariesBelow(dir.file("caches"))), "");
  });
}

#endif
