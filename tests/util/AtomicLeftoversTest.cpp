// The start-up clean-up of temporaries in a folder that instances share: a temporary goes only
// when its writer is gone, and a save running beside a clean-up never fails for it.
#include "util/AtomicWrite.h"

#include "support/TempDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

}  // namespace

// A temporary whose writer still holds it stays; the moment the writer's descriptor is gone (as
// when its process dies), the next clean-up removes it.
TEST(AtomicLeftovers, ALiveWritersTemporaryStaysAndGoesOnceItsWriterIsGone) {
  TempDir dir;
  std::string file = atomicTemporaryTemplate(dir.file("user-defaults"));
  const int fd = createLockedTemporary(file);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(isAtomicTemporaryName(file.substr(file.rfind('/') + 1))) << file;
  std::string folder = atomicTemporaryTemplate(dir.file("presets"));
  const int folderFd = createLockedTemporaryFolder(folder);
  ASSERT_GE(folderFd, 0);
  dir.write(folder.substr(dir.path().size() + 1) + "/Keys/A.preset", "preset = {}\n");

  EXPECT_EQ(removeAtomicLeftovers(dir.path()), 0);
  EXPECT_FALSE(removeIfWriterGone(folder, true));
  EXPECT_TRUE(pathExists(file));
  EXPECT_TRUE(pathExists(folder + "/Keys/A.preset"));

  close(fd);
  close(folderFd);
  EXPECT_EQ(removeAtomicLeftovers(dir.path()), 1);
  EXPECT_TRUE(removeIfWriterGone(folder, true));
  EXPECT_FALSE(pathExists(file));
  EXPECT_FALSE(pathExists(folder));
}

// Only plain files of the exact pattern, as lstat shows them: links, folders, other names stay.
TEST(AtomicLeftovers, OnlyPlainFilesOfTheExactPatternAreRemoved) {
  TempDir dir;
  dir.write("target", "the link's target\n");
  struct Case {
    const char* name;
    enum { File, Link, Folder } kind;
    bool removed;
  } const cases[] = {
      {"a.tmp-Ab12Zz", Case::File, true},       {"a.tmp-Ab12Z", Case::File, false},
      {"a.tmp-Ab12Zz7", Case::File, false},     {".tmp-Ab12Zz", Case::File, false},
      {"a.tmp-Ab1_Zz", Case::File, false},      {"b.tmp-LINK01", Case::Link, false},
      {"c.tmp-FOLDR1", Case::Folder, false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    if (c.kind == Case::File) dir.write(c.name, "x");
    if (c.kind == Case::Link) {
      ASSERT_EQ(symlink(dir.file("target").c_str(), path.c_str()), 0);
    }
    if (c.kind == Case::Folder) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
  }
  removeAtomicLeftovers(dir.path());
  for (const Case& c : cases) EXPECT_EQ(pathExists(dir.file(c.name)), !c.removed) << c.name;
  EXPECT_EQ(dir.read("target"), "the link's target\n");
}

// The fault seen with instances sharing a caches folder: one's start-up clean-up removed the
// other's temporary in the middle of a settings save, which then failed. Here a clean-up runs
// over and over beside a writer: every save succeeds and holds its bytes.
TEST(AtomicLeftovers, SavesBesideARunningCleanUpNeverFail) {
  TempDir dir;
  const std::string target = dir.file("user-defaults");
  std::atomic<bool> writing{true};
  std::atomic<int> cleanUps{0};
  std::thread cleaner([&] {
    while (writing.load()) {
      removeAtomicLeftovers(dir.path());
      cleanUps.fetch_add(1);
    }
  });
  int failed = 0;
  std::string firstError;
  for (int i = 0; i < 300; ++i) {
    std::string error;
    const std::string bytes = "save " + std::to_string(i) + "\n";
    if (!writeFileAtomically(target, bytes, &error) || dir.read("user-defaults") != bytes) {
      if (failed++ == 0) firstError = error;
    }
    std::string copyError;
    if (copyFileAtPath(target, dir.file("copy"), &copyError) != 0 && failed++ == 0) firstError = copyError;
  }
  writing.store(false);
  cleaner.join();
  EXPECT_EQ(failed, 0) << firstError;
  EXPECT_GT(cleanUps.load(), 0);
  EXPECT_EQ(removeAtomicLeftovers(dir.path()), 0) << "a finished save leaves no temporary";
}
