// The tessaro program recording a four-track take and mixing it to the audio clipboard from a
// headless script, killed by this test at each rename of the way in turn (the take's file, the
// mix's file, the clipboard copy, the clipboard's record; the program stops itself there through
// the test-only TESSARO_TEST_STOP_AT): after two more starts, no temporary of any writer is left
// in the documents or the caches folder.
//
// One recording reaches every point: stopped at each, its folders are copied as they stand (what
// a kill there leaves: the writers' locks go with the process, the files stay), and it goes on to
// the next; it is killed at the last. Each copy is then put back in the folders' own place, so
// that every path in it is as the program wrote it, and started twice.
#include "FourTrackRunTaps.h"
#include "HeadlessProgram.h"

#include "support/ChildProcess.h"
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

// Copies the folder `from` to `to` (missing before) as it stands: modes, times and links kept.
// False with cp's words in `output` when it could not.
bool copyTree(const std::string& from, const std::string& to, std::string& output) {
  ChildSpec copy;
  copy.argv = {"cp", "-a", "--", from, to};
  return runChild(copy, output, std::chrono::seconds(60)) == 0;
}

}  // namespace

TEST(FourTrackKillLeftoversRun, KilledAtEachRenameOfATakeAndItsMixNothingIsLeftAfterTwoStarts) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  FourTrackRunTaps at;
  std::string why;
  if (!at.read(why)) GTEST_SKIP() << why;
  RigTaps taps;
  // What is looked at is the files on the way, not the take's sound: a short note will do.
  const std::string script = at.takeLines(taps, "45", at.arm, 10, 5) + at.mixLines(taps) + "quit\n";

  struct Case {
    const char* point;
    const char* leftover;  // a part of the temporary's path the kill leaves
  };
  // In the order the run passes them.
  const Case cases[] = {
      {"clip-file-rename:1", "/_project/trk0_clip0.wav.tmp-"},  // the take
      {"clip-file-rename:2", "/_clipboard.wav.tmp-"},           // the mix
      {"free-name-copy", "/clipboard/.copy-"},                  // the clipboard's copy
      {"clipboard-record-rename", "/clipboard/.tessaro-copies.new"},
  };
  const size_t count = sizeof cases / sizeof cases[0];
  std::string points;
  for (const Case& c : cases) points += std::string(points.empty() ? "" : ",") + c.point;

  TempDir dir, kept;
  dir.write("run.txt", script);
  ChildSpec run = headlessProgram(dir, {"--script", dir.file("run.txt")});
  run.setEnv = {{"TESSARO_TEST_STOP_AT", points}};
  ChildProcess child;
  ASSERT_TRUE(child.start(run)) << child.why();
  std::string output;
  for (size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.point);
    ASSERT_TRUE(child.waitStopped(std::chrono::seconds(180))) << "the run never reached " << c.point;
    const std::string left = joined(temporariesBelow(dir.file("docs"))) + joined(temporariesBelow(dir.file("caches")));
    EXPECT_NE(left.find(c.leftover), std::string::npos) << left;
    const std::string copy = kept.file(std::to_string(i));
    ASSERT_TRUE(std::filesystem::create_directory(copy));
    for (const char* folder : {"docs", "caches"})
      ASSERT_TRUE(copyTree(dir.file(folder), copy + "/" + folder, output)) << output;
    if (i + 1 < count) kill(child.pid(), SIGCONT);
  }
  kill(child.pid(), SIGKILL);
  ASSERT_TRUE(child.waitExit(std::chrono::seconds(30)));
  ASSERT_TRUE(WIFSIGNALED(child.status()));

  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].point);
    for (const char* folder : {"docs", "caches"}) {
      std::filesystem::remove_all(dir.file(folder));
      ASSERT_TRUE(copyTree(kept.file(std::to_string(i) + "/" + folder), dir.file(folder), output)) << output;
    }
    for (int start = 0; start < 2; ++start)
      ASSERT_EQ(runChild(headlessProgram(dir, {"--frames", "2"}), output, std::chrono::seconds(120)), 0) << output;
    EXPECT_EQ(joined(temporariesBelow(dir.file("docs"))), "");
    EXPECT_EQ(joined(temporariesBelow(dir.file("caches"))), "");
  }
}

#endif
