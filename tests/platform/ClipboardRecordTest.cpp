// The clipboard's record of the app's own copies: the trim removes only the copies it lists, each
// still the very file the app wrote; nothing the user put there, changed or linked, and nothing
// a bad record names, is removed or written through.
#include "platform/AudioClipboard.h"
#include "platform/ClipboardRecord.h"
#include "platform/FileCopy.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

std::string userCopyName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "copy-20200101-0000%02d.wav", i);
  return name;
}

// A documents folder in a temporary folder, and a take to copy.
struct Clipboard {
  Clipboard() {
    dir.write("take.wav", "RIFF a take");
    docs = dir.path() + "/";
    folder = clipboardFolder(docs);
  }
  // The app's copy of the take at `seconds` (all after the user's 2020 files); returns its name.
  std::string copy(long long seconds) {
    std::string placed, error;
    EXPECT_TRUE(copyIntoClipboard(docs, dir.file("take.wav"), 1700000000 + seconds, true, placed, error)) << error;
    return placed.substr(placed.rfind('/') + 1);
  }
  std::vector<std::string> recorded() const {
    std::vector<std::string> names;
    for (const RecordedCopy& c : parseClipboardRecord(dir.read("clipboard/" + std::string(kClipboardRecordName))))
      names.push_back(c.name);
    return names;
  }
  TempDir dir;
  std::string docs, folder;
};

}  // namespace

TEST(ClipboardRecord, OnlyWholeExactLinesNamingCopiesAreRead) {
  const std::string good = "copy-20260304-050607.wav 12 34 1700000000 999999999";
  struct Case {
    std::string text;
    size_t copies;
  };
  const Case cases[] = {
      {good + "\n", 1},
      {"# a comment\n" + good + "\n", 1},
      {good, 0},  // a last line cut short by the cap
      {good + "\n" + good + "\n", 1},  // a name twice
      {"copy-20260304-050607-2.wav 1 2 3 4\n" + good + "\n", 2},
      {"../copy-20260304-050607.wav 1 2 3 4\n", 0},
      {"/tmp/copy-20260304-050607.wav 1 2 3 4\n", 0},
      {"clipboard/copy-20260304-050607.wav 1 2 3 4\n", 0},
      {"mine.wav 1 2 3 4\n", 0},
      {"copy-20260304-050607.wav 1 2 3\n", 0},
      {"copy-20260304-050607.wav 1 2 3 4 5\n", 0},
      {"copy-20260304-050607.wav  1 2 3 4\n", 0},
      {"copy-20260304-050607.wav 1 2 3 4 \n", 0},
      {"copy-20260304-050607.wav -1 2 3 4\n", 0},
      {"copy-20260304-050607.wav 1 2 3 0x4\n", 0},
      {"copy-20260304-050607.wav 18446744073709551616 2 3 4\n", 0},
      {"copy-20260304-050607.wav 18446744073709551615 2 3 4\n", 1},
      {"copy-20260304-050607.wav 1 2 3 4\r\n", 0},
      {std::string("copy-20260304-050607.wav\0 1 2 3 4\n", 35), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseClipboardRecord(c.text).size(), c.copies) << c.text;

  const std::vector<RecordedCopy> copies = {{"copy-20260304-050607.wav", 1, 2, 3, 4},
                                            {"copy-20260304-050607-2.wav", ~0ULL, 0, 1700000000, 999999999}};
  EXPECT_EQ(parseClipboardRecord(formatClipboardRecord(copies)), copies);
}

// The found fault: files of the user's own named like copies were taken for the app's. Only the
// app's own copies are trimmed (the newest 20 of them stay); the user's files, a copy whose
// recording a kill cut short, and copies the user rewrote or replaced all stay.
TEST(ClipboardRecord, TheTrimRemovesOnlyTheAppsOwnOlderCopies) {
  Clipboard c;
  for (int i = 0; i < 30; ++i) c.dir.write("clipboard/" + userCopyName(i), "the user's " + std::to_string(i));
  c.dir.write("clipboard/mine.wav", "the user's own");
  // Placed like a copy, but killed before it was recorded.
  std::string unrecorded, error;
  ASSERT_TRUE(copyToFreeName(c.dir.file("take.wav"), c.folder, [](int) { return "copy-20210101-000000.wav"; },
                             unrecorded, error))
      << error;
  const std::string rewritten = c.copy(1);
  const std::string replaced = c.copy(2);
  {
    // Rewritten in place (same file, other bytes), and replaced by another file of that name.
    FILE* f = std::fopen((c.folder + "/" + rewritten).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("the user's edit, longer than the take", f);
    std::fclose(f);
    c.dir.write("replacement", "the user's replacement");
    ASSERT_EQ(::rename(c.dir.file("replacement").c_str(), (c.folder + "/" + replaced).c_str()), 0);
  }
  std::vector<std::string> own;
  for (int i = 0; i < 25; ++i) own.push_back(c.copy(100 + i));

  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(c.dir.read("clipboard/" + userCopyName(i)), "the user's " + std::to_string(i)) << userCopyName(i);
  EXPECT_EQ(c.dir.read("clipboard/mine.wav"), "the user's own");
  EXPECT_TRUE(pathExists(unrecorded));
  EXPECT_EQ(c.dir.read("clipboard/" + rewritten), "the user's edit, longer than the take");
  EXPECT_EQ(c.dir.read("clipboard/" + replaced), "the user's replacement");
  for (int i = 0; i < 25; ++i) EXPECT_EQ(pathExists(c.folder + "/" + own[i]), i >= 5) << own[i];
  EXPECT_EQ(c.recorded(), std::vector<std::string>(own.begin() + 5, own.end()));
  EXPECT_EQ(listClipboardCopies(c.folder).size(), 30u + 1 + 2 + 20);
}

// A record written by someone else can name only plain files of the copy pattern in the
// clipboard folder, as they are: not a path, not a link or what it points at, not a folder. Its
// own name and its temporary's, as links, are replaced and never written through.
TEST(ClipboardRecord, ABadRecordRemovesOrWritesNothingElse) {
  Clipboard c;
  c.dir.write("outside/copy-20200101-000000.wav", "outside");
  c.dir.write("outside/target.txt", "outside target");
  c.dir.write("outside/hard.txt", "outside hard");
  c.dir.write("clipboard/placeholder", "");
  const std::string outsideCopy = c.dir.file("outside/copy-20200101-000000.wav");
  struct stat st {};
  ASSERT_EQ(::stat(outsideCopy.c_str(), &st), 0);
  const std::string identity = std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
                               std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec);
  // A link and a folder of copy names, the first pointing at a file whose identity the record gives.
  ASSERT_EQ(::symlink(outsideCopy.c_str(), (c.folder + "/copy-20200101-000001.wav").c_str()), 0);
  ASSERT_EQ(::mkdir((c.folder + "/copy-20200101-000002.wav").c_str(), 0755), 0);
  c.dir.write("clipboard/copy-20200101-000002.wav/inside.wav", "inside a folder");
  std::string record = "../outside/copy-20200101-000000.wav " + identity + "\n" + outsideCopy + " " + identity +
                       "\n" + "copy-20200101-000001.wav " + identity + "\n" + "copy-20200101-000002.wav " +
                       identity + "\n";
  for (int i = 0; i < 40; ++i) record += "copy-20200101-0001" + std::to_string(10 + i) + ".wav 1 1 1 1\n";
  // The record as a link to an outside file: read as nothing, replaced by a file of its own.
  c.dir.write("outside/record.txt", record);
  ASSERT_EQ(::symlink(c.dir.file("outside/record.txt").c_str(), (c.folder + "/" + kClipboardRecordName).c_str()), 0);
  // The temporary's name as a hard link to an outside file.
  ASSERT_EQ(::link(c.dir.file("outside/hard.txt").c_str(), (c.folder + "/.tessaro-copies.new").c_str()), 0);

  for (int i = 0; i < 22; ++i) c.copy(i);
  EXPECT_EQ(c.recorded().size(), 20u);
  // The same lines in a record of its own, then more copies.
  c.dir.write("clipboard/" + std::string(kClipboardRecordName), record);
  for (int i = 0; i < 22; ++i) c.copy(100 + i);

  EXPECT_EQ(c.dir.read("outside/copy-20200101-000000.wav"), "outside");
  EXPECT_EQ(c.dir.read("outside/record.txt"), record);
  EXPECT_EQ(c.dir.read("outside/hard.txt"), "outside hard");
  EXPECT_TRUE(pathExists(c.folder + "/copy-20200101-000001.wav"));
  EXPECT_EQ(c.dir.read("clipboard/copy-20200101-000002.wav/inside.wav"), "inside a folder");
  EXPECT_EQ(c.dir.read("clipboard/placeholder"), "");
  ASSERT_EQ(::lstat((c.folder + "/" + kClipboardRecordName).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The first round's copies, dropped from the record the bad one replaced, are kept; of the
  // second round the newest 20 stay.
  EXPECT_EQ(c.recorded().size(), 20u);
  EXPECT_EQ(listClipboardCopies(c.folder).size(), 40u);
}

// While another instance updates the record (it holds the folder's lock), a copy neither waits
// nor trims: it is made and kept; the next copy trims the recorded ones again.
TEST(ClipboardRecord, WhileAnotherInstanceHoldsTheRecordNothingIsRemoved) {
  Clipboard c;
  for (int i = 0; i < 20; ++i) c.copy(i);
  const std::string before = c.dir.read("clipboard/" + std::string(kClipboardRecordName));
  const int other = ::open(c.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  const std::string kept = c.copy(20);
  EXPECT_EQ(listClipboardCopies(c.folder).size(), 21u);
  EXPECT_EQ(c.dir.read("clipboard/" + std::string(kClipboardRecordName)), before);
  ::close(other);
  const std::string next = c.copy(21);
  const std::vector<std::string> recorded = c.recorded();
  EXPECT_EQ(recorded.size(), 20u);
  EXPECT_EQ(recorded.back(), next);
  EXPECT_TRUE(pathExists(c.folder + "/" + kept));  // never recorded, so never trimmed
  EXPECT_EQ(listClipboardCopies(c.folder).size(), 21u);
}

// A record writer killed before its rename leaves ".tessaro-copies.new": the start-up clean-up
// removes it once no writer holds the folder's lock, never while one does, and never a link of
// that name (nor what it points at).
TEST(ClipboardRecord, TheRecordsTemporaryGoesOnlyOnceNoWriterHoldsTheFolder) {
  Clipboard c;
  c.copy(0);
  const std::string record = c.dir.read("clipboard/" + std::string(kClipboardRecordName));
  const std::string temporary = c.folder + "/.tessaro-copies.new";
  c.dir.write("clipboard/.tessaro-copies.new", "half a record");

  const int writer = ::open(c.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  EXPECT_FALSE(removeClipboardRecordLeftover(c.folder));
  EXPECT_TRUE(pathExists(temporary));
  ::close(writer);

  EXPECT_TRUE(removeClipboardRecordLeftover(c.folder));
  EXPECT_FALSE(pathExists(temporary));
  EXPECT_FALSE(removeClipboardRecordLeftover(c.folder));
  EXPECT_EQ(c.dir.read("clipboard/" + std::string(kClipboardRecordName)), record);

  c.dir.write("outside.txt", "the user's");
  ASSERT_EQ(::symlink(c.dir.file("outside.txt").c_str(), temporary.c_str()), 0);
  EXPECT_FALSE(removeClipboardRecordLeftover(c.folder));
  EXPECT_TRUE(pathExists(temporary));
  EXPECT_EQ(c.dir.read("outside.txt"), "the user's");
}
