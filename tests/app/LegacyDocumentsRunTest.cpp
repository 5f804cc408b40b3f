// The whole app started on a documents folder of an older version that sits on a nearly full
// file system: it starts, and every preset and sound of the user is still whole somewhere; the
// next start, with room, finishes the migration. The documents live on a small tmpfs
// (support/SmallDisk.h; skipped with the reason where the machine allows no mount).
#include "HeadlessRig.h"
#include "support/FileBytes.h"
#include "support/SmallDisk.h"
#include "support/ToneFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fsys = std::filesystem;

// True when every line of `original` is in `saved`: the settings file as the app saves it back at
// the end of a run that had room for it, with what the shell chose added.
bool keepsEveryLine(const std::string& saved, const std::string& original) {
  size_t start = 0;
  while (start < original.size()) {
    const size_t end = original.find('\n', start);
    const std::string line = original.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
    if (saved.find(line) == std::string::npos) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

TEST(LegacyDocumentsRun, NearlyFullDiskKeepsEveryFileAndTheNextStartFinishes) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  HeadlessRig rig;
  SmallDisk disk(rig.dir.file("documents"));
  std::string why;
  // Room for the older folder and a little more: the factory content does not fit beside it.
  if (!disk.mount(640, why)) GTEST_SKIP() << why;

  const std::string documents = rig.dir.file("documents/");
  const std::string factoryPreset = fileBytes(std::string(TESSARO_BUNDLE_DIR) + "/assets/presets/Default.preset");
  ASSERT_FALSE(factoryPreset.empty());
  std::string mine = factoryPreset;
  mine.replace(mine.find("name = '"), 8, "name = 'Mine ");
  rig.dir.write("documents/.data/presets/mine/MyOnlyCopy.preset", mine);
  rig.dir.write("documents/.data/global.config", fileBytes(std::string(TESSARO_BUNDLE_DIR) + "/assets/global.config"));
  fsys::create_directories(documents + ".data/samples/Mine");
  fsys::create_directories(documents + "samples/MySounds");
  writeToneFile(documents + ".data/samples/Mine/MyTimbre.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 50000);
  writeToneFile(documents + "samples/MySounds/MyOwnTimbre.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 150000);
  const auto before = fileSnapshot(documents);

  // Where each of the user's files belongs in the new layout.
  const std::map<std::string, std::vector<std::string>> places = {
      {".data/presets/mine/MyOnlyCopy.preset", {"presets/mine/MyOnlyCopy.preset"}},
      {".data/global.config", {"global.config"}},
      {".data/samples/Mine/MyTimbre.wav", {"categories/Mine/MyTimbre.wav", "caches:samples/Mine/MyTimbre.wav"}},
      {"samples/MySounds/MyOwnTimbre.wav", {"categories/MySounds/MyOwnTimbre.wav"}},
  };
  const auto expectEveryFileWhole = [&](bool finished) {
    const auto now = fileSnapshot(documents);
    const auto cached = fileSnapshot(rig.dir.file("caches"));
    for (const auto& [relative, bytes] : before) {
      std::vector<std::string> where = places.at(relative);
      if (!finished) where.push_back(relative);
      bool whole = false;
      for (const std::string& place : where) {
        const bool inCaches = place.rfind("caches:", 0) == 0;
        const auto& tree = inCaches ? cached : now;
        const auto it = tree.find(inCaches ? place.substr(7) : place);
        whole = whole || (it != tree.end() && (it->second == bytes || (place == "global.config" && keepsEveryLine(it->second, bytes))));
      }
      EXPECT_TRUE(whole) << relative << (finished ? " is not in its new place" : " was lost");
    }
    for (const auto& [relative, bytes] : now)
      EXPECT_EQ(relative.find(".tmp-"), std::string::npos) << relative;
  };

  LAUNCH_OR_SKIP(rig);
  rig.runScript("frames 10\n");
  expectEveryFileWhole(false);
  // The disk was too small for all of it: something was kept for the next start.
  EXPECT_TRUE(fsys::exists(documents + "samples") || fsys::exists(documents + ".data"));
  rig.endLaunch();

  ASSERT_TRUE(disk.mount(16 * 1024, why)) << why;
  ASSERT_TRUE(rig.launch()) << rig.error;
  rig.runScript("frames 10\n");
  expectEveryFileWhole(true);
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(documents + ".data")));
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(documents + "samples")));
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(rig.dir.file("caches/samples"))));
}

}  // namespace
