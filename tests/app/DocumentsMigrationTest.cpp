// The migration of older documents layouts on a small, full file system: no user byte is ever
// lost. A source stays whole until every file under it was copied whole; a failed copy leaves
// no partial file; the log line and the notice for the alert name what was kept and why; the next
// start, with room, finishes the job.
//
// The documents and caches live on a tmpfs of a chosen size (support/SmallDisk.h: the tests are
// skipped where the machine allows no mount).
#include "DocumentsLayout.h"

#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fsys = std::filesystem;

std::string bytesOf(size_t count, char seed) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = char(seed + i * 7 % 251);
  return bytes;
}

// One documents and caches folder pair on a disk of its own, with a small factory bundle.
class DocumentsMigration : public ::testing::Test {
 public:
  DocumentsMigration() {
    dir.write("bundle/assets/presets/__init__", "preset = {}\n");
    dir.write("bundle/assets/presets/Basses/Low.preset", "preset = {name = 'factory'}\n");
    dir.write("bundle/assets/global.config", "midiIn = 'Off'\n");
    dir.write("bundle/assets/samples/Pads/Air.wav", "factory sound");
  }

  // Mounts a new disk of `kib` KiB (each call a disk of its own) and makes the documents and
  // caches folders on it.
  bool prepare(size_t kib) {
    root = dir.file("disk" + std::to_string(disks.size()));
    disks.push_back(std::make_unique<SmallDisk>(root));
    if (!disks.back()->mount(kib, why)) return false;
    fsys::create_directories(root + "/documents");
    fsys::create_directories(root + "/caches");
    fs = std::make_unique<FileSystem>(dir.file("bundle/"), root + "/documents/", root + "/caches/");
    return true;
  }
  std::string documents() const { return root + "/documents"; }
  std::string caches() const { return root + "/caches"; }
  std::string doc(const std::string& relative) const { return root + "/documents/" + relative; }
  void write(const std::string& relative, const std::string& bytes) {
    dir.write(fsys::relative(doc(relative), dir.path()).string(), bytes);
  }
  std::string read(const std::string& relative) {
    return dir.read(fsys::relative(doc(relative), dir.path()).string());
  }

  // One start's layout, as the App constructor runs it; returns what it printed.
  std::string start(DocumentsLayoutResult* out = nullptr) {
    testing::internal::CaptureStdout();
    DocumentsLayoutResult layout = layOutDocuments(*fs);
    cleanDocumentsFolder(*fs, layout);
    if (out) *out = layout;
    return testing::internal::GetCapturedStdout();
  }

  TempDir dir;
  // Unmounted before the folder goes (members go in reverse order).
  std::vector<std::unique_ptr<SmallDisk>> disks;
  std::string root;
  std::unique_ptr<FileSystem> fs;
  std::string why;
};

#define PREPARE_OR_SKIP(kib) \
  do {                       \
    if (!prepare(kib)) GTEST_SKIP() << why; \
  } while (0)

// Every file of `before` (relative to the documents folder) is somewhere whole: still at its
// place, or at the place the migration moves it to.
void expectNothingLost(const std::map<std::string, std::string>& before, const std::string& documents,
                       const std::string& caches) {
  const auto now = fileSnapshot(documents);
  const auto cached = fileSnapshot(caches);
  for (const auto& [relative, bytes] : before) {
    std::vector<std::string> places = {relative};
    if (relative.rfind(".data/presets/", 0) == 0) places.push_back("presets/" + relative.substr(14));
    if (relative == ".data/global.config") places.push_back("global.config");
    if (relative.rfind("samples/", 0) == 0) places.push_back("categories/" + relative.substr(8));
    bool found = false;
    for (const std::string& place : places) {
      auto it = now.find(place);
      found = found || (it != now.end() && it->second == bytes);
    }
    if (relative.rfind(".data/samples/", 0) == 0) {
      auto it = cached.find("samples/" + relative.substr(14));
      auto inCategories = now.find("categories/" + relative.substr(14));
      found = found || (it != cached.end() && it->second == bytes) ||
              (inCategories != now.end() && inCategories->second == bytes);
    }
    EXPECT_TRUE(found) << relative << " was lost";
  }
}

// No file on the disk is a cut-short copy: every file under the migration's targets holds the
// whole of some source or factory file, and no temporary file is left.
void expectNoPartialCopies(const std::map<std::string, std::string>& sources, const std::string& root,
                           const std::map<std::string, std::string>& factory) {
  for (const auto& [relative, bytes] : fileSnapshot(root)) {
    if (relative.rfind(".data/", 0) == 0 || relative.rfind("samples/", 0) == 0 || relative == ".tessaro") continue;
    EXPECT_EQ(relative.find(".tmp-"), std::string::npos) << relative;
    bool whole = false;
    for (const auto& [_, source] : sources) whole = whole || source == bytes;
    for (const auto& [_, source] : factory) whole = whole || source == bytes;
    EXPECT_TRUE(whole) << relative << " holds " << bytes.size() << " bytes of no whole file";
  }
}

struct MigrationCase {
  const char* name;
  size_t diskKib;
  std::function<void(DocumentsMigration&)> fill;
  const char* kept;    // the legacy entry that must stay, or "" when the run succeeds
  const char* reason;  // what the message says about why
};

TEST_F(DocumentsMigration, NoUserByteIsLostAndTheMessageNamesWhatWasKept) {
  const std::string outside = dir.file("outside.preset");
  dir.write("outside.preset", "preset = {name = 'elsewhere'}\n");
  const MigrationCase cases[] = {
      {"full during .data", 1024,
       [](DocumentsMigration& t) {
         t.write(".data/presets/mine/MyOnlyCopy.preset", "preset = {name = 'MyOnlyCopy'}\n");
         t.write(".data/global.config", "midiIn = 'Mine'\n");
         t.write(".data/samples/Mine/Big.wav", bytesOf(900 * 1024, 'a'));
       },
       ".data", "No space left on device"},
      {"full during samples", 512,
       [](DocumentsMigration& t) {
         t.write("samples/MySounds/MyOwnTimbre.wav", bytesOf(200 * 1024, 'b'));
         t.write("projects/filler.bin", bytesOf(200 * 1024, 'c'));
       },
       "samples", "No space left on device"},
      {"full during one file in the middle", 512,
       [](DocumentsMigration& t) {
         t.write(".data/presets/mine/A.preset", "preset = {name = 'A'}\n");
         t.write(".data/presets/mine/B.preset", bytesOf(300 * 1024, 'd'));
         t.write(".data/presets/mine/C.preset", "preset = {name = 'C'}\n");
       },
       ".data", "No space left on device"},
      {"a source with a link", 1024,
       [&outside](DocumentsMigration& t) {
         t.write(".data/presets/mine/Real.preset", "preset = {name = 'Real'}\n");
         ASSERT_EQ(symlink(outside.c_str(), t.doc(".data/presets/mine/Linked.preset").c_str()), 0);
       },
       ".data", "is a link"},
      {"a successful run", 2048,
       [](DocumentsMigration& t) {
         t.write(".data/presets/mine/MyOnlyCopy.preset", "preset = {name = 'MyOnlyCopy'}\n");
         t.write(".data/global.config", "midiIn = 'Mine'\n");
         t.write(".data/samples/Mine/Tone.wav", bytesOf(100 * 1024, 'e'));
         t.write("samples/MySounds/MyOwnTimbre.wav", bytesOf(200 * 1024, 'f'));
       },
       "", ""},
  };
  const auto factory = fileSnapshot(dir.file("bundle/assets"));
  for (const MigrationCase& c : cases) {
    SCOPED_TRACE(c.name);
    PREPARE_OR_SKIP(c.diskKib);
    c.fill(*this);
    const auto before = fileSnapshot(documents());
    DocumentsLayoutResult layout;
    const std::string log = start(&layout);
    expectNothingLost(before, documents(), caches());
    expectNoPartialCopies(before, documents(), factory);
    expectNoPartialCopies(before, caches(), factory);
    EXPECT_EQ(dir.read("outside.preset"), "preset = {name = 'elsewhere'}\n");
    if (*c.kept) {
      // The source is exactly as it was.
      const auto after = fileSnapshot(documents());
      for (const auto& [relative, bytes] : before)
        if (relative.rfind(std::string(c.kept) + "/", 0) == 0) {
          ASSERT_TRUE(after.count(relative)) << relative;
          EXPECT_EQ(after.at(relative), bytes) << relative;
        }
      ASSERT_EQ(layout.keptLegacy, std::vector<std::string>{c.kept});
      EXPECT_NE(layout.notice.find(doc(c.kept)), std::string::npos) << layout.notice;
      EXPECT_NE(layout.notice.find(c.reason), std::string::npos) << layout.notice;
      EXPECT_NE(log.find(layout.notice), std::string::npos) << log;
    } else {
      EXPECT_TRUE(layout.keptLegacy.empty());
      EXPECT_EQ(layout.notice, "");
      EXPECT_FALSE(fsys::exists(fsys::symlink_status(doc(".data"))));
      EXPECT_FALSE(fsys::exists(fsys::symlink_status(doc("samples"))));
      EXPECT_EQ(read("presets/mine/MyOnlyCopy.preset"), "preset = {name = 'MyOnlyCopy'}\n");
      EXPECT_EQ(read("global.config"), "midiIn = 'Mine'\n");
      EXPECT_EQ(read("categories/Mine/Tone.wav"), bytesOf(100 * 1024, 'e'));
      EXPECT_EQ(read("categories/MySounds/MyOwnTimbre.wav"), bytesOf(200 * 1024, 'f'));
    }
  }
}

TEST_F(DocumentsMigration, TheNextStartWithRoomFinishesTheMigration) {
  PREPARE_OR_SKIP(1024);
  write(".data/presets/mine/MyOnlyCopy.preset", "preset = {name = 'MyOnlyCopy'}\n");
  write(".data/presets/Basses/Low.preset", "preset = {name = 'my own Low'}\n");
  write(".data/global.config", "midiIn = 'Mine'\n");
  write(".data/samples/Mine/Big.wav", bytesOf(900 * 1024, 'a'));
  write("samples/MySounds/MyOwnTimbre.wav", bytesOf(60 * 1024, 'b'));
  const auto before = fileSnapshot(documents());
  DocumentsLayoutResult first;
  start(&first);
  ASSERT_FALSE(first.keptLegacy.empty());
  expectNothingLost(before, documents(), caches());

  ASSERT_TRUE(disks.back()->mount(8 * 1024, why)) << why;
  DocumentsLayoutResult second;
  const std::string log = start(&second);
  EXPECT_TRUE(second.keptLegacy.empty()) << log;
  EXPECT_EQ(second.notice, "");
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(doc(".data"))));
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(doc("samples"))));
  EXPECT_EQ(read("presets/mine/MyOnlyCopy.preset"), "preset = {name = 'MyOnlyCopy'}\n");
  // The user's own preset of a factory name took the factory copy's place.
  EXPECT_EQ(read("presets/Basses/Low.preset"), "preset = {name = 'my own Low'}\n");
  EXPECT_EQ(read("global.config"), "midiIn = 'Mine'\n");
  EXPECT_EQ(read("categories/Mine/Big.wav"), bytesOf(900 * 1024, 'a'));
  EXPECT_EQ(read("categories/MySounds/MyOwnTimbre.wav"), bytesOf(60 * 1024, 'b'));
  EXPECT_EQ(read("categories/Pads/Air.wav"), "factory sound");
}

}  // namespace
