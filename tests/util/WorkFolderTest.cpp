// The instance's own working folder under a shared caches folder: one per documents folder,
// named from its real path, locked while its instance lives, and worked in without the guard
// where the lock cannot be had. (Two running programs: tests/app/SharedCachesTakesRunTest.cpp.)
#include "util/WorkFolder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Folders {
  Folders() {
    for (const char* name : {"caches", "docsA", "docsB"}) mkdir(dir.file(name).c_str(), 0755);
    caches = dir.file("caches/");
  }
  std::string docs(const char* name) const { return dir.file(name) + "/"; }
  TempDir dir;
  std::string caches;
};

}  // namespace

TEST(WorkFolder, EachDocumentsFolderHasItsOwnFolderNamedFromItsRealPath) {
  Folders f;
  ASSERT_EQ(symlink(f.dir.file("docsA").c_str(), f.dir.file("linkA").c_str()), 0);
  const std::string a = workFolderName(f.docs("docsA"));
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_EQ(workFolderName(f.dir.file("docsA")), a) << "a trailing slash names the same folder";
  EXPECT_EQ(workFolderName(f.docs("linkA")), a) << "a link to it names the same folder";
  EXPECT_NE(workFolderName(f.docs("docsB")), a);

  std::string error;
  WorkFolder first, second;
  ASSERT_TRUE(first.open(f.caches, f.docs("docsA"), error)) << error;
  ASSERT_TRUE(second.open(f.caches, f.docs("docsB"), error)) << error;
  EXPECT_EQ(first.root(), f.caches + "work/" + a + "/");
  EXPECT_EQ(second.root(), f.caches + "work/" + workFolderName(f.docs("docsB")) + "/");
  EXPECT_TRUE(first.guarded());
  EXPECT_TRUE(second.guarded());
  EXPECT_TRUE(first.note().empty()) << first.note();
  struct stat info {};
  EXPECT_EQ(stat(first.root().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A name another live holder has (two paths of one hash, here the same documents twice) is
// passed by for the next; once the holder goes, the first name is taken again.
TEST(WorkFolder, ANameHeldByAnotherInstanceIsPassedBy) {
  Folders f;
  const std::string base = f.caches + "work/" + workFolderName(f.docs("docsA"));
  std::string error;
  WorkFolder first;
  ASSERT_TRUE(first.open(f.caches, f.docs("docsA"), error)) << error;
  {
    WorkFolder second;
    ASSERT_TRUE(second.open(f.caches, f.docs("docsA"), error)) << error;
    EXPECT_EQ(second.root(), base + "-2/");
    EXPECT_TRUE(second.guarded());
  }
  WorkFolder third;
  ASSERT_TRUE(third.open(f.caches, f.docs("docsA"), error)) << error;
  EXPECT_EQ(third.root(), base + "-2/") << "freed by the second, still held by the first";
  first = WorkFolder();
  WorkFolder fourth;
  ASSERT_TRUE(fourth.open(f.caches, f.docs("docsA"), error)) << error;
  EXPECT_EQ(fourth.root(), base + "/");
}

// A working folder that is a link the user made to a folder is worked in as it is, without the
// guard, and the note says so; a file in its place is passed by.
TEST(WorkFolder, ALinkIsUsedWithoutTheGuardAndAFileIsPassedBy) {
  Folders f;
  const std::string base = f.caches + "work/" + workFolderName(f.docs("docsA"));
  mkdir(f.dir.file("elsewhere").c_str(), 0755);
  mkdir((f.caches + "work").c_str(), 0700);
  ASSERT_EQ(symlink(f.dir.file("elsewhere").c_str(), base.c_str()), 0);
  std::string error;
  WorkFolder linked;
  ASSERT_TRUE(linked.open(f.caches, f.docs("docsA"), error)) << error;
  EXPECT_EQ(linked.root(), base + "/");
  EXPECT_FALSE(linked.guarded());
  EXPECT_NE(linked.note().find("without the guard"), std::string::npos) << linked.note();

  const std::string otherBase = f.caches + "work/" + workFolderName(f.docs("docsB"));
  f.dir.write("caches/work/" + workFolderName(f.docs("docsB")), "a file");
  WorkFolder passed;
  ASSERT_TRUE(passed.open(f.caches, f.docs("docsB"), error)) << error;
  EXPECT_EQ(passed.root(), otherBase + "-2/");
  EXPECT_TRUE(passed.guarded());
}

// The working folders of runs that ended go at a later start, with what they held; a live
// run's stays, and so do a link and a file in the working folders' place.
TEST(WorkFolder, TheFoldersOfRunsThatEndedGoAndALiveOnesStays) {
  Folders f;
  mkdir(f.dir.file("docsC").c_str(), 0755);
  std::string error;
  WorkFolder live, ended;
  ASSERT_TRUE(live.open(f.caches, f.docs("docsB"), error)) << error;
  ASSERT_TRUE(ended.open(f.caches, f.docs("docsC"), error)) << error;
  const std::string endedRoot = ended.root();
  f.dir.write(endedRoot.substr(f.dir.path().size() + 1) + "_project/trk0_clip0.wav", "a take of a run that ended");
  ended = WorkFolder();
  mkdir(f.dir.file("elsewhere").c_str(), 0755);
  ASSERT_EQ(symlink(f.dir.file("elsewhere").c_str(), (f.caches + "work/linked").c_str()), 0);
  f.dir.write("caches/work/afile", "x");

  WorkFolder own;
  ASSERT_TRUE(own.open(f.caches, f.docs("docsA"), error)) << error;
  EXPECT_EQ(own.removeAbandoned(f.caches), 1);
  struct stat info {};
  EXPECT_NE(lstat(endedRoot.c_str(), &info), 0) << "the ended run's folder is left";
  EXPECT_EQ(stat(live.root().c_str(), &info), 0) << "the live run's folder is gone";
  EXPECT_EQ(stat(own.root().c_str(), &info), 0);
  EXPECT_EQ(lstat((f.caches + "work/linked").c_str(), &info), 0);
  EXPECT_EQ(lstat((f.caches + "work/afile").c_str(), &info), 0);
  EXPECT_EQ(own.removeAbandoned(f.caches), 0);
}
