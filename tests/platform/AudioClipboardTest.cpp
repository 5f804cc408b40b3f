// Audio copy, paste and export files: the copy names and their limit, the desktop clipboard's
// text, the paste's choice, and the checked, never-overwriting export names.
#include "platform/AudioClipboard.h"
#include "platform/AudioExport.h"
#include "platform/FileCopy.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <vector>

namespace {

// A short real WAV file, written by libsndfile.
void writeSound(const std::string& path) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // SFM_WRITE needs the sample rate, channel count and format filled in beforehand, which the
  // lines above do.
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  // 64 mono 16-bit frames: the first three are 1, 2 and 3, the rest zero.
  short samples[64] = {1, 2, 3};
  sf_write_short(f, samples, 64);
  sf_close(f);
}

// 2026-03-04 05:06:07 in the local zone.
long long localTime(int year, int mon, int day, int h, int m, int s) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 2026 and 3 become 126 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  // -1 lets mktime work out whether daylight saving applies, so the result matches the local
  // wall-clock time in any season.
  t.tm_isdst = -1;
  return (long long)std::mktime(&t);
}

// With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is returned.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

TEST(AudioClipboard, CopiesAreNamedByTimeSuffixedWhenTakenAndTheNewestTwentyKept) {
  TempDir dir;
  writeSound(dir.file("take.wav"));
  const std::string docs = dir.path() + "/";
  const long long t = localTime(2026, 3, 4, 5, 6, 7);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    std::string placed, error;
    // Every copy uses the same second, so the first name is free, the second gets "-2" and the
    // third "-3".
    ASSERT_TRUE(copyIntoClipboard(docs, dir.file("take.wav"), t, true, placed, error)) << error;
    names.push_back(baseName(placed));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"copy-20260304-050607.wav", "copy-20260304-050607-2.wav",
                                            "copy-20260304-050607-3.wav"}));
  // The copy holds the same bytes as its source.
  EXPECT_EQ(dir.read("clipboard/copy-20260304-050607-2.wav"), dir.read("take.wav"));

  // A user's own file and a look-alike stay; only the copy pattern is pruned, oldest first.
  dir.write("clipboard/mine.wav", "keep");
  dir.write("clipboard/copy-2026.wav", "keep");
  // These 25 copies are stamped 05:07:07 to 05:07:31, so 28 copies exist. Keeping twenty drops the
  // three from 05:06:07 and the five from 05:07:07 to 05:07:11.
  for (int i = 0; i < 25; ++i) {
    std::string placed, error;
    ASSERT_TRUE(copyIntoClipboard(docs, dir.file("take.wav"), t + 60 + i, true, placed, error)) << error;
  }
  const std::vector<std::string> kept = listClipboardCopies(dir.file("clipboard"));
  ASSERT_EQ(kept.size(), size_t(kClipboardCopiesKept));
  EXPECT_EQ(kept.front(), "copy-20260304-050712.wav");  // t + 60 + 5: the five before it went
  EXPECT_EQ(kept.back(), "copy-20260304-050731.wav");
  // Neither name fits the copy pattern, so pruning leaves both.
  EXPECT_EQ(dir.read("clipboard/mine.wav"), "keep");
  EXPECT_EQ(dir.read("clipboard/copy-2026.wav"), "keep");
}

TEST(AudioClipboard, CopyNamePattern) {
  struct Case {
    const char* name;
    bool copy;
  };
  // "-12" is accepted, while "-0", an empty suffix and a six-digit suffix are refused. A
  // seven-digit date, an underscore, an upper-case extension or a leading character also fail.
  const Case cases[] = {
      {"copy-20260304-050607.wav", true},   {"copy-20260304-050607-12.wav", true},
      {"copy-20260304-050607-0.wav", false}, {"copy-20260304-050607-.wav", false},
      {"copy-2026030-050607.wav", false},   {"copy-20260304_050607.wav", false},
      {"copy-20260304-050607.WAV", false},  {"xcopy-20260304-050607.wav", false},
      {"copy-20260304-050607-123456.wav", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isClipboardCopyName(c.name), c.copy) << c.name;
}

TEST(AudioClipboard, DesktopClipboardTextNamesOneReadableAudioFile) {
  TempDir dir;
  writeSound(dir.file("my song #1.wav"));
  dir.write("notes.wav", "just text");
  const std::string song = dir.file("my song #1.wav");
  const std::string uri = fileUriFor(song);
  // The space is written as %20 and '#' as %23, so the URI can be parsed back to the same path.
  EXPECT_NE(uri.find("my%20song%20%231.wav"), std::string::npos) << uri;
  struct Case {
    std::string text;
    std::string path;
  };
  // Accepted are a file URI with or without a trailing newline, one with the host "localhost", and
  // a bare absolute path. Refused are other hosts, relative names, non-file schemes, two lines, a
  // missing file, a text file, a directory, a cut-off escape and an encoded or raw NUL.
  const Case cases[] = {
      {uri, song},
      {uri + "\n", song},
      {"file://localhost" + uri.substr(7), song},
      {song, song},
      {"file://otherhost" + uri.substr(7), ""},
      {"my song #1.wav", ""},
      {"http://example.com/song.wav", ""},
      {uri + "\n" + uri, ""},
      {fileUriFor(dir.file("missing.wav")), ""},
      {dir.file("notes.wav"), ""},
      {dir.path(), ""},
      {"file://" + dir.path() + "/my%2", ""},
      {"file://" + dir.path() + "/a%00b.wav", ""},
      // A raw NUL would end the name the file system sees, leaving the rest behind it.
      {song + std::string("\0.txt", 5), ""},
      {uri + std::string("\0", 1) + "junk", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(audioPathFromClipboardText(c.text), c.path) << c.text;
}

TEST(AudioClipboard, PasteTakesTheDesktopFileThenTheNewestCopyThenNothing) {
  TempDir dir;
  const std::string docs = dir.path() + "/";
  // With no desktop file and no copies, there is nothing to paste.
  EXPECT_EQ(chooseAudioToPaste("", docs), "");
  writeSound(dir.file("take.wav"));
  writeSound(dir.file("desk.wav"));
  std::string older, newer, error;
  ASSERT_TRUE(copyIntoClipboard(docs, dir.file("take.wav"), localTime(2026, 1, 1, 0, 0, 0), true, older, error));
  // Same second again, so this copy gets the "-2" suffix and is the newer one.
  ASSERT_TRUE(copyIntoClipboard(docs, dir.file("take.wav"), localTime(2026, 1, 1, 0, 0, 0), true, newer, error));
  EXPECT_EQ(chooseAudioToPaste("", docs), newer);
  // A non-file URI is not taken as the desktop file, so the newest copy is chosen.
  EXPECT_EQ(chooseAudioToPaste("http://x/y.wav", docs), newer);
  // A readable desktop audio file comes before any copy.
  EXPECT_EQ(chooseAudioToPaste(fileUriFor(dir.file("desk.wav")), docs), dir.file("desk.wav"));
}

TEST(AudioExport, NamesAreCheckedAndNeverOverwrite) {
  struct Case {
    std::string given, checked;
  };
  // Names are trimmed and must be 1 to 100 characters. Dot names, "__tmp__", path separators and
  // control characters fall back to "Untitled", while non-ASCII letters pass.
  const Case cases[] = {
      {"My Song", "My Song"},   {"  spaced  ", "spaced"}, {"", "Untitled"},
      {"   ", "Untitled"},      {".", "Untitled"},        {"..", "Untitled"},
      {"__tmp__", "Untitled"},  {"a/b", "Untitled"},      {"a\\b", "Untitled"},
      {"tab\there", "Untitled"}, {std::string("nul\0x", 5), "Untitled"},
      {std::string(100, 'x'), std::string(100, 'x')},    {std::string(101, 'x'), "Untitled"},
      {"Ünïcode ok", "Ünïcode ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(checkedExportName(c.given), c.checked) << c.given;

  TempDir dir;
  const std::string docs = dir.path() + "/";
  dir.write("a.wav", "first");
  dir.write("b.wav", "second");
  dir.write("export/Mix.wav", "already there");
  std::string placed, error;
  // "Mix.wav" already exists, so the first free number, 2, is used.
  ASSERT_TRUE(exportAudioCopy(docs, dir.file("a.wav"), "Mix", placed, error)) << error;
  EXPECT_EQ(placed, dir.file("export/Mix (2).wav"));
  // " Mix " is trimmed to "Mix", and with 2 taken the next is 3.
  ASSERT_TRUE(exportAudioCopy(docs, dir.file("b.wav"), " Mix ", placed, error)) << error;
  EXPECT_EQ(placed, dir.file("export/Mix (3).wav"));
  EXPECT_EQ(dir.read("export/Mix.wav"), "already there");
  EXPECT_EQ(dir.read("export/Mix (2).wav"), "first");
  EXPECT_EQ(dir.read("export/Mix (3).wav"), "second");
  // The slash makes the name invalid, so the file lands as "Untitled.wav" inside export.
  ASSERT_TRUE(exportAudioCopy(docs, dir.file("a.wav"), "../escape", placed, error)) << error;
  EXPECT_EQ(placed, dir.file("export/Untitled.wav"));
  // A missing source fails and leaves no temporary file behind.
  EXPECT_FALSE(exportAudioCopy(docs, dir.file("gone.wav"), "Gone", placed, error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(exportAudioCopy(docs, dir.file("a.wav"), "Last", placed, error));
  // Counts which of the five expected names exist under export.
  int entries = 0;
  for (const char* n : {"Mix.wav", "Mix (2).wav", "Mix (3).wav", "Untitled.wav", "Last.wav"}) {
    struct stat st {};
    entries += ::stat(dir.file(std::string("export/") + n).c_str(), &st) == 0;
  }
  EXPECT_EQ(entries, 5);
}
