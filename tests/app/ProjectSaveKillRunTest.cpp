// The tessaro program saving a project from a headless script, as a user would, killed by this
// test in the middle of the save's folder swap (the program stops itself at the chosen moment
// through the test-only TESSARO_TEST_STOP_AT, and the test kills it there). The next start
// leaves exactly the project's own folder, and the project loads under its name.
#include "FourTrackRunTaps.h"
#include "HeadlessProgram.h"
#include "HeadlessRig.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/ProjectStore.h"
#include "support/ChildProcess.h"
#include "ui/FilePopup.h"
#include "ui/Table.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

// The project saved as "Song" from the four-track page (snap turned over first when asked), then
// the end of the run.
std::string saveScript(const FourTrackRunTaps& at, bool turnSnap) {
  RigTaps taps;
  std::string s = "frames 2\n" + taps.tap(at.tab);
  if (turnSnap) s += taps.tap(at.snap);
  return s + at.saveLines(taps, "Song") + "quit\n";
}

std::string snapLine(const std::string& config) {
  const size_t at = config.find("snap = ");
  return at == std::string::npos ? std::string() : config.substr(at, 8);
}

}  // namespace

TEST(ProjectSaveKillRun, KilledInTheSwapTheNextStartLoadsTheProjectUnderItsName) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  FourTrackRunTaps at;
  std::string why;
  if (!at.read(why)) GTEST_SKIP() << why;

  struct Case {
    const char* point;
    bool newVersion;  // the save went through (else the old project stays)
  };
  const Case cases[] = {{"project-swap-before", false}, {"project-swap-between", true}, {"project-swap-after", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    TempDir dir;
    dir.write("first.txt", saveScript(at, false));
    dir.write("second.txt", saveScript(at, true));
    std::string output;
    // The first save, whole.
    ASSERT_EQ(runChild(headlessProgram(dir, {"--script", dir.file("first.txt")}), output, std::chrono::seconds(120)), 0)
        << output;
    const std::string oldConfig = dir.read("docs/projects/Song/project.config");
    ASSERT_FALSE(snapLine(oldConfig).empty()) << output;

    // The second save, with snap turned over, killed at the chosen moment of its swap.
    ChildSpec killed = headlessProgram(dir, {"--script", dir.file("second.txt")});
    killed.setEnv = {{"TESSARO_TEST_STOP_AT", c.point}};
    ChildProcess child;
    ASSERT_TRUE(child.start(killed)) << child.why();
    ASSERT_TRUE(child.waitStopped(std::chrono::seconds(120))) << "the save never reached " << c.point;
    EXPECT_TRUE(pathIsDirectory(dir.file("docs/projects/.saving-Song")) ||
                pathIsDirectory(dir.file("docs/projects/.replaced-Song")));
    kill(child.pid(), SIGKILL);
    ASSERT_TRUE(child.waitExit(std::chrono::seconds(30)));
    ASSERT_TRUE(WIFSIGNALED(child.status()));

    // The next start.
    output.clear();
    ASSERT_EQ(runChild(headlessProgram(dir, {"--frames", "2"}), output, std::chrono::seconds(120)), 0) << output;
    EXPECT_EQ(listDirectoryAtPath(dir.file("docs/projects"), false), std::vector<std::string>{"Song"});
    const std::string config = dir.read("docs/projects/Song/project.config");
    if (c.newVersion)
      EXPECT_NE(snapLine(config), snapLine(oldConfig));
    else
      EXPECT_EQ(config, oldConfig);

    // The browser of a later session offers "Song" alone, and it loads.
    HeadlessRig rig;
    rig.documents = dir.file("docs/");
    LAUNCH_OR_SKIP(rig);
    ASSERT_NE(mainFourTrack, nullptr);
    showProjectBrowser(*mainFourTrack);
    EXPECT_EQ(sharedFilePopup->_projects->_items, std::vector<std::string>{"Song"});
    mainFourTrack->onLoadProject("Song");
    EXPECT_EQ(mainFourTrack->statusText, "project successfully loaded!");
    EXPECT_EQ(mainFourTrack->projectName, "Song");
  }
}

#endif
