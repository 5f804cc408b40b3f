// A FIFO, a folder or a link to a device in place of a file the app reads whole (the host's saved
// state, the settings, a CC mapping, a project): each is refused at once with "not a plain file"
// and its name, and the app goes on running. A blocking open would hang the test, so the app runs
// in a child process (this test binary again, running SpecialFilesChild.Run) with a time limit.
#include "App.h"
#include "DocumentsLayout.h"
#include "HeadlessRig.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/ProjectStore.h"
#include "patches/Configuration.h"
#include "patches/HostState.h"
#include "patches/MappingFile.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kKindVariable = "TESSARO_SPECIAL_FILE_KIND";

// The files the app reads whole, relative to the documents folder.
const char* const kReadFiles[] = {"host-state.preset", "global.config", "mappings/Mine.mapping",
                                  "projects/Song/project.config"};

// Puts the special entry of `kind` at `path`; false when this machine cannot make it.
bool makeSpecial(const std::string& kind, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (kind == "fifo") return mkfifo(path.c_str(), 0644) == 0;
  if (kind == "folder") return mkdir(path.c_str(), 0755) == 0;
  if (kind == "device-link") return symlink("/dev/null", path.c_str()) == 0;
  return false;
}

}  // namespace

// Run only as the child of SpecialFilesRun below (disabled, so a plain run of the suite
// neither runs nor counts it as skipped).
TEST(SpecialFilesChild, DISABLED_Run) {
  const char* kind = std::getenv(kKindVariable);
  if (!kind) GTEST_SKIP() << "run by SpecialFilesRun.EachIsRefusedAtOnceAndTheAppRuns";
  HeadlessRig rig;
  // Tessaro's own folder: the settings are read at their name whatever stands there (in a
  // folder not its own, an entry there that is not a plain file is the user's, and is not
  // read at all).
  rig.dir.write(std::string("documents/") + kDocumentsMarkerName, "laid out by Tessaro\n");
  for (const char* relative : kReadFiles)
    ASSERT_TRUE(makeSpecial(kind, rig.dir.file(std::string("documents/") + relative))) << relative;
  LAUNCH_OR_SKIP(rig);
  ASSERT_NE(mainFourTrack, nullptr);
  EXPECT_FALSE(restoreHostState(mainApp->fileSystem()));
  EXPECT_FALSE(loadMapping("Mine"));
  EXPECT_NE(loadNamedProject(*mainFourTrack, "Song"), ProjectLoad::Loaded);
  // After the settings failed to load, the first change keeps the broken file.
  SaveConfiguration();
  rig.runScript("frames 5\n");
  std::printf("the app is still running\n");
  std::fflush(stdout);
}

TEST(SpecialFilesRun, EachIsRefusedAtOnceAndTheAppRuns) {
  if (std::getenv(kKindVariable)) GTEST_SKIP() << "this is the child";
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  for (const char* kind : {"fifo", "folder", "device-link"}) {
    SCOPED_TRACE(kind);
    TempDir logDir;
    const std::string logPath = logDir.file("child.log");
    FILE* log = std::fopen(logPath.c_str(), "w");
    ASSERT_NE(log, nullptr);
    ChildSpec spec;
    spec.argv = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                 "--gtest_filter=SpecialFilesChild.DISABLED_Run"};
    // A sharded parent (the sanitizer pass) must not hand its shard to the child.
    spec.setEnv = {{kKindVariable, kind}, {"GTEST_TOTAL_SHARDS", "1"}, {"GTEST_SHARD_INDEX", "0"}};
    spec.outputFd = fileno(log);
    ChildProcess child;
    ASSERT_TRUE(child.start(spec)) << child.why();
    std::fclose(log);
    // Generous: a hang (an open that waits for a FIFO's writer) never ends on its own.
    const bool ended = child.waitExit(std::chrono::seconds(60));
    if (!ended) child.stop();
    std::FILE* in = std::fopen(logPath.c_str(), "r");
    std::string output;
    for (int c; in && (c = std::fgetc(in)) != EOF;) output += char(c);
    if (in) std::fclose(in);
    ASSERT_TRUE(ended) << "the app hung on a " << kind << ":\n" << output;
    if (output.find("no headless OpenGL ES here") != std::string::npos)
      GTEST_SKIP() << "no headless OpenGL ES here";
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0) << output;
    // The Lua files' readers put the words first ("Cannot be read: <file> (not a plain file)").
    for (const char* relative : kReadFiles)
      EXPECT_TRUE(output.find(std::string(relative) + ": not a plain file") != std::string::npos ||
                  output.find(std::string(relative) + " (not a plain file)") != std::string::npos)
          << relative << " in:\n" << output;
    EXPECT_NE(output.find("the app is still running"), std::string::npos) << output;
  }
}
