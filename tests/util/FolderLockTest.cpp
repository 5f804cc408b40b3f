// The folder lock within one process: one holder at a time, and only on a real folder. (Across
// processes, and after the holder dies: tests/app/FolderLockRunTest.cpp.)
#include "util/FolderLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(FolderLock, OneHolderAtATimeAndFreeAgainOnceReleased) {
  TempDir dir;
  FolderLock first, second;
  ASSERT_EQ(first.acquire(dir.path() + "/"), FolderLockResult::Taken) << first.error();
  EXPECT_TRUE(first.held());
  EXPECT_EQ(second.acquire(dir.path()), FolderLockResult::Busy);
  EXPECT_FALSE(second.held());
  EXPECT_NE(second.error().find(dir.path()), std::string::npos) << second.error();

  FolderLock moved = std::move(first);
  EXPECT_EQ(second.acquire(dir.path()), FolderLockResult::Busy) << "the moved lock is still held";
  moved.release();
  EXPECT_EQ(second.acquire(dir.path()), FolderLockResult::Taken) << second.error();
}

// Nothing but the folder itself is locked: a link to it, a file or a missing path are refused,
// and the lock makes no file of its own.
TEST(FolderLock, RefusesALinkAFileAndAMissingFolder) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("docs").c_str(), 0755), 0);
  ASSERT_EQ(symlink(dir.file("docs").c_str(), dir.file("link").c_str()), 0);
  dir.write("file", "x");
  for (const char* name : {"link", "file", "missing"}) {
    FolderLock lock;
    EXPECT_EQ(lock.acquire(dir.file(name)), FolderLockResult::NotFolder) << name;
    EXPECT_FALSE(lock.held()) << name;
  }
  FolderLock lock;
  ASSERT_EQ(lock.acquire(dir.file("docs")), FolderLockResult::Taken);
  EXPECT_EQ(rmdir(dir.file("docs").c_str()), 0) << "the locked folder holds nothing";
}
