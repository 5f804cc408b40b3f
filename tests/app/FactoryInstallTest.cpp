// The factory presets and timbres of a first start, installed whole or not at all: a first start
// cut short at any point of the copy, or refused by a full or read-only disk, is followed by a
// start that installs every factory preset and timbre; a folder that is there is never added
// to, so a preset the user deleted stays deleted; a preset whose timbre is missing says so.
#include "DocumentsLayout.h"
#include "HeadlessRig.h"

#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "ui/SaveButton.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/mount.h>

namespace {

namespace fsys = std::filesystem;

const std::string kBundle = std::string(TESSARO_BUNDLE_DIR) + "/";

std::map<std::string, std::string> factoryPresets() { return fileSnapshot(kBundle + "assets/presets"); }
std::map<std::string, std::string> factoryTimbres() { return fileSnapshot(kBundle + "assets/samples"); }

// One documents and caches pair (on a disk of its own when mounted), over the build's bundle.
struct Starts {
  explicit Starts(const std::string& root)
      : documents(root + "/documents"), fs(kBundle, root + "/documents/", root + "/caches/") {
    fsys::create_directories(root + "/documents");
    fsys::create_directories(root + "/caches");
  }
  // One start's layout, as the App constructor runs it.
  DocumentsLayoutResult start() {
    testing::internal::CaptureStdout();
    const DocumentsLayoutResult layout = layOutDocuments(fs);
    cleanDocumentsFolder(fs, layout);
    log = testing::internal::GetCapturedStdout();
    return layout;
  }
  // Every factory preset and timbre is there, byte for byte, and no temporary is left.
  void expectEveryFactoryFile() const {
    EXPECT_EQ(fileSnapshot(documents + "/presets"), factoryPresets());
    EXPECT_EQ(fileSnapshot(documents + "/categories"), factoryTimbres());
    for (const auto& [relative, bytes] : fileSnapshot(documents))
      EXPECT_EQ(relative.find(".tmp-"), std::string::npos) << relative;
  }
  // The first `count` files of the bundle folder `from`, copied into `to` as a cut-short copy.
  void copyPart(const std::string& from, const std::string& to, size_t count) const {
    size_t copied = 0;
    for (const auto& [relative, bytes] : fileSnapshot(kBundle + "assets/" + from)) {
      if (copied++ == count) break;
      fsys::create_directories(fsys::path(documents + "/" + to + "/" + relative).parent_path());
      FILE* f = std::fopen((documents + "/" + to + "/" + relative).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      // The last one cut in the middle, as a kill leaves it.
      const size_t size = copied == count ? bytes.size() / 2 : bytes.size();
      std::fwrite(bytes.data(), 1, size, f);
      std::fclose(f);
    }
  }
  void copyWhole(const std::string& from, const std::string& to) const {
    ASSERT_EQ(copyTreeAtPath(kBundle + "assets/" + from, documents + "/" + to), 0);
  }

  std::string documents;
  FileSystem fs;
  std::string log;
};

struct CutCase {
  const char* moment;
  std::function<void(Starts&)> leave;  // what the killed first start left
};

}  // namespace

TEST(FactoryInstall, AFirstStartCutShortAnywhereIsCompletedByTheNext) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  const CutCase cases[] = {
      {"killed in the presets' copy, the 20th file",
       [](Starts& s) { s.copyPart("presets", "presets.tmp-Ab12Cd", 20); }},
      {"killed before the presets' rename", [](Starts& s) { s.copyWhole("presets", "presets.tmp-Zz9Yy8"); }},
      {"killed in the timbres' copy, the 11th file",
       [](Starts& s) {
         s.copyWhole("presets", "presets");
         s.copyPart("samples", "categories.tmp-q1w2e3", 11);
       }},
      {"killed in the timbres' copy, the first file",
       [](Starts& s) {
         s.copyWhole("presets", "presets");
         s.copyPart("samples", "categories.tmp-Q1W2E3", 1);
       }},
      {"killed before the timbres' rename",
       [](Starts& s) {
         s.copyWhole("presets", "presets");
         s.copyWhole("samples", "categories.tmp-000000");
       }},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.moment);
    TempDir dir;
    Starts starts(dir.path());
    // The marker comes first in a first start: the folder is Tessaro's.
    dir.write("documents/.tessaro", "This folder is laid out and cleaned by Tessaro at every start.\n");
    c.leave(starts);
    const DocumentsLayoutResult layout = starts.start();
    EXPECT_EQ(layout.notice, "");
    starts.expectEveryFactoryFile();
  }
}

TEST(FactoryInstall, AFactoryFileTheUserDeletedStaysDeletedAndAWholeFolderComesBack) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  TempDir dir;
  Starts starts(dir.path());
  starts.start();
  starts.expectEveryFactoryFile();
  const std::string preset = starts.documents + "/presets/Default.preset";
  ASSERT_TRUE(pathIsFile(preset));
  removeFileAtPath(preset);
  removeTreeAtPath(starts.documents + "/presets/plucks");
  const auto timbre = factoryTimbres().begin()->first;
  removeFileAtPath(starts.documents + "/categories/" + timbre);
  starts.start();
  EXPECT_FALSE(pathIsFile(preset));
  EXPECT_FALSE(pathIsDirectory(starts.documents + "/presets/plucks"));
  EXPECT_FALSE(pathIsFile(starts.documents + "/categories/" + timbre));
  // The whole folder deleted: the factory set comes back at the next start.
  removeTreeAtPath(starts.documents + "/presets");
  starts.start();
  EXPECT_EQ(fileSnapshot(starts.documents + "/presets"), factoryPresets());
}

// A disk that refuses (full, then read-only): the start goes on with what there is, the notice
// for the alert says what was not installed and why, nothing half-made is left, and the next
// start with room installs every factory file.
TEST(FactoryInstall, ADiskThatRefusesIsNamedAndTheNextStartWithRoomInstalls) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  TempDir dir;
  SmallDisk disk(dir.file("disk"));
  std::string why;
  // Room for the presets (about 220 KiB) and not for the timbres (about 1.8 MiB).
  if (!disk.mount(1024, why)) GTEST_SKIP() << why;
  Starts starts(disk.folder());
  DocumentsLayoutResult first = starts.start();
  EXPECT_EQ(fileSnapshot(starts.documents + "/presets"), factoryPresets());
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(starts.documents + "/categories")));
  EXPECT_NE(first.notice.find("factory timbres ('categories') were not installed, because no space left on device"),
            std::string::npos)
      << first.notice;
  EXPECT_NE(starts.log.find("were not installed"), std::string::npos) << starts.log;
  for (const auto& [relative, bytes] : fileSnapshot(starts.documents))
    EXPECT_EQ(relative.find(".tmp-"), std::string::npos) << relative;

  // Room, but the disk is read-only now.
  ASSERT_EQ(mount("tmpfs", disk.folder().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16m"), 0)
      << std::strerror(errno);
  DocumentsLayoutResult readOnly = starts.start();
  EXPECT_NE(readOnly.notice.find("factory timbres ('categories') were not installed, because read-only file system"),
            std::string::npos)
      << readOnly.notice;

  ASSERT_EQ(mount("tmpfs", disk.folder().c_str(), "tmpfs", MS_REMOUNT, "size=16m"), 0) << std::strerror(errno);
  DocumentsLayoutResult withRoom = starts.start();
  EXPECT_EQ(withRoom.notice, "");
  starts.expectEveryFactoryFile();
}

// A preset naming a timbre that is not there says which, in the name display, instead of
// playing silence without a word.
TEST(FactoryInstall, APresetWhoseTimbreIsMissingNamesIt) {
  HeadlessRig rig;
  std::string preset = fileSnapshot(std::string(TESSARO_BUNDLE_DIR) + "/assets/presets")["Default.preset"];
  ASSERT_NE(preset.find("'SawPhase'"), std::string::npos);
  preset.replace(preset.find("'SawPhase'"), 10, "'NoSuchTimbre'");
  rig.dir.write("documents/presets/Default.preset", preset);
  testing::internal::CaptureStdout();
  const bool launched = rig.launch();
  const std::string log = testing::internal::GetCapturedStdout();
  if (!launched) GTEST_SKIP() << "no headless OpenGL ES here: " << rig.error;
  auto* name = dynamic_cast<SaveButton*>(mainWindow->findView("pad:name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->_message, "timbre not found: NoSuchTimbre");
  EXPECT_GT(name->_messageTimer, 0);
  EXPECT_NE(log.find("Preset warning: "), std::string::npos) << log;
  EXPECT_NE(log.find("timbre not found: NoSuchTimbre\n"), std::string::npos) << log;
}
