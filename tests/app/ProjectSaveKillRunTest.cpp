// The tessaro program saving a project from a headless script, as a user would, killed by this
// test at a chosen moment of the save, from the making of its marked folder through the copy,
// the moving in of its files and the removal of the emptied folder (the program stops itself at
// the chosen moment through the test-only TESSARO_TEST_STOP_AT, and the test kills it there). The
// project folder holds the user's own entries beside the project (a note, a folder, a
// ".tessaro-save" that is not the app's mark, in each of its forms) and a clip file of the old
// project that the new save does not write. The next start leaves exactly the project's own
// folder, the old project or the new one, with every entry the save does not write as it was,
// and nothing else of the save; the project loads under its name.
//
// What every case starts from (the first save, and its takes) is made by one run of the program
// and copied into each case's folders; only the run that is killed is each case's own. The next
// start is the app's start-up launched in this process (the program runs the same start-up,
// shell/HeadlessRunner), which then loads and saves as the later session does.
#include "FourTrackRunTaps.h"
#include "HeadlessProgram.h"
#include "HeadlessRig.h"

#include "DocumentsLayout.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/ProjectStore.h"
#include "fourtrack/Track.h"
#include "support/ChildProcess.h"
#include "support/SideBySide.h"
#include "support/SmallDisk.h"
#include "support/UnwritableFolder.h"
#include "support/UsersEntries.h"
#include "ui/FilePopup.h"
#include "ui/Table.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

// Empty when the program can run here, its bundle whole, and `at` has read where to tap; else why
// not.
std::string cannotRunHere(FourTrackRunTaps& at) {
  if (!missingBundleContent().empty()) return "the bundle lacks " + missingBundleContent();
  std::string why;
  return at.read(why) ? std::string() : why;
}

// The project saved as "Song" from the four-track page (snap turned over first when asked), then
// the end of the run.
std::string saveScript(const FourTrackRunTaps& at, bool turnSnap) {
  RigTaps taps;
  std::string s = "frames 2\n" + taps.tap(at.tab);
  if (turnSnap) s += taps.tap(at.snap);
  return s + at.saveLines(taps, "Song") + "quit\n";
}

// The save's marked folder still at the top of the documents folder, where it is made.
bool savingFolderAtTop(const TempDir& dir) {
  for (const std::string& name : listDirectoryAtPath(dir.file("docs"), false))
    if (name.rfind(kProjectSaveBirthPrefix, 0) == 0) return true;
  return false;
}

// The program run on `dir` with `args` to its end, at most two minutes; its output in `output`.
testing::AssertionResult runsToTheEnd(const TempDir& dir, const std::vector<std::string>& args, std::string& output) {
  output.clear();
  const int status = runChild(headlessProgram(dir, args), output, std::chrono::seconds(120));
  if (status != 0) return testing::AssertionFailure() << "exit status " << status << ":\n" << output;
  return testing::AssertionSuccess();
}

// `count` folders, each holding a copy of the documents and caches folders (when there are any)
// left in `made`, links copied as links.
testing::AssertionResult copiesOf(const TempDir& made, size_t count, std::vector<std::unique_ptr<TempDir>>& dirs) {
  namespace fsys = std::filesystem;
  for (size_t i = 0; i < count; ++i) {
    dirs.push_back(std::make_unique<TempDir>());
    for (const char* folder : {"docs", "caches"}) {
      if (!pathExists(made.file(folder))) continue;
      std::error_code error;
      fsys::copy(made.file(folder), dirs.back()->file(folder),
                 fsys::copy_options::recursive | fsys::copy_options::copy_symlinks, error);
      if (error) return testing::AssertionFailure() << "cannot copy " << made.file(folder) << ": " << error.message();
    }
  }
  return testing::AssertionSuccess();
}

// The program running the script `script` on `dir`'s folders, started and left stopped at the
// test stop point `point`, its output to `outputFd` when one is given.
testing::AssertionResult startStoppedAt(ChildProcess& child, const TempDir& dir, const std::string& script,
                                        const char* point, int outputFd = -1) {
  ChildSpec spec = headlessProgram(dir, {"--script", script});
  spec.setEnv = {{"TESSARO_TEST_STOP_AT", point}};
  spec.outputFd = outputFd;
  if (!child.start(spec)) return testing::AssertionFailure() << child.why();
  if (!child.waitStopped(std::chrono::seconds(120)))
    return testing::AssertionFailure() << "the save never reached " << point;
  return testing::AssertionSuccess();
}

// The program started on `dir` with `script`, stopped at `point` and killed there.
testing::AssertionResult killedAt(const TempDir& dir, const std::string& script, const char* point) {
  ChildProcess child;
  if (const testing::AssertionResult stopped = startStoppedAt(child, dir, script, point); !stopped) return stopped;
  kill(child.pid(), SIGKILL);
  if (!child.waitExit(std::chrono::seconds(30))) return testing::AssertionFailure() << "the killed program stayed";
  if (!WIFSIGNALED(child.status())) return testing::AssertionFailure() << "the program was not killed";
  return testing::AssertionSuccess();
}

// The next start on `dir`'s documents: the app's start-up, launched in this process, and what it
// printed. The rig stays launched for what the test does next in that session.
struct NextStart {
  HeadlessRig rig;
  std::string printed;
  bool launch(const TempDir& dir) {
    rig.documents = dir.file("docs/");
    testing::internal::CaptureStdout();
    const bool launched = rig.launch();
    printed = testing::internal::GetCapturedStdout();
    return launched;
  }
};

#define NEXT_START_OR_SKIP(start, dir)                                                               \
  do {                                                                                               \
    if (!(start).launch(dir)) GTEST_SKIP() << "no headless OpenGL ES here: " << (start).rig.error; \
  } while (0)

// The clips "Song" names, as the launched session loads it; then that session saves it again, and
// the clips its file names then.
struct LoadedTakes {
  std::string status;
  size_t clips = 0;
  size_t clipsSavedAgain = 0;
};
LoadedTakes loadAndSaveAgain(const TempDir& dir) {
  LoadedTakes taken;
  FourTrack& ft = *mainFourTrack;
  ft.onLoadProject("Song");
  taken.status = ft.statusText;
  for (const Track* track : ft.tracks) taken.clips += track->clips().size();
  ft.onSaveProject("Song");
  const std::string config = dir.read("docs/projects/Song/project.config");
  for (size_t at = 0; (at = config.find("name = '/trk", at)) != std::string::npos; ++at) ++taken.clipsSavedAgain;
  return taken;
}

// What the kill runs of a save with takes start from, made in this process on `made`'s documents:
// a take on track 1 saved as "Song", then one on track 2 and the project saved as "Both". The
// takes are recorded as the program records them (the same taps, note and frames), the waits
// undrawn.
testing::AssertionResult songAndBoth(const TempDir& made, const FourTrackRunTaps& at) {
  std::filesystem::create_directories(made.file("docs"));
  HeadlessRig rig;
  rig.documents = made.file("docs/");
  if (!rig.launch()) return testing::AssertionFailure() << "no headless OpenGL ES here: " << rig.error;
  FourTrack& ft = *mainFourTrack;
  rig.tap(at.tab);
  if (!rig.runFramesUntil([&] { return ft.pageBuilt; }, 600)) return testing::AssertionFailure() << "no page";
  const auto take = [&](Point armed, const std::string& note) {
    rig.tap(armed);
    rig.tap(at.record);
    rig.pause(130);
    rig.runScript("midi 90 " + note + " 70\n");
    rig.pause(90);
    rig.runScript("midi 80 " + note + " 00\n");
    rig.pause(20);
    rig.tap(at.stop);
    rig.pause(5);
  };
  take(at.arm, "3c");
  ft.onSaveProject("Song");
  if (ft.statusText != "project successfully saved!") return testing::AssertionFailure() << ft.statusText;
  take(at.arm2, "40");
  ft.onSaveProject("Both");
  if (ft.statusText != "project successfully saved!") return testing::AssertionFailure() << ft.statusText;
  if (ft.tracks[0]->clips().size() != 1 || ft.tracks[1]->clips().size() != 1)
    return testing::AssertionFailure() << "the takes are not one on each track";
  return testing::AssertionSuccess();
}

// A later run's script: "Both" loaded from the browser (its first project) and saved as "Song".
std::string bothAsSongScript(const FourTrackRunTaps& at) {
  RigTaps taps;
  return at.pageLines(taps) + at.loadLines(taps) + at.saveLines(taps, "Song") + "quit\n";
}

std::string snapLine(const std::string& config) {
  const size_t at = config.find("snap = ");
  return at == std::string::npos ? std::string() : config.substr(at, 8);
}

}  // namespace

TEST(ProjectSaveKillRun, KilledInTheSwapTheNextStartLoadsTheProjectUnderItsName) {
  FourTrackRunTaps at;
  if (const std::string why = cannotRunHere(at); !why.empty()) GTEST_SKIP() << why;

  struct Case {
    const char* point;
    bool newVersion;  // the save went through (else the old project stays)
    // What the stopped save has left so far, under "docs/projects" (empty: at the top).
    const char* inProgress;
  };
  const std::string marked = std::string(".saving-Song/") + kProjectSaveMarkName;
  const Case cases[] = {
      {"project-save-marked", false, ""},
      {"project-save-made", false, marked.c_str()},
      {"project-file-copied", false, marked.c_str()},
      {"project-save-moving", true, marked.c_str()},
      {"project-file-moved", true, marked.c_str()},
      {"project-save-moved", true, marked.c_str()},
      {"project-save-given-up", true, ""},
  };
  constexpr size_t kCases = sizeof cases / sizeof cases[0];

  // The first save, whole, once; each case starts from a copy of it.
  TempDir made;
  made.write("first.txt", saveScript(at, false));
  made.write("second.txt", saveScript(at, true));
  std::string output;
  ASSERT_TRUE(runsToTheEnd(made, {"--script", made.file("first.txt")}, output));
  const std::string oldConfig = made.read("docs/projects/Song/project.config");
  ASSERT_FALSE(snapLine(oldConfig).empty()) << output;
  std::vector<std::unique_ptr<TempDir>> dirs;
  ASSERT_TRUE(copiesOf(made, kCases, dirs));

  // The user's entries, each case with another form of the ".tessaro-save", and a clip file of
  // the old project that the new one does not have.
  const auto formOf = [](size_t i) { return kUsersMarks[i % (sizeof kUsersMarks / sizeof kUsersMarks[0])]; };
  std::vector<std::map<std::string, std::string>> before(kCases), notWritten(kCases);
  for (size_t i = 0; i < kCases; ++i) {
    const TempDir& dir = *dirs[i];
    ASSERT_TRUE(placeUsersEntries(dir.file("docs/projects/Song"), formOf(i), dir.file("outside.txt")));
    dir.write("docs/projects/Song/trk3_clip9.wav", "the old project's take");
    before[i] = entrySnapshot(dir.file("docs/projects/Song"));
    notWritten[i] = entrySnapshot(dir.file("docs/projects/Song"), {"project.config", "project.backup"});
  }

  // The second save, with snap turned over, killed at each case's moment of its swap; the
  // programs run side by side (they share nothing and each is short).
  sideBySide(kCases, [&](size_t i) {
    const Case& c = cases[i];
    const TempDir& dir = *dirs[i];
    SCOPED_TRACE(c.point);
    ChildProcess child;
    ASSERT_TRUE(startStoppedAt(child, dir, made.file("second.txt"), c.point));
    if (*c.inProgress)
      EXPECT_TRUE(pathExists(dir.file("docs/projects/" + std::string(c.inProgress))));
    else
      EXPECT_TRUE(savingFolderAtTop(dir));
    kill(child.pid(), SIGKILL);
    ASSERT_TRUE(child.waitExit(std::chrono::seconds(30)));
    ASSERT_TRUE(WIFSIGNALED(child.status()));
  });

  for (size_t i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    const TempDir& dir = *dirs[i];
    SCOPED_TRACE(c.point);
    SCOPED_TRACE(usersMarkName(formOf(i)));
    // The next start.
    NextStart start;
    NEXT_START_OR_SKIP(start, dir);
    EXPECT_EQ(listDirectoryAtPath(dir.file("docs/projects"), false), std::vector<std::string>{"Song"});
    EXPECT_FALSE(hasProjectSaveMark(dir.file("docs/projects/Song"), "Song"));
    EXPECT_FALSE(savingFolderAtTop(dir));
    const std::string config = dir.read("docs/projects/Song/project.config");
    if (c.newVersion)
      EXPECT_NE(snapLine(config), snapLine(oldConfig));
    else
      EXPECT_EQ(config, oldConfig);
    // Every entry the save does not write is as it was; the old project stays whole.
    if (c.newVersion)
      EXPECT_EQ(entrySnapshot(dir.file("docs/projects/Song"), {"project.config", "project.backup"}), notWritten[i]);
    else
      EXPECT_EQ(entrySnapshot(dir.file("docs/projects/Song")), before[i]);
    if (formOf(i) == UsersMark::Link) {
      EXPECT_EQ(dir.read("outside.txt"), "the user's file outside\n");
    }

    // The browser of that session offers "Song" alone, and it loads.
    ASSERT_NE(mainFourTrack, nullptr);
    showProjectBrowser(*mainFourTrack);
    EXPECT_EQ(sharedFilePopup->_projects->_items, std::vector<std::string>{"Song"});
    mainFourTrack->onLoadProject("Song");
    EXPECT_EQ(mainFourTrack->statusText, "project successfully loaded!");
    EXPECT_EQ(mainFourTrack->projectName, "Song");
  }
}

// Where "projects" is a link the user made to a folder on another disk (a tmpfs), a save cut
// short is settled by the next start all the same: one that had begun to move its files in is
// finished, and the load and the save after it keep both takes; what a kill leaves as the save's
// folder is made or given up there (an empty folder) stands in the way of no later save. The save
// cut short is of "Both" (two takes) loaded and saved over "Song" (the first take alone).
TEST(ProjectSaveKillRun, ThroughALinkToAnotherDiskACutSaveIsSettledAndKeepsEveryTake) {
  FourTrackRunTaps at;
  if (const std::string why = cannotRunHere(at); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* point;
    bool newVersion;  // the second save counts (both takes), else the first stays (one take)
  };
  const Case cases[] = {
      {"project-save-made-there", false},
      {"project-save-moving", true},
      {"project-file-moved", true},
      {"project-save-unmarked", true},
  };
  constexpr size_t kCases = sizeof cases / sizeof cases[0];
  const std::vector<std::string> projectsThere{"Both", "Song"};

  TempDir made;
  ASSERT_TRUE(songAndBoth(made, at));
  made.write("second.txt", bothAsSongScript(at));
  const std::string both = made.read("docs/projects/Both/project.config");
  ASSERT_NE(both.find("name = '/trk1_clip"), std::string::npos) << both;
  const std::string oldConfig = made.read("docs/projects/Song/project.config");
  ASSERT_NE(oldConfig.find("name = '/trk0_clip"), std::string::npos) << oldConfig;
  ASSERT_EQ(oldConfig.find("name = '/trk1_clip"), std::string::npos) << oldConfig;

  std::vector<std::unique_ptr<TempDir>> dirs;
  ASSERT_TRUE(copiesOf(made, kCases, dirs));
  std::vector<std::unique_ptr<SmallDisk>> disks;
  for (size_t i = 0; i < kCases; ++i) {
    const TempDir& dir = *dirs[i];
    disks.push_back(std::make_unique<SmallDisk>(dir.file("disk"), 256 * 1024));
    if (!disks[i]->mounted()) GTEST_SKIP() << disks[i]->reason();
    // The projects moved to the other disk and linked back, as a user does when the first fills.
    const std::string moved = disks[i]->folder() + "/projects";
    ASSERT_EQ(copyTreeAtPath(dir.file("docs/projects"), moved), 0);
    ASSERT_EQ(removeTreeAtPath(dir.file("docs/projects")), 0);
    ASSERT_EQ(symlink(moved.c_str(), dir.file("docs/projects").c_str()), 0);
  }

  sideBySide(kCases, [&](size_t i) {
    SCOPED_TRACE(cases[i].point);
    ASSERT_TRUE(killedAt(*dirs[i], made.file("second.txt"), cases[i].point));
  });

  for (size_t i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    const TempDir& dir = *dirs[i];
    SCOPED_TRACE(c.point);
    const std::string moved = disks[i]->folder() + "/projects";
    NextStart start;
    NEXT_START_OR_SKIP(start, dir);
    EXPECT_EQ(listDirectoryAtPath(moved, false), projectsThere) << start.printed;
    const std::string config = dir.read("docs/projects/Song/project.config");
    if (c.newVersion)
      EXPECT_NE(config.find("name = '/trk1_clip"), std::string::npos) << config;
    else
      EXPECT_EQ(config, oldConfig);

    const LoadedTakes taken = loadAndSaveAgain(dir);
    EXPECT_EQ(taken.status, "project successfully loaded!");
    EXPECT_EQ(taken.clips, c.newVersion ? 2u : 1u);
    EXPECT_EQ(taken.clipsSavedAgain, taken.clips);
    EXPECT_EQ(listDirectoryAtPath(moved, false), projectsThere);
  }
}

// A save that counted as done and then failed as it moved its files in (the project folder could
// no longer be written) says it was saved and will be finished, never that it was not; the next
// start finishes it, and the project loads with both takes. The save is of "Both" (two takes)
// loaded and saved over "Song" (the first take alone).
TEST(ProjectSaveKillRun, ASaveThatFailsOnceItCountsIsSaidAsSavedAndFinishedByTheNextStart) {
  FourTrackRunTaps at;
  if (const std::string why = cannotRunHere(at); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  ASSERT_TRUE(songAndBoth(dir, at));
  dir.write("second.txt", bothAsSongScript(at));
  const std::string oldConfig = dir.read("docs/projects/Song/project.config");
  const std::vector<std::string> projects{"Both", "Song"};

  // The save held at the moment it counts as done, the project folder then made unwritable, and
  // the save let go on.
  const int log = ::open(dir.file("second.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(log, 0);
  ChildProcess child;
  const testing::AssertionResult stopped = startStoppedAt(child, dir, dir.file("second.txt"), "project-save-moving", log);
  ::close(log);
  ASSERT_TRUE(stopped) << dir.read("second.log");
  UnwritableFolder unwritable(dir.file("docs/projects/Song"));
  if (!unwritable.made()) {
    kill(child.pid(), SIGKILL);
    GTEST_SKIP() << unwritable.reason();
  }
  kill(child.pid(), SIGCONT);
  ASSERT_TRUE(child.waitExit(std::chrono::seconds(120)));
  ASSERT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0) << dir.read("second.log");
  const std::string told = dir.read("second.log");
  EXPECT_NE(told.find("Project saved, not all moved in yet: "), std::string::npos) << told;
  EXPECT_EQ(told.find("Project not saved"), std::string::npos) << told;
  EXPECT_EQ(dir.read("docs/projects/Song/project.config"), oldConfig);

  unwritable.undo();
  NextStart start;
  NEXT_START_OR_SKIP(start, dir);
  EXPECT_NE(start.printed.find("finished the save of project 'Song'"), std::string::npos) << start.printed;
  EXPECT_EQ(listDirectoryAtPath(dir.file("docs/projects"), false), projects);
  const LoadedTakes taken = loadAndSaveAgain(dir);
  EXPECT_EQ(taken.status, "project successfully loaded!");
  EXPECT_EQ(taken.clips, 2u);
  EXPECT_EQ(taken.clipsSavedAgain, 2u);
}

// A save of "Song" that counted as done and then failed as it moved its files in (a folder of the
// user's stands where its new take's file goes), and "Song" then deleted in the project browser
// in the same session: the waiting save goes with the project, and no later start brings any of
// it back.
TEST(ProjectSaveKillRun, AProjectDeletedWhileItsSaveWaitsStaysDeleted) {
  FourTrackRunTaps at;
  if (const std::string why = cannotRunHere(at); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  ASSERT_TRUE(songAndBoth(dir, at));
  {
    RigTaps taps;
    dir.write("session.txt", at.pageLines(taps) + at.loadLines(taps) + at.saveLines(taps, "Song") +
                                 taps.tap(at.ok) + at.deleteLines(taps) + "quit\n");
  }
  // The new take's file, which "Song" does not have yet.
  std::string take;
  for (const std::string& name : listDirectoryAtPath(dir.file("docs/projects/Both"), false))
    if (name.rfind("trk1_clip", 0) == 0) take = name;
  ASSERT_FALSE(take.empty());

  const int log = ::open(dir.file("session.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(log, 0);
  ChildProcess child;
  const testing::AssertionResult stopped =
      startStoppedAt(child, dir, dir.file("session.txt"), "project-save-moving", log);
  ::close(log);
  ASSERT_TRUE(stopped) << dir.read("session.log");
  std::filesystem::create_directories(dir.file("docs/projects/Song/" + take + "/the user's"));
  kill(child.pid(), SIGCONT);
  ASSERT_TRUE(child.waitExit(std::chrono::seconds(120)));
  ASSERT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0) << dir.read("session.log");
  const std::string told = dir.read("session.log");
  EXPECT_NE(told.find("Project saved, not all moved in yet: "), std::string::npos) << told;
  EXPECT_EQ(told.find("Project not deleted"), std::string::npos) << told;
  EXPECT_FALSE(pathExists(dir.file("docs/projects/Song")));
  EXPECT_FALSE(pathExists(dir.file("docs/projects/.saving-Song")));

  NextStart start;
  NEXT_START_OR_SKIP(start, dir);
  EXPECT_EQ(start.printed.find("project 'Song'"), std::string::npos) << start.printed;
  EXPECT_EQ(listDirectoryAtPath(dir.file("docs/projects"), false), std::vector<std::string>{"Both"});
}

// In a documents folder that is not the app's own (the user's files were there first, so the app
// never claims it), a save killed as its marked folder was made at the top leaves that folder
// there; the next start removes it all the same, and leaves the user's files as they are.
TEST(ProjectSaveKillRun, ASaveKilledAtTheTopOfAUsersDocumentsFolderLeavesNothingThere) {
  FourTrackRunTaps at;
  if (const std::string why = cannotRunHere(at); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  dir.write("docs/letter.txt", "Dear all,\n");
  dir.write("docs/photos/beach.jpg", std::string("\xff\xd8\xff\xe0 not a real picture", 24));
  const auto users = entrySnapshot(dir.file("docs"));
  {
    RigTaps taps;
    dir.write("saves.txt", "frames 2\n" + taps.tap(at.tab) + at.saveLines(taps, "Song") + taps.tap(at.snap) +
                               at.saveLines(taps, "Song") + "quit\n");
  }
  // The first save whole, the second killed with its marked folder at the top.
  ChildProcess child;
  ASSERT_TRUE(startStoppedAt(child, dir, dir.file("saves.txt"), "project-save-marked:2"));
  EXPECT_TRUE(savingFolderAtTop(dir));
  kill(child.pid(), SIGKILL);
  ASSERT_TRUE(child.waitExit(std::chrono::seconds(30)));
  ASSERT_TRUE(WIFSIGNALED(child.status()));
  ASSERT_TRUE(pathIsFile(dir.file("docs/projects/Song/project.config")));

  NextStart start;
  NEXT_START_OR_SKIP(start, dir);
  EXPECT_FALSE(documentsFolderIsOwned(dir.file("docs/")));
  EXPECT_FALSE(savingFolderAtTop(dir));
  ASSERT_NE(mainFourTrack, nullptr);
  mainFourTrack->onLoadProject("Song");
  EXPECT_EQ(mainFourTrack->statusText, "project successfully loaded!");
  mainFourTrack->onSaveProject("Song");
  EXPECT_EQ(mainFourTrack->statusText, "project successfully saved!");
  EXPECT_FALSE(savingFolderAtTop(dir));
  // The user's entries, as they were; the app's own folders beside them aside.
  auto now = entrySnapshot(dir.file("docs"));
  std::erase_if(now, [&](const auto& entry) { return users.find(entry.first) == users.end(); });
  EXPECT_EQ(now, users);
}

#endif
