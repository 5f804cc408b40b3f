// The start-up clean-up knows every temporary the app writes, and removes one only when its
// writer is gone: another instance sharing the caches folder may be writing it right now.
#include "DocumentsLayout.h"

#include "support/TempDir.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SharedFolderLeftoversTest : public ::testing::Test {
 protected:
  SharedFolderLeftoversTest() : fs(dir.file("bundle/"), dir.file("documents/"), dir.file("caches/")) {
    dir.write("bundle/assets/presets/Basses/Low.preset", "preset = {}\n");
    dir.write("bundle/assets/global.config", "midiIn = 'Off'\n");
    dir.write("bundle/assets/samples/Pads/Air.wav", "factory");
    mkdir(dir.file("documents").c_str(), 0755);
    mkdir(dir.file("caches").c_str(), 0755);
  }
  ~SharedFolderLeftoversTest() override {
    for (int fd : liveWriters) close(fd);
  }

  // A temporary that a live writer (this process) holds, as createLockedTemporary leaves it.
  std::string live(const std::string& folder, const std::string& pattern, int suffix = 0) {
    std::string path = dir.file(folder + "/" + pattern);
    const int fd = createLockedTemporary(path, suffix);
    EXPECT_GE(fd, 0) << path;
    liveWriters.push_back(fd);
    return path;
  }

  int cleanUp(bool owned) {
    testing::internal::CaptureStdout();
    const int removed = removeUnfinishedWrites(fs, owned);
    testing::internal::GetCapturedStdout();
    return removed;
  }

  TempDir dir;
  FileSystem fs;
  std::vector<int> liveWriters;
};

}  // namespace

TEST_F(SharedFolderLeftoversTest, EveryKindOfTemporaryGoesOnlyOnceItsWriterIsGone) {
  dir.write("outside/keep.wav", "outside");
  for (const char* folder : {"documents/clipboard", "documents/export"}) {
    const std::string f = folder;
    dir.write(f + "/.copy-Ab12Cd", "half a copy");
    dir.write(f + "/.copy-abc12", "the user's");
    dir.write(f + "/.copy-abc1234", "the user's");
    dir.write(f + "/copy-Ab12Cd", "the user's");
    ASSERT_EQ(symlink(dir.file("outside/keep.wav").c_str(), dir.file(f + "/.copy-Link01").c_str()), 0);
  }
  const std::string liveCopy = live("documents/export", ".copy-XXXXXX");
  dir.write("caches/Ab12Cd_abstate.preset", "a killed restore's scratch");
  dir.write("caches/Ab12C_abstate.preset", "another name");
  const std::string liveScratch = live("caches", "XXXXXX_abstate.preset", int(std::string("_abstate.preset").size()));
  dir.write("caches/_munged/Pads_Air.tmp-Qw12Er", "half a timbre");
  const std::string liveTimbre = live("caches/_munged", "Pads_Glass.tmp-XXXXXX");
  const std::string liveDefaults = live("caches", "user-defaults.tmp-XXXXXX");
  std::string liveInstall = dir.file("documents/presets.tmp-XXXXXX");
  const int installFd = createLockedTemporaryFolder(liveInstall);
  ASSERT_GE(installFd, 0);
  liveWriters.push_back(installFd);

  EXPECT_EQ(cleanUp(true), 4);
  for (const char* folder : {"documents/clipboard", "documents/export"}) {
    SCOPED_TRACE(folder);
    const std::string f = folder;
    EXPECT_FALSE(pathExists(dir.file(f + "/.copy-Ab12Cd")));
    for (const char* kept : {".copy-abc12", ".copy-abc1234", "copy-Ab12Cd", ".copy-Link01"})
      EXPECT_TRUE(pathExists(dir.file(f + "/" + kept))) << kept;
  }
  EXPECT_FALSE(pathExists(dir.file("caches/Ab12Cd_abstate.preset")));
  EXPECT_TRUE(pathExists(dir.file("caches/Ab12C_abstate.preset")));
  EXPECT_FALSE(pathExists(dir.file("caches/_munged/Pads_Air.tmp-Qw12Er")));
  for (const std::string& path : {liveCopy, liveScratch, liveTimbre, liveDefaults, liveInstall})
    EXPECT_TRUE(pathExists(path)) << path << " is being written";
  EXPECT_EQ(dir.read("outside/keep.wav"), "outside");

  // The writers die: the next clean-up removes what they left.
  for (int fd : liveWriters) close(fd);
  liveWriters.clear();
  EXPECT_EQ(cleanUp(true), 5);
  for (const std::string& path : {liveCopy, liveScratch, liveTimbre, liveDefaults, liveInstall})
    EXPECT_FALSE(pathExists(path)) << path;
}

// In a documents folder Tessaro does not own, names of its patterns may be the user's: they stay.
TEST_F(SharedFolderLeftoversTest, CopiesInAFolderNotOwnedStay) {
  dir.write("documents/clipboard/.copy-Ab12Cd", "the user's");
  dir.write("documents/export/.copy-Ef34Gh", "the user's");
  EXPECT_EQ(cleanUp(false), 0);
  EXPECT_TRUE(pathExists(dir.file("documents/clipboard/.copy-Ab12Cd")));
  EXPECT_TRUE(pathExists(dir.file("documents/export/.copy-Ef34Gh")));
}

// The instance's working folder: a mix-down's or an import's temporary goes once its writer is
// gone, never while it lives; the clipboard record's temporary goes while no writer holds the
// record (in a folder Tessaro owns only), and other instances' working folders are not looked at.
TEST_F(SharedFolderLeftoversTest, TheWorkingFolderAndTheClipboardRecordLeaveNothing) {
  fs.setWorkRoot(dir.file("caches/work/0123456789abcdef/"));
  dir.write("caches/work/0123456789abcdef/_clipboard.wav.tmp-Ab12Cd", "a killed mix");
  dir.write("caches/work/0123456789abcdef/_clipboard.wav.part", "an older version's");
  dir.write("caches/work/fedcba9876543210/_clipboard.wav.tmp-Ab12Cd", "another instance's");
  const std::string liveMix = live("caches/work/0123456789abcdef", "_clipboard.wav.tmp-XXXXXX");
  dir.write("documents/clipboard/.tessaro-copies.new", "a killed record");

  EXPECT_EQ(cleanUp(false), 1);
  EXPECT_FALSE(pathExists(dir.file("caches/work/0123456789abcdef/_clipboard.wav.tmp-Ab12Cd")));
  EXPECT_TRUE(pathExists(liveMix)) << "being written";
  EXPECT_TRUE(pathExists(dir.file("caches/work/0123456789abcdef/_clipboard.wav.part")));
  EXPECT_TRUE(pathExists(dir.file("caches/work/fedcba9876543210/_clipboard.wav.tmp-Ab12Cd")));
  EXPECT_TRUE(pathExists(dir.file("documents/clipboard/.tessaro-copies.new"))) << "not Tessaro's folder";

  EXPECT_EQ(cleanUp(true), 1);
  EXPECT_FALSE(pathExists(dir.file("documents/clipboard/.tessaro-copies.new")));
  for (int fd : liveWriters) close(fd);
  liveWriters.clear();
  EXPECT_EQ(cleanUp(true), 1);
  EXPECT_FALSE(pathExists(liveMix));
}
