// The tessaro program started many times at once: one running instance owns a documents folder
// (the others say so, exit non-zero and leave it untouched), instances that share a caches
// folder never lose a save to each other's start-up clean-up, and an audio export killed before
// its copy was named leaves nothing after the next start.
#include "BundleCheck.h"
#include "HeadlessProgram.h"
#include "HeadlessRig.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/Track.h"
#include "platform/FileCopy.h"
#include "support/ChildProcess.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "ui/Popup.h"
#include "util/FolderLock.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

constexpr const char* kNotOwnedLine = "Another Tessaro is running with the documents folder";

// Lines that must never appear: a save or an install that failed, or another instance's
// temporary removed as if it were a leftover.
const char* const kFailureLines[] = {"cannot save", "were not installed", "unfinished file", "timbre not found",
                                     "not installed"};

// Several programs started at once, each with its output in a file of its own.
struct StartedPrograms {
  TempDir outputs;
  std::vector<std::unique_ptr<ChildProcess>> children;

  bool start(ChildSpec spec) {
    const std::string file = outputs.file("out" + std::to_string(children.size()));
    spec.outputFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    children.push_back(std::make_unique<ChildProcess>());
    const bool started = children.back()->start(spec);
    ::close(spec.outputFd);
    return started;
  }
  bool waitAll() {
    for (auto& child : children)
      if (!child->waitExit(std::chrono::seconds(180))) return false;
    return true;
  }
  std::string output(size_t i) const { return outputs.read("out" + std::to_string(i)); }
  bool succeeded(size_t i) const {
    return WIFEXITED(children[i]->status()) && WEXITSTATUS(children[i]->status()) == 0;
  }
};

bool headlessUnavailable(const std::string& output) { return output.find("no headless OpenGL ES") != std::string::npos; }

std::vector<std::string> entriesNamed(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace

// Eight starts at once on one empty documents folder: one owns it and installs the whole
// factory set; every other one says so, exits non-zero and touches nothing. One more start then
// finds exactly what a fresh start makes.
TEST(FolderLockRun, EightStartsOnOneEmptyFolderInstallTheWholeFactorySetOnce) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  TempDir fresh;
  std::string freshOutput;
  const int freshStatus = runChild(headlessProgram(fresh, {"--frames", "30"}), freshOutput, std::chrono::seconds(120));
  if (headlessUnavailable(freshOutput)) GTEST_SKIP() << "no headless OpenGL ES here";
  ASSERT_EQ(freshStatus, 0) << freshOutput;
  const auto presets = fileSnapshot(fresh.file("docs/presets"));
  const auto timbres = fileSnapshot(fresh.file("docs/categories"));
  ASSERT_FALSE(presets.empty());
  ASSERT_FALSE(timbres.empty());

  TempDir dir;
  StartedPrograms starts;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(starts.start(headlessProgram(dir, {"--frames", "30"})));
  ASSERT_TRUE(starts.waitAll());
  int owners = 0;
  for (size_t i = 0; i < starts.children.size(); ++i) {
    SCOPED_TRACE("start " + std::to_string(i));
    const std::string out = starts.output(i);
    for (const char* line : kFailureLines) EXPECT_EQ(out.find(line), std::string::npos) << out;
    if (starts.succeeded(i)) {
      ++owners;
      continue;
    }
    // Refused at once, plainly, naming the folder, and before it did anything to it.
    EXPECT_NE(out.find(kNotOwnedLine), std::string::npos) << out;
    EXPECT_NE(out.find(dir.file("docs")), std::string::npos) << out;
    EXPECT_EQ(out.find("Filestructure"), std::string::npos) << out;
  }
  EXPECT_GE(owners, 1);
  EXPECT_EQ(fileSnapshot(dir.file("docs/presets")), presets);
  EXPECT_EQ(fileSnapshot(dir.file("docs/categories")), timbres);

  std::string again;
  ASSERT_EQ(runChild(headlessProgram(dir, {"--frames", "2"}), again, std::chrono::seconds(120)), 0) << again;
  for (const char* line : kFailureLines) EXPECT_EQ(again.find(line), std::string::npos) << again;
  EXPECT_EQ(fileSnapshot(dir.file("docs/presets")), presets);
  EXPECT_EQ(fileSnapshot(dir.file("docs/categories")), timbres);
}

// Eight starts at once, each with a documents folder of its own and one shared caches folder
// (which then holds their user defaults too): all of them run, and no save fails.
TEST(FolderLockRun, EightStartsSharingOneCachesFolderAllSaveTheirSettings) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  TempDir dir;
  StartedPrograms starts;
  for (int i = 0; i < 8; ++i) {
    ChildSpec spec;
    spec.argv = {TESSARO_APP_PATH, "--headless", "--documents", dir.file("docs" + std::to_string(i)), "--caches",
                 dir.file("caches"), "--resources", TESSARO_BUNDLE_DIR, "--frames", "30"};
    ASSERT_TRUE(starts.start(spec));
  }
  ASSERT_TRUE(starts.waitAll());
  if (headlessUnavailable(starts.output(0))) GTEST_SKIP() << "no headless OpenGL ES here";
  for (size_t i = 0; i < starts.children.size(); ++i) {
    SCOPED_TRACE("start " + std::to_string(i));
    const std::string out = starts.output(i);
    EXPECT_TRUE(starts.succeeded(i)) << out;
    for (const char* line : kFailureLines) EXPECT_EQ(out.find(line), std::string::npos) << out;
  }
  EXPECT_TRUE(entriesNamed(dir.file("caches"), "user-defaults.tmp-").empty());
}

// A start stopped while it installs the factory presets (killed there later) holds the folder:
// another process cannot lock it, another program refuses it and leaves it exactly as it is.
// Once the holder is dead, the folder is free, and the next start finishes the install.
TEST(FolderLockRun, TheLockLivesWithItsHolderAndGoesWhenItDies) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  TempDir dir;
  ChildSpec first = headlessProgram(dir, {"--frames", "2"});
  first.setEnv = {{"TESSARO_TEST_STOP_AT", "factory-copy:3"}};
  ChildProcess holder;
  ASSERT_TRUE(holder.start(first)) << holder.why();
  ASSERT_TRUE(holder.waitStopped(std::chrono::seconds(120))) << "the first start never copied a factory file";

  FolderLock lock;
  EXPECT_EQ(lock.acquire(dir.file("docs")), FolderLockResult::Busy);
  const auto before = fileSnapshot(dir.file("docs"));
  ASSERT_FALSE(entriesNamed(dir.file("docs"), "presets.tmp-").empty()) << "the install is under way";
  std::string refused;
  EXPECT_NE(runChild(headlessProgram(dir, {"--frames", "2"}), refused, std::chrono::seconds(60)), 0);
  EXPECT_NE(refused.find(kNotOwnedLine), std::string::npos) << refused;
  EXPECT_EQ(fileSnapshot(dir.file("docs")), before) << refused;

  kill(holder.pid(), SIGKILL);
  ASSERT_TRUE(holder.waitExit(std::chrono::seconds(30)));
  EXPECT_EQ(lock.acquire(dir.file("docs")), FolderLockResult::Taken) << lock.error();
  lock.release();

  std::string next;
  ASSERT_EQ(runChild(headlessProgram(dir, {"--frames", "2"}), next, std::chrono::seconds(120)), 0) << next;
  EXPECT_TRUE(entriesNamed(dir.file("docs"), "presets.tmp-").empty()) << next;
  EXPECT_EQ(fileSnapshot(dir.file("docs/presets")), fileSnapshot(std::string(TESSARO_BUNDLE_DIR) + "/assets/presets"));
}

// A mix-down exported to "export" and killed after its hidden copy was written, before it was
// named: the next start removes the copy, and only it.
TEST(FolderLockRun, AnExportKilledBeforeItsCopyWasNamedLeavesNothingAfterTheNextStart) {
  Point tab, trackMenu, loadClip, options, mix;
  {
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    tab = rigTabCentre(bar, 4);
    RigTaps taps;
    rig.runScript(taps.tap(tab));
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    ASSERT_TRUE(rig.runFramesUntil([&] { return ft->pageBuilt; }, 600));
    auto* menu = dynamic_cast<Popup*>(ft->tracks[0]->trackMenu);
    ASSERT_NE(menu, nullptr);
    trackMenu = windowCentre(menu);
    rig.runScript(taps.tap(trackMenu));
    ASSERT_TRUE(menu->_open);
    ASSERT_EQ(menu->_items[0], "Load Clip");
    loadClip = {menu->absoluteOrigin().x + menu->_frame.w / 2.0f, menu->absoluteOrigin().y + float(menu->_rowHeight) * 0.5f};
    menu->close();
    View* optionsButton = mainWindow->findView("4trk:options");
    ASSERT_NE(optionsButton, nullptr);
    options = windowCentre(optionsButton);
    Popup* project = fourTrackMenus.projectMenu;
    rig.runScript(taps.tap(options));
    ASSERT_TRUE(project->_open);
    ASSERT_EQ(project->_items[6], "Mix to AudioShare");
    mix = {project->absoluteOrigin().x + project->_frame.w / 2.0f,
           project->absoluteOrigin().y + float(project->_rowHeight) * 6.5f};
  }

  TempDir dir;
  writeToneFile(dir.file("song.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 22050, 1000.0);
  // A folder the app laid out and owns, holding an earlier export of the user's.
  std::string first;
  ASSERT_EQ(runChild(headlessProgram(dir, {"--frames", "2"}), first, std::chrono::seconds(120)), 0) << first;
  dir.write("docs/export/Kept.wav", "an earlier export\n");
  RigTaps taps;
  const std::string script = "frames 5\n" + taps.tap(tab) + "frames 30\n" + taps.tap(trackMenu) + taps.tap(loadClip) +
                             "pick " + dir.file("song.wav") + "\nframes 3\n" + taps.tap(options) + taps.tap(mix) +
                             "frames 60\nquit\n";
  dir.write("run.txt", script);
  ChildSpec run = headlessProgram(dir, {"--seed", "1", "--script", dir.file("run.txt")});
  run.setEnv = {{"TESSARO_TEST_STOP_AT", "free-name-copy"}};
  ChildProcess child;
  ASSERT_TRUE(child.start(run)) << child.why();
  ASSERT_TRUE(child.waitStopped(std::chrono::seconds(120))) << "the export never reached its copy";
  const std::vector<std::string> copies = entriesNamed(dir.file("docs/export"), kFreeNameCopyPrefix);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(isFreeNameCopyTemporary(copies[0])) << copies[0];
  kill(child.pid(), SIGKILL);
  ASSERT_TRUE(child.waitExit(std::chrono::seconds(30)));

  std::string next;
  ASSERT_EQ(runChild(headlessProgram(dir, {"--frames", "2"}), next, std::chrono::seconds(120)), 0) << next;
  EXPECT_NE(next.find("removed 1 unfinished file"), std::string::npos) << next;
  EXPECT_TRUE(entriesNamed(dir.file("docs/export"), kFreeNameCopyPrefix).empty());
  EXPECT_EQ(dir.read("docs/export/Kept.wav"), "an earlier export\n");
}

#endif
