// A preset that would run for minutes, in the built program: as the start-up's "Default" and as
// the preset that the first MIDI program change chooses. Left alone, the run goes on to its end:
// the file is stopped at the time limit, the log names it, and a C-E-G chord after it sounds. A
// SIGTERM that comes while the file runs stops the file (the log says it was not read because the
// app quits, not that it ran too long) and the program ends in order, with status 0: in the
// headless program and in the desktop shell's window (SDL's offscreen video).
#include "BundleCheck.h"
#include "ChordScript.h"
#include "HeadlessProgram.h"
#include "SlowPresetText.h"
#include "XvfbTestDisplay.h"
#include "support/ChildProcess.h"
#include "support/SideBySide.h"
#include "support/SignalLevel.h"
#include "support/TempDir.h"
#include "support/WavSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

const std::string kChordThenQuit = std::string(kChordScript) + "quit\n";

enum class Way { StartUp, ProgramChange };

struct Case {
  const char* what;
  Way way;
};

// The documents folder with the factory presets and the slow file among them; returns the
// script lines that bring the slow file in (nothing more at start-up, a program change of its
// row otherwise), or "" when its row is not found.
std::string prepare(const TempDir& dir, Way way, std::string& file) {
  namespace fs = std::filesystem;
  const std::string presets = dir.file("docs/presets");
  fs::create_directories(dir.file("docs"));
  fs::copy(std::string(TESSARO_BUNDLE_DIR) + "assets/presets", presets, fs::copy_options::recursive);
  file = way == Way::StartUp ? "Default.preset" : "Slow.preset";
  dir.write("docs/presets/" + file, kSlowPresetText);
  if (way == Way::StartUp) return "frames 2\n";
  // The list holds the folder's ".preset" files by name.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(presets)) {
    const std::string name = entry.path().filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.substr(dot + 1) == "preset") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  const auto row = std::find(names.begin(), names.end(), file);
  if (row != names.end()) {
    char line[32];
    std::snprintf(line, sizeof line, "midi C0 %02X\nframes 3\n", int(row - names.begin()));
    return line;
  }
  return std::string();
}

double soundLevel(const std::string& wav) { return rmsOf(wavSamples16(wav)); }

// A SIGTERM to `child`, stopped while `file` runs, then a SIGCONT: the program ends in order,
// with status 0, and its log ("log.txt" in `dir`) says that the file was not read because the
// app quits, never that it ran too long, nor that a file read after it could not be read.
void expectSigtermEndsInOrder(ChildProcess& child, const TempDir& dir, const std::string& file) {
  ASSERT_EQ(kill(child.pid(), SIGTERM), 0);
  ASSERT_EQ(kill(child.pid(), SIGCONT), 0);
  ASSERT_TRUE(child.waitExit(std::chrono::seconds(30))) << "the quit was not honoured:\n" << dir.read("log.txt");
  const std::string text = dir.read("log.txt");
  ASSERT_TRUE(WIFEXITED(child.status())) << text;
  EXPECT_EQ(WEXITSTATUS(child.status()), 0) << text;
  EXPECT_NE(text.find("Not read, the app is quitting: presets/" + file), std::string::npos) << text;
  EXPECT_EQ(text.find("runs too long"), std::string::npos) << text;
  // Nor is any file that the quit kept from being read said to be unreadable or damaged.
  EXPECT_EQ(text.find("could not be read"), std::string::npos) << text;
  EXPECT_EQ(text.find("Settings not loaded"), std::string::npos) << text;
}

const Case kCases[] = {
    {"slow Default at start-up", Way::StartUp},
    {"slow preset by the first program change", Way::ProgramChange},
};

}  // namespace

TEST(SlowPresetQuitRun, TheRunGoesOnPastTheSlowFileNamesItAndPlaysAfterIt) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  // The two cases share nothing: their programs run side by side.
  constexpr size_t kCount = sizeof kCases / sizeof kCases[0];
  std::vector<std::string> outputs(kCount);
  sideBySide(kCount, [&](size_t i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string file;
    const std::string reach = prepare(dir, c.way, file);
    ASSERT_FALSE(reach.empty());
    dir.write("script.txt", reach + kChordThenQuit);
    std::string& output = outputs[i];
    // A bound on the wait, not a measure of speed: without a limit on the file's time alone it
    // would take minutes. The file's limit counts its own time, which a busy machine stretches on
    // the wall clock: the bound leaves room for that within the test's limit.
    const int status = runChild(
        headlessProgram(dir, {"--seed", "1", "--script", dir.file("script.txt"), "--wav", dir.file("sound.wav")}),
        output, std::chrono::seconds(100));
    if (output.find("no headless OpenGL ES") != std::string::npos) return;  // skipped below
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Preset not loaded: The preset file runs too long (more than 1 second): presets/" + file),
              std::string::npos)
        << output;
    EXPECT_GT(soundLevel(dir.read("sound.wav")), 500.0) << "the chord is silent";
  });
  if (outputs[0].find("no headless OpenGL ES") != std::string::npos) GTEST_SKIP() << "no headless OpenGL ES here";
}

TEST(SlowPresetQuitRun, ASigtermWhileTheFileRunsEndsTheProgramInOrder) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string file;
    const std::string reach = prepare(dir, c.way, file);
    ASSERT_FALSE(reach.empty());
    // Frames enough for minutes: only the quit ends this run.
    dir.write("script.txt", reach + "frames 36000\n");
    const std::string log = dir.file("log.txt");
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    ChildSpec spec = headlessProgram(dir, {"--seed", "1", "--script", dir.file("script.txt")});
    // The program stops itself once a file has run a tenth of a second: the file really runs
    // when the SIGTERM comes.
    spec.setEnv = {{"TESSARO_TEST_STOP_AT", "lua-file-runs"}};
    spec.outputFd = out;
    ChildProcess child;
    ASSERT_TRUE(child.start(spec)) << child.why();
    ::close(out);
    // A guard on the start-up, which a busy machine stretches: the stop comes after the file has
    // used a tenth of a second of its own time, however long the wait for a core.
    if (!child.waitStopped(std::chrono::seconds(90))) {
      const std::string text = dir.read("log.txt");
      if (text.find("no headless OpenGL ES") != std::string::npos) GTEST_SKIP() << "no headless OpenGL ES here";
      FAIL() << "no file ran long enough to stop at:\n" << text;
    }
    ASSERT_NO_FATAL_FAILURE(expectSigtermEndsInOrder(child, dir, file));
  }
}

TEST(SlowPresetQuitRun, ASigtermWhileTheFileRunsEndsTheDesktopShellInOrder) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  TempDir dir;
  std::string file;
  ASSERT_FALSE(prepare(dir, Way::StartUp, file).empty());
  const std::string log = dir.file("log.txt");
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(out, 0);
  ChildSpec spec;
  spec.argv = {TESSARO_APP_PATH, "--documents", dir.file("docs"), "--caches", dir.file("caches"), "--resources",
               TESSARO_BUNDLE_DIR};
  spec.setEnv = {{"SDL_VIDEODRIVER", "offscreen"},
                 {"XDG_RUNTIME_DIR", windowRunRuntimeDir(dir.path())},
                 {"ASAN_OPTIONS", windowRunAsanOptions()},
                 {"TESSARO_TEST_STOP_AT", "lua-file-runs"}};
  spec.outputFd = out;
  ChildProcess child;
  ASSERT_TRUE(child.start(spec)) << child.why();
  ::close(out);
  if (!child.waitStopped(std::chrono::seconds(90))) {
    const std::string text = dir.read("log.txt");
    if (text.find("cannot open the display") != std::string::npos ||
        text.find("cannot open the window") != std::string::npos || text.find("OpenGL ES") != std::string::npos)
      GTEST_SKIP() << "no offscreen SDL video with GL ES here: " << text;
    FAIL() << "no file ran long enough to stop at:\n" << text;
  }
  ASSERT_NO_FATAL_FAILURE(expectSigtermEndsInOrder(child, dir, file));
}

#endif
