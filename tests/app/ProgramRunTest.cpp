// The tessaro program itself, run headless as a user would: options, the rate line, scripts,
// deterministic audio and screenshots.
#include "BundleCheck.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"
#include "util/FileSystem.h"
#include "util/UserDefaults.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#ifdef TESSARO_APP_PATH

namespace {

struct Result {
  int status = -1;
  std::string out;
};

// Runs the program in `dir` with the bundle and `args`, after `environment` (assignments for
// env(1), may be empty); standard error joins the output.
Result runProgram(const TempDir& dir, const std::string& environment, const std::string& args) {
  const std::string cmd = std::string("cd '") + dir.path() + "' && env " + environment + " '" TESSARO_APP_PATH
                          "' --resources '" TESSARO_BUNDLE_DIR "' " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Runs the program with documents and caches in `dir`.
Result run(const TempDir& dir, const std::string& args) {
  return runProgram(dir, "", "--documents docs --caches caches " + args);
}

bool noHeadlessGl(const Result& r) {
  return r.out.find("no headless OpenGL ES context") != std::string::npos;
}

#define RUN_OR_SKIP(result, dir, args)                                         \
  if (!missingBundleContent().empty())                                         \
    GTEST_SKIP() << "the bundle lacks " << missingBundleContent();             \
  Result result = run(dir, args);                                              \
  if (noHeadlessGl(result)) GTEST_SKIP() << "no headless OpenGL ES here: " << result.out

}  // namespace

TEST(ProgramRun, HelpVersionAndBadOptions) {
  TempDir dir;
  Result help = run(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: tessaro [options]"), std::string::npos);
  Result version = run(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("Tessaro ", 0), 0u);
  Result bad = run(dir, "--headless --size 10x10");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.out.find("--size"), std::string::npos);
}

TEST(ProgramRun, RefusesTheHomeFolderAsDocuments) {
  TempDir dir;
  Result r = run(dir, "--headless --frames 1 --documents \"$HOME\"");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("refusing"), std::string::npos) << r.out;
}

TEST(ProgramRun, ScriptErrorsStopWithTheLineNumber) {
  TempDir dir;
  dir.write("bad.txt", "frames 2\n# fine\nfly away\nframes 3\n");
  Result r = run(dir, "--headless --script bad.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("bad.txt:3: unknown command 'fly'"), std::string::npos) << r.out;
  Result missing = run(dir, "--headless --script nowhere.txt");
  EXPECT_EQ(missing.status, 1);
}

TEST(ProgramRun, SameSeedGivesIdenticalAudio) {
  TempDir dir;
  dir.write("play.txt",
            "frames 5\n"
            "host-midi 90 45 64\n"
            "frames 20\n"
            "host-midi 80 45 00\n"
            "frames 10\n"
            "quit\n");
  RUN_OR_SKIP(a, dir, "--headless --seed 7 --script play.txt --wav a.wav");
  ASSERT_EQ(a.status, 0) << a.out;
  Result b = run(dir, "--headless --seed 7 --script play.txt --wav b.wav");
  ASSERT_EQ(b.status, 0) << b.out;
  const std::string wa = dir.read("a.wav"), wb = dir.read("b.wav");
  // 35 frames at 44100 Hz in buffers of 256 frames, 16-bit stereo after the 44-byte header.
  EXPECT_EQ(wa.size(), 44u + (44100 * 35 / 60 / 256) * 256 * 4);
  EXPECT_EQ(wa, wb);
  // The note is heard: the factory timbres were copied into the new documents folder and loaded.
  int peak = 0;
  for (size_t i = 44; i + 1 < wa.size(); i += 2) {
    const int sample = static_cast<int16_t>(uint8_t(wa[i]) | (uint8_t(wa[i + 1]) << 8));
    peak = std::max(peak, std::abs(sample));
  }
  EXPECT_GT(peak, 1000);
  EXPECT_TRUE(pathIsDirectory(dir.file("docs/categories/Saw")));
}

// A run given its own folders keeps the random patch's skipped categories with them (or in
// --config's folder) and never reads or writes the user's configuration folder; a run without
// them uses $XDG_CONFIG_HOME/tessaro. Each run writes the file it uses: every category is
// skipped in it, and the list of categories turns the first one on again at start-up.
TEST(ProgramRun, RunsWithTheirOwnFoldersKeepTheirUserDefaultsApart) {
  struct Case {
    const char* what;
    const char* options;
    const char* kept;  // the user defaults file the run uses
  };
  const Case cases[] = {
      {"own documents and caches", "--documents docs --caches caches", "caches/user-defaults"},
      {"an explicit config folder", "--documents docs --caches caches --config settings", "settings/user-defaults"},
      {"own caches alone", "--caches caches", "caches/user-defaults"},
      {"own documents alone", "--documents docs", "xdg-cache/tessaro/user-defaults"},
      {"the user's own folders", "", "xdg-config/tessaro/user-defaults"},
  };
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  std::string allSkipped;
  for (const std::string& category : listDirectoryAtPath(TESSARO_BUNDLE_DIR "assets/samples", false))
    allSkipped += "Skips\t" + category + "\ttrue\n";
  ASSERT_FALSE(allSkipped.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    makeDirectoriesAtPath(dir.file("xdg-config"), 1);
    dir.write(c.kept, allSkipped);
    const std::string environment = "HOME='" + dir.file("home") + "' XDG_DATA_HOME='" + dir.file("xdg-data") +
                                    "' XDG_CACHE_HOME='" + dir.file("xdg-cache") + "' XDG_CONFIG_HOME='" +
                                    dir.file("xdg-config") + "'";
    const Result r = runProgram(dir, environment, std::string("--headless --frames 1 ") + c.options);
    if (noHeadlessGl(r)) GTEST_SKIP() << "no headless OpenGL ES here: " << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    int bad = -1;
    const UserDefaultsData kept = parseUserDefaults(dir.read(c.kept), &bad);
    EXPECT_EQ(bad, 0);
    int enabled = 0;
    for (const auto& [category, skipped] : kept.at("Skips")) enabled += skipped == "false";
    EXPECT_EQ(enabled, 1) << dir.read(c.kept);
    if (std::string(c.kept).rfind("xdg-config/", 0) != 0) {
      EXPECT_TRUE(listDirectoryAtPath(dir.file("xdg-config"), false).empty()) << "the user's configuration folder";
    }
  }
}

// One run per screen size, each with a rate (and buffer) that the headless device grants, so
// the rate line shows the engine's blocks for them.
// Audio the disk refuses (a full file system under --wav) is an error with the file's name and
// status 1, never "audio written".
TEST(ProgramRun, AWavFileTheDiskRefusesIsAnError) {
  TempDir dir;
  SmallDisk disk(dir.file("disk"), 64);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  RUN_OR_SKIP(r, dir, "--headless --frames 120 --wav disk/out.wav");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("tessaro: the audio could not all be written to disk/out.wav: "), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("audio written to"), std::string::npos) << r.out;
}

TEST(ProgramRun, ScreenshotsHaveThePixelSizeOfTheScreenAndRatesAreGranted) {
  struct Case {
    const char* size;
    const char* more;
    unsigned w, h;
    const char* rateLine;
  };
  const Case cases[] = {
      {"1024x768", " --rate 48000", 1024, 768, "SR=48000.000000 N=256 ControlSteps=2 NStep=128\n"},
      {"1366x1024", " --rate 96000 --buffer 1024", 1366, 1024,
       "SR=96000.000000 N=1024 ControlSteps=4 NStep=256\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RUN_OR_SKIP(r, dir, std::string("--headless --frames 3 --screenshot shot.png --size ") + c.size +
                            c.more);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.rateLine), std::string::npos) << r.out;
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, dir.file("shot.png").c_str())) << c.size;
    EXPECT_EQ(img.width, c.w);
    EXPECT_EQ(img.height, c.h);
    png_image_free(&img);
  }
}

#endif  // TESSARO_APP_PATH
