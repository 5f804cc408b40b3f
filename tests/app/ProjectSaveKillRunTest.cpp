// The tessaro program saving a project from a headless script, as a user would, killed by this
// test in the middle of the save's folder swap (the program stops itself at the chosen moment
// through the test-only TESSARO_TEST_STOP_AT, and the test kills it there). The next start
// leaves exactly the project's own folder, and the project loads under its name.
#include "HeadlessRig.h"
#include "HeadlessProgram.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/ProjectStore.h"
#include "support/ChildProcess.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/FilePopup.h"
#include "ui/Popup.h"
#include "ui/Table.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

// Where a user taps to save the project as "Song" (optionally turning snap over first), in the
// default screen's points, read from the same app launched in this process.
struct SaveTaps {
  Point tab, options, saveItem, ok, snap;
};

bool readSaveTaps(SaveTaps& taps, std::string& why) {
  HeadlessRig rig;
  if (!rig.launch()) {
    why = "no headless OpenGL ES here: " + rig.error;
    return false;
  }
  HTabGroup* bar = rigTabBar();
  FourTrack* ft = mainFourTrack;
  if (!bar || !ft || !ft->snapToggle) {
    why = "the four-track page is not there";
    return false;
  }
  taps.tab = rigTabCentre(bar, 4);
  rig.runScript(rigTouchAndRelease(taps.tab));
  taps.options = windowCentre(mainWindow->findView("4trk:options"));
  taps.snap = windowCentre(ft->snapToggle);
  rig.runScript(rigTouchAndRelease(taps.options));
  const Point menu = fourTrackMenus.projectMenu->absoluteOrigin();
  taps.saveItem = {menu.x + 90.0f, menu.y + 30.0f * 3.0f + 15.0f};
  rig.runScript(rigTouchAndRelease(taps.saveItem));
  if (mainWindow->modalPopup() != sharedAlertPopup) {
    why = "the save prompt did not open";
    return false;
  }
  taps.ok = windowCentre(sharedAlertPopup->_ok);
  return true;
}

std::string saveScript(const SaveTaps& at, bool turnSnap) {
  RigTaps taps;
  std::string s = "frames 2\n" + taps.tap(at.tab);
  if (turnSnap) s += taps.tap(at.snap);
  s += taps.tap(at.options) + taps.tap(at.saveItem);
  for (int i = 0; i < 8; ++i) s += "backspace\n";  // "Untitled"
  s += "text Song\nframes 2\n" + taps.tap(at.ok) + "frames 2\nquit\n";
  return s;
}

std::string snapLine(const std::string& config) {
  const size_t at = config.find("snap = ");
  return at == std::string::npos ? std::string() : config.substr(at, 8);
}

}  // namespace

TEST(ProjectSaveKillRun, KilledInTheSwapTheNextStartLoadsTheProjectUnderItsName) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  SaveTaps at;
  std::string why;
  if (!readSaveTaps(at, why)) GTEST_SKIP() << why;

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
