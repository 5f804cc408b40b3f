// The documents layout: factory content installed, legacy layouts migrated, stray entries
// cleaned only in Tessaro's own folder, and links never followed.
#include "DocumentsLayout.h"

#include "fourtrack/ProjectStore.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "util/FileSystem.h"
#include "util/FolderLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Below `root`: a bundle with a preset, the settings and a timbre, and an empty caches folder
// (the documents folder is left to the caller). Returns the file system of the three.
FileSystem bundleAndCaches(const TempDir& root) {
  root.write("bundle/assets/presets/__init__", "preset = {}\n");
  root.write("bundle/assets/global.config", "midiIn = 'Off'\n");
  root.write("bundle/assets/samples/Pads/Air.wav", "factory");
  mkdir(root.file("caches").c_str(), 0755);
  return FileSystem(root.file("bundle/"), root.file("documents/"), root.file("caches/"));
}

class DocumentsLayoutTest : public ::testing::Test {
 protected:
  DocumentsLayoutTest() : fs(bundleAndCaches(dir)) {
    dir.write("bundle/assets/presets/Basses/Low.preset", "preset = {}\n");
    mkdir(dir.file("documents").c_str(), 0755);
  }

  // Runs the whole layout as the App constructor does; returns what it printed.
  std::string layOut() {
    testing::internal::CaptureStdout();
    const DocumentsLayoutResult layout = layOutDocuments(fs);
    cleanDocumentsFolder(fs, layout);
    return testing::internal::GetCapturedStdout();
  }

  std::string doc(const std::string& relative) { return dir.file("documents/" + relative); }

  TempDir dir;
  FileSystem fs;
};

TEST_F(DocumentsLayoutTest, FreshInstallLaysOutEveryEntryAndTheMarker) {
  dir.write("caches/_munged/Pads_Air.tbl", "stale");
  const std::string log = layOut();
  for (const char* name : {"presets/__init__", "presets/Basses/Low.preset", "global.config",
                           "categories/Pads/Air.wav", ".tessaro"})
    EXPECT_TRUE(pathIsFile(doc(name))) << name;
  EXPECT_TRUE(pathIsDirectory(doc("projects")));
  EXPECT_TRUE(pathIsDirectory(doc("mappings")));
  EXPECT_FALSE(pathExists(dir.file("caches/_munged")));
  const char* expected =
      "Filestructure : no 'presets' dir in doc path\n"
      "Filestructure : copying bundled 'presets' to doc path\n"
      "Filestructure : creating 'projects' dir in doc path\n"
      "Filestructure : copying factory 'global.config' from bundle to doc path\n"
      "Filestructure : creating 'mappings' dir in doc path\n"
      "Filestructure : no 'categories' dir in doc path\n"
      "Filestructure : copying bundled 'samples' to 'categories' doc path\n"
      "Filestructure : removing '_samples' from cache path\n"
      "Filestructure : removing '_munged' from cache path\n"
      "cleanDocFolder : cleaning files and directories from doc path\n";
  EXPECT_EQ(log, expected);

  // A second start finds the layout and only cleans.
  EXPECT_EQ(layOut(), "cleanDocFolder : cleaning files and directories from doc path\n");
}

TEST_F(DocumentsLayoutTest, LegacyDataFolderIsMigratedAndRemoved) {
  dir.write("documents/.data/global.config", "midiIn = 'Mine'\n");
  dir.write("documents/.data/presets/Basses/Low.preset", "preset = {name = 'mine'}\n");
  dir.write("documents/.data/samples/Mine/Tone.wav", "user");
  dir.write("documents/samples/Old/Saw.wav", "older");
  const std::string log = layOut();
  EXPECT_EQ(dir.read("documents/global.config"), "midiIn = 'Mine'\n");
  EXPECT_EQ(dir.read("documents/presets/Basses/Low.preset"), "preset = {name = 'mine'}\n");
  EXPECT_EQ(dir.read("documents/categories/Mine/Tone.wav"), "user");
  EXPECT_EQ(dir.read("documents/categories/Old/Saw.wav"), "older");
  EXPECT_EQ(dir.read("documents/categories/Pads/Air.wav"), "factory");
  EXPECT_FALSE(pathExists(doc(".data")));
  EXPECT_FALSE(pathExists(doc("samples")));  // merged into categories, then cleaned
  EXPECT_NE(log.find("Filestructure : copying 'samples' from cache path to 'categories' doc path"),
            std::string::npos);
  EXPECT_NE(log.find("cleanDocFolder : removing dir '" + doc("samples") + "' from doc path"),
            std::string::npos);
}

TEST_F(DocumentsLayoutTest, StrayEntriesAreRemovedOnlyInTessarosOwnFolder) {
  layOut();
  dir.write("documents/stray.txt", "x");
  dir.write("documents/leftover/a.wav", "x");
  dir.write("documents/export/mix.wav", "kept");
  const std::string log = layOut();
  EXPECT_FALSE(pathExists(doc("stray.txt")));
  EXPECT_FALSE(pathExists(doc("leftover")));
  EXPECT_TRUE(pathExists(doc("export/mix.wav")));
  EXPECT_TRUE(pathExists(doc(".tessaro")));
  EXPECT_NE(log.find("cleanDocFolder : removing file '" + doc("stray.txt") + "' from doc path\n"),
            std::string::npos);
  EXPECT_NE(log.find("cleanDocFolder : removing dir '" + doc("leftover") + "' from doc path\n"),
            std::string::npos);
}

TEST_F(DocumentsLayoutTest, AFolderOfTheUsersOwnIsLaidOutButNeverCleaned) {
  dir.write("documents/thesis.tex", "years of work");
  dir.write("documents/photos/cat.png", "cat");
  const std::string log = layOut();
  EXPECT_EQ(dir.read("documents/thesis.tex"), "years of work");
  EXPECT_EQ(dir.read("documents/photos/cat.png"), "cat");
  EXPECT_FALSE(pathExists(doc(".tessaro")));
  EXPECT_TRUE(pathIsDirectory(doc("presets")));
  EXPECT_NE(log.find("left in place: photos, thesis.tex"), std::string::npos) << log;
  EXPECT_EQ(log.find("removing"), log.find("removing '_samples'")) << log;
}

// Without the marker the folder is not Tessaro's: a legacy-looking ".data" there may be another
// program's, so nothing is migrated and nothing deleted; one line says what was left.
TEST_F(DocumentsLayoutTest, WithoutTheMarkerNothingIsMigratedOrDeleted) {
  dir.write("documents/notes.txt", "my notes");
  dir.write("documents/.data/otherapp.db", "another program's data");
  dir.write("documents/.data/presets/Basses/Low.preset", "not ours to move");
  const std::string log = layOut();
  EXPECT_FALSE(pathExists(doc(".tessaro")));
  EXPECT_EQ(dir.read("documents/notes.txt"), "my notes");
  EXPECT_EQ(dir.read("documents/.data/otherapp.db"), "another program's data");
  EXPECT_EQ(dir.read("documents/.data/presets/Basses/Low.preset"), "not ours to move");
  EXPECT_EQ(dir.read("documents/presets/Basses/Low.preset"), "preset = {}\n");  // the factory's
  EXPECT_EQ(log.find("copying 'presets' from '.data'"), std::string::npos) << log;
  EXPECT_NE(log.find("left in place: .data, notes.txt\n"), std::string::npos) << log;
}

// A folder without the marker is claimed only when it is empty or holds an older Tessaro's
// layout that the start migrates. Anything else, folders of the app's own names included, is
// the user's: not one byte of it is moved or removed, and one line says the folder is not
// Tessaro's.
TEST_F(DocumentsLayoutTest, OnlyAnEmptyFolderOrAnOlderLayoutIsClaimed) {
  struct Case {
    const char* what;
    std::function<void(TempDir&)> fill;
    bool claimed;
  };
  const auto oldestLayout = [](TempDir& d) {
    d.write("documents/.data/global.config", "midiIn = 'Mine'\n");
    d.write("documents/.data/presets/__init__", "preset = {}\n");
    d.write("documents/.data/presets/Basses/Mine.preset", "preset = {}\n");
    d.write("documents/.data/samples/Mine/Tone.wav", "user");
  };
  const auto usersClipboard = [](TempDir& d) {
    d.write("documents/clipboard/copy-20200101-000001.wav", "the user's");
    d.write("documents/clipboard/mine.wav", "the user's");
  };
  const Case cases[] = {
      {"an empty folder", [](TempDir&) {}, true},
      {"a missing folder", nullptr, true},
      {"nothing but empty folders of the layout's names",
       [](TempDir& d) {
         mkdir(d.file("documents/presets").c_str(), 0755);
         mkdir(d.file("documents/projects").c_str(), 0755);
       },
       true},
      {"an empty folder of another name", [](TempDir& d) { mkdir(d.file("documents/music").c_str(), 0755); }, false},
      {"an empty clipboard", [](TempDir& d) { mkdir(d.file("documents/clipboard").c_str(), 0755); }, false},
      {"the oldest layout (.data)", oldestLayout, true},
      {".data with its settings only", [](TempDir& d) { d.write("documents/.data/global.config", "x = 1\n"); }, true},
      {"sounds in 'samples' beside the entries an older version laid out",
       [](TempDir& d) {
         d.write("documents/samples/Old/Saw.wav", "older");
         d.write("documents/samples/Loose.wav", "older");
         d.write("documents/global.config", "midiIn = 'Mine'\n");
         d.write("documents/presets/Basses/Mine.preset", "preset = {}\n");
         d.write("documents/projects/Song/project.config", "p = {}\n");
         mkdir(d.file("documents/mappings").c_str(), 0755);
       },
       true},
      {"an older layout whose sounds are in the caches",
       [](TempDir& d) {
         d.write("documents/global.config", "midiIn = 'Mine'\n");
         d.write("documents/presets/Basses/Mine.preset", "preset = {}\n");
         d.write("caches/samples/Mine/Tone.wav", "user");
       },
       true},
      {"only the user's clipboard", usersClipboard, false},
      {"an older layout beside the user's clipboard",
       [&](TempDir& d) {
         oldestLayout(d);
         usersClipboard(d);
       },
       false},
      {"a presets folder Tessaro did not make",
       [](TempDir& d) { d.write("documents/presets/Mine/My.preset", "preset = {}\n"); }, false},
      {"the layout's entries without the marker",
       [](TempDir& d) {
         d.write("documents/global.config", "midiIn = 'Mine'\n");
         d.write("documents/presets/Basses/Mine.preset", "preset = {}\n");
         d.write("documents/categories/Pads/Mine.wav", "user");
       },
       false},
      {"sounds in the caches beside a categories folder",
       [](TempDir& d) {
         d.write("documents/categories/Pads/Mine.wav", "user");
         d.write("caches/samples/Mine/Tone.wav", "user");
       },
       false},
      {"an export folder", [](TempDir& d) { d.write("documents/export/mix.wav", "the user's"); }, false},
      {"a saved host state", [](TempDir& d) { d.write("documents/host-state.preset", "the user's"); }, false},
      {".data of another program", [](TempDir& d) { d.write("documents/.data/otherapp.db", "theirs"); }, false},
      {"the oldest layout with a file of the user's in .data",
       [&](TempDir& d) {
         oldestLayout(d);
         d.write("documents/.data/notes.txt", "mine");
       },
       true},
      {".data with the user's file beside an empty presets folder",
       [](TempDir& d) {
         d.write("documents/.data/notes.txt", "mine");
         mkdir(d.file("documents/.data/presets").c_str(), 0755);
       },
       false},
      {".data with other files among the presets",
       [](TempDir& d) { d.write("documents/.data/presets/notes.txt", "theirs"); }, false},
      {".data with nothing in it", [](TempDir& d) { mkdir(d.file("documents/.data").c_str(), 0755); }, false},
      {"samples holding other files", [](TempDir& d) { d.write("documents/samples/song.mp3", "theirs"); }, false},
      {"samples nested deeper than categories",
       [](TempDir& d) { d.write("documents/samples/Drums/Kicks/Kick.wav", "theirs"); }, false},
      {"samples with a hidden file", [](TempDir& d) { d.write("documents/samples/.index", "theirs"); }, false},
      {"settings that are a folder",
       [](TempDir& d) {
         d.write("documents/samples/Old/Saw.wav", "older");
         d.write("documents/global.config/settings.txt", "theirs");
       },
       false},
      {".data as a link to an older layout",
       [](TempDir& d) {
         d.write("elsewhere/global.config", "x = 1\n");
         ASSERT_EQ(symlink(d.file("elsewhere").c_str(), d.file("documents/.data").c_str()), 0);
       },
       false},
      {"a marker that is a folder", [](TempDir& d) { mkdir(d.file("documents/.tessaro").c_str(), 0755); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    const FileSystem here = bundleAndCaches(root);
    mkdir(root.file("documents").c_str(), 0755);
    if (c.fill) c.fill(root);
    else removeTreeAtPath(root.file("documents"));
    const auto before = fileSnapshot(root.file("documents"));
    testing::internal::CaptureStdout();
    const DocumentsLayoutResult layout = layOutDocuments(here);
    cleanDocumentsFolder(here, layout);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(layout.owned, c.claimed) << log;
    EXPECT_EQ(pathIsFile(root.file("documents/.tessaro")), c.claimed);
    if (c.claimed) continue;
    // Every file of the user's is where it was, with its bytes; the layout only added its own.
    const auto after = fileSnapshot(root.file("documents"));
    for (const auto& [relative, bytes] : before) {
      ASSERT_TRUE(after.count(relative)) << relative << " is gone\n" << log;
      EXPECT_EQ(after.at(relative), bytes) << relative;
    }
    EXPECT_EQ(log.find("cleanDocFolder : removing"), std::string::npos) << log;
    const std::string notOwned = "'" + here.documentsRoot() + "' is not Tessaro's own folder (no '.tessaro')";
    const size_t said = log.find(notOwned);
    EXPECT_NE(said, std::string::npos) << log;
    EXPECT_EQ(log.find(notOwned, said + 1), std::string::npos) << log;
  }
}

// What a killed process left half-done is removed at the next start: the atomic writer's
// temporary files in every folder the app writes, and an unfinished project save (a folder that
// carries the save's mark). Only names of exactly those patterns, and only what lstat shows as
// the writer's own kind of entry.
TEST_F(DocumentsLayoutTest, LeftoversOfUnfinishedWritesAreRemovedAndNothingElse) {
  layOut();
  dir.write("outside/keep.txt", "outside");
  const std::string outside = dir.file("outside");
  const char* folders[] = {"documents", "documents/presets", "documents/presets/Basses", "documents/mappings",
                           "documents/projects", "documents/categories/Pads", "caches"};
  for (const char* folder : folders) {
    const std::string f = folder;
    dir.write(f + "/Mine.preset.tmp-a1B2c3", "half a save");
    dir.write(f + "/notes.tmp", "the user's");
    dir.write(f + "/short.tmp-abc12", "the user's");
    dir.write(f + "/long.tmp-abcdefg", "the user's");
    dir.write(f + "/odd.tmp-ab_c12", "the user's");
    dir.write(f + "/.tmp-abc123", "no name before");
    mkdir(dir.file(f + "/Folder.tmp-Zz9Yy8").c_str(), 0755);
    ASSERT_EQ(symlink(dir.file("outside/keep.txt").c_str(), dir.file(f + "/Link.tmp-q1w2e3").c_str()), 0);
  }
  dir.write(std::string("documents/projects/.saving-Song/") + kProjectSaveMarkName, projectSaveMarkText("Song"));
  dir.write("documents/projects/.saving-Song/project.config", "half a project");
  dir.write("documents/projects/.saving-Song/clip.wav", "audio");
  dir.write("documents/projects/.saving-Mine/project.config", "the user's, without the mark");
  dir.write("documents/projects/.saving/project.config", "a folder of another name");
  dir.write("documents/projects/X/project.config", "a project");
  dir.write("documents/projects/.saving-file", "a file of the pattern");
  ASSERT_EQ(symlink(outside.c_str(), doc("projects/.saving-Linked").c_str()), 0);

  const std::string log = layOut();
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    const std::string f = folder;
    EXPECT_FALSE(pathExists(dir.file(f + "/Mine.preset.tmp-a1B2c3")));
    // The top of the documents folder keeps only the layout's own entries anyway.
    if (f == "documents") continue;
    for (const char* kept : {"notes.tmp", "short.tmp-abc12", "long.tmp-abcdefg", "odd.tmp-ab_c12", ".tmp-abc123",
                             "Folder.tmp-Zz9Yy8", "Link.tmp-q1w2e3"})
      EXPECT_TRUE(pathExists(dir.file(f + "/" + kept))) << kept;
  }
  EXPECT_FALSE(pathExists(doc("projects/.saving-Song")));
  EXPECT_EQ(dir.read("documents/projects/.saving-Mine/project.config"), "the user's, without the mark");
  EXPECT_EQ(dir.read("documents/projects/.saving-file"), "a file of the pattern");
  EXPECT_TRUE(pathExists(doc("projects/.saving/project.config")));
  EXPECT_TRUE(pathExists(doc("projects/X/project.config")));
  EXPECT_TRUE(pathExists(doc("projects/.saving-Linked")));
  EXPECT_EQ(dir.read("outside/keep.txt"), "outside");
  EXPECT_NE(log.find("removed 8 unfinished files"), std::string::npos) << log;
}

// A save's folder that a kill left at the top of the documents folder, where it is made and
// marked before it goes into "projects", is the app's by its mark (or by being empty, or holding
// only its mark's unfinished write): it goes also where the documents folder is not Tessaro's own.
// Nothing else there is touched: a folder of that pattern that is not the app's, one of another
// name, a link, and one a live save holds.
TEST_F(DocumentsLayoutTest, ASavesFolderLeftAtTheTopGoesWhereverTheDocumentsFolderIs) {
  const std::string mark = kProjectSaveMarkName;
  dir.write("documents/notes.txt", "my notes");  // not Tessaro's folder
  dir.write("documents/.project-save-Ab12Cd/" + mark, projectSaveMarkText("Song"));
  dir.write("documents/.project-save-Mv34In/" + mark, projectSaveMarkText("Song", true));  // given up
  ASSERT_EQ(mkdir(doc(".project-save-Em56Pt").c_str(), 0755), 0);
  dir.write("documents/.project-save-Tp78Wr/" + mark + ".tmp-a1B2c3", "the mark, half written");
  const std::vector<std::string> gone{".project-save-Ab12Cd", ".project-save-Em56Pt", ".project-save-Mv34In",
                                      ".project-save-Tp78Wr"};
  dir.write("documents/.project-save-Us90Er/song.txt", "the user's");
  dir.write("documents/.project-save-Fk12Mk/" + mark, "not the save's mark");
  dir.write("documents/.project-save-Longer7/" + mark, projectSaveMarkText("Song"));
  dir.write("outside/" + mark, projectSaveMarkText("Song"));
  ASSERT_EQ(symlink(dir.file("outside").c_str(), doc(".project-save-Lk12Lk").c_str()), 0);
  dir.write("documents/.project-save-Lv12Ve/" + mark, projectSaveMarkText("Song"));
  FolderLock live;
  ASSERT_EQ(live.acquire(doc(".project-save-Lv12Ve")), FolderLockResult::Taken);
  const auto kept = [&] {
    std::vector<std::string> names = fs.listDirectory(dir.file("documents"), false);
    std::erase_if(names, [](const std::string& name) { return name.rfind(".project-save-", 0) != 0; });
    return names;
  };
  std::vector<std::string> expected = kept();
  std::erase_if(expected, [&](const std::string& name) { return std::count(gone.begin(), gone.end(), name) > 0; });
  ASSERT_EQ(expected.size(), 5u);

  const std::string log = layOut();
  EXPECT_FALSE(pathExists(doc(".tessaro")));
  EXPECT_EQ(kept(), expected) << log;
  EXPECT_EQ(dir.read("documents/notes.txt"), "my notes");
  EXPECT_EQ(dir.read("documents/.project-save-Us90Er/song.txt"), "the user's");
  EXPECT_EQ(dir.read("documents/.project-save-Fk12Mk/" + mark), "not the save's mark");
  EXPECT_EQ(dir.read("outside/" + mark), projectSaveMarkText("Song"));
  EXPECT_EQ(dir.read("documents/.project-save-Lv12Ve/" + mark), projectSaveMarkText("Song"));
  EXPECT_NE(log.find("removed 4 unfinished files"), std::string::npos) << log;
}

TEST_F(DocumentsLayoutTest, LinksAreNeverFollowed) {
  dir.write("outside/precious.txt", "keep me");
  dir.write("outside/sub/deep.txt", "keep me too");
  layOut();
  const std::string outside = dir.file("outside");
  // Links as stray entries, as legacy folders and as stale caches.
  for (const char* name : {"documents/stray", "documents/.data", "documents/samples",
                           "caches/samples", "caches/categories", "caches/_samples",
                           "caches/_munged"})
    ASSERT_EQ(symlink(outside.c_str(), dir.file(name).c_str()), 0) << name;
  ASSERT_EQ(symlink(outside.c_str(), dir.file("documents/categories2").c_str()), 0);
  // Remove categories and presets so the migration steps run again.
  removeTreeAtPath(doc("categories"));
  removeTreeAtPath(doc("presets"));
  layOut();
  EXPECT_EQ(dir.read("outside/precious.txt"), "keep me");
  EXPECT_EQ(dir.read("outside/sub/deep.txt"), "keep me too");
  for (const char* name : {"stray", ".data", "samples", "categories2"})
    EXPECT_FALSE(pathExists(doc(name))) << name;
  EXPECT_FALSE(pathExists(dir.file("caches/_samples")));
  EXPECT_FALSE(pathExists(dir.file("caches/_munged")));
  // Nothing of the outside folder was copied in through the cache links.
  EXPECT_FALSE(pathExists(doc("categories/precious.txt")));
  EXPECT_FALSE(pathExists(doc("categories/sub")));
}

// An older install known by its own entries in ".data", with a file of the user's beside them:
// the settings, presets and sounds reach their new places and leave ".data", which stays for
// the user's file; the notice names it once, and later starts keep it without a word.
TEST_F(DocumentsLayoutTest, AnOlderInstallWithTheUsersFileInDataIsMigratedAndTheFileKept) {
  dir.write("documents/.data/global.config", "midiIn = 'Mine'\n");
  dir.write("documents/.data/presets/mine/Lead One.preset", "preset = {name = 'Lead One'}\n");
  dir.write("documents/.data/presets/mine/Pad Two.preset", "preset = {name = 'Pad Two'}\n");
  dir.write("documents/.data/samples/Mine/Tone.wav", "user");
  dir.write("documents/.data/notes.txt", "my notes");
  dir.write("documents/.data/old/readme", "more of mine");
  dir.write("documents/samples/MySounds/Saw.wav", "older");
  testing::internal::CaptureStdout();
  DocumentsLayoutResult layout = layOutDocuments(fs);
  cleanDocumentsFolder(fs, layout);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(layout.owned);
  EXPECT_EQ(dir.read("documents/global.config"), "midiIn = 'Mine'\n");
  EXPECT_EQ(dir.read("documents/presets/mine/Lead One.preset"), "preset = {name = 'Lead One'}\n");
  EXPECT_EQ(dir.read("documents/presets/mine/Pad Two.preset"), "preset = {name = 'Pad Two'}\n");
  EXPECT_EQ(dir.read("documents/categories/Mine/Tone.wav"), "user");
  EXPECT_EQ(dir.read("documents/categories/MySounds/Saw.wav"), "older");
  EXPECT_FALSE(pathExists(doc("samples")));
  EXPECT_EQ(dir.read("documents/.data/notes.txt"), "my notes");
  EXPECT_EQ(dir.read("documents/.data/old/readme"), "more of mine");
  for (const char* moved : {".data/global.config", ".data/presets", ".data/samples"})
    EXPECT_FALSE(pathExists(doc(moved))) << moved;
  EXPECT_EQ(layout.keptLegacy, std::vector<std::string>{".data"});
  EXPECT_EQ(layout.noticeTitle(), kOlderFilesKeptTitle);
  EXPECT_NE(layout.notice.find("The older folder was kept"), std::string::npos) << layout.notice;
  EXPECT_NE(layout.notice.find("notes.txt, old"), std::string::npos) << layout.notice;
  EXPECT_NE(layout.notice.find(doc(".data")), std::string::npos) << layout.notice;
  EXPECT_EQ(layout.notice.find("tries again"), std::string::npos) << layout.notice;
  EXPECT_NE(log.find(layout.notice), std::string::npos) << log;

  testing::internal::CaptureStdout();
  layout = layOutDocuments(fs);
  cleanDocumentsFolder(fs, layout);
  log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(layout.notice, "");
  EXPECT_EQ(dir.read("documents/.data/notes.txt"), "my notes");
  EXPECT_EQ(dir.read("documents/.data/old/readme"), "more of mine");
  EXPECT_EQ(log.find("removing dir '" + doc(".data")), std::string::npos) << log;
}

// A "global.config" in a folder that is not Tessaro's is written over only when it is
// Tessaro's settings (the factory's bytes, or a file setting one of its settings); any other
// file of that name is the user's, left as it is, and the settings live in the caches.
TEST_F(DocumentsLayoutTest, AGlobalConfigNotTessarosIsNeverTheSettingsFile) {
  struct Case {
    const char* what;
    std::function<void(TempDir&)> fill;
    bool inCaches;
  };
  const std::string user = "-- my own settings\nconfig = { mine = 1 }\n";
  const Case cases[] = {
      {"the user's own file", [&](TempDir& d) { d.write("documents/global.config", user); }, true},
      {"the user's own file beside the user's folder",
       [&](TempDir& d) {
         d.write("documents/global.config", user);
         d.write("documents/photos/cat.png", "cat");
       },
       true},
      {"the factory's copy", [](TempDir& d) { d.write("documents/global.config", "midiIn = 'Off'\n"); }, false},
      {"settings Tessaro saved",
       [](TempDir& d) {
         d.write("documents/global.config", "modStripsEnabled = 1\nbeepEnabled = 0\n");
         d.write("documents/photos/cat.png", "cat");
       },
       false},
      {"settings a user edited", [](TempDir& d) { d.write("documents/global.config", "-- mine\n  midiChanIn= 3\n"); },
       false},
      {"a comparison, not a setting", [](TempDir& d) { d.write("documents/global.config", "midiChanIn == 3\n"); },
       true},
      {"a link to the user's file",
       [&](TempDir& d) {
         d.write("elsewhere.config", "modStripsEnabled = 1\n");
         ASSERT_EQ(symlink(d.file("elsewhere.config").c_str(), d.file("documents/global.config").c_str()), 0);
       },
       true},
      {"a FIFO", [](TempDir& d) { ASSERT_EQ(mkfifo(d.file("documents/global.config").c_str(), 0644), 0); }, true},
      {"no file yet, in the user's folder", [](TempDir& d) { d.write("documents/photos/cat.png", "cat"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    const FileSystem here = bundleAndCaches(root);
    mkdir(root.file("documents").c_str(), 0755);
    c.fill(root);
    const auto before = fileSnapshot(root.file("documents"));
    for (int start = 1; start <= 2; ++start) {
      testing::internal::CaptureStdout();
      const DocumentsLayoutResult layout = layOutDocuments(here);
      cleanDocumentsFolder(here, layout);
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_FALSE(layout.owned);
      const std::string documentsSettings = root.file("documents/global.config");
      EXPECT_EQ(layout.settingsPath, c.inCaches ? root.file("caches/global.config") : documentsSettings) << log;
      EXPECT_EQ(root.read(c.inCaches ? "caches/global.config" : "documents/global.config").empty(), false);
      if (c.inCaches) {
        EXPECT_EQ(root.read("caches/global.config"), "midiIn = 'Off'\n");
        EXPECT_NE(log.find("'" + documentsSettings + "' is not Tessaro's settings"), std::string::npos) << log;
      }
      for (const auto& [relative, bytes] : before) EXPECT_EQ(fileSnapshot(root.file("documents"))[relative], bytes);
    }
  }
}

// A layout folder's place holding something else: a link to a folder elsewhere is that folder
// (nothing installed over it, nothing said); a link to nothing, a link to a file or a file is
// named once per start, left as it is, and no words promise an install that cannot come.
TEST_F(DocumentsLayoutTest, ALayoutFolderReplacedByALinkIsTakenAsThatFolder) {
  struct Case {
    const char* what;
    std::function<void(TempDir&, const std::string&)> put;
    const char* why;  // "" when the place is taken as the folder
  };
  const Case cases[] = {
      {"a link to a folder",
       [](TempDir& d, const std::string& place) {
         d.write("elsewhere/kept.txt", "the user's");
         ASSERT_EQ(symlink(d.file("elsewhere").c_str(), place.c_str()), 0);
       },
       ""},
      {"a link to nothing",
       [](TempDir& d, const std::string& place) {
         ASSERT_EQ(symlink(d.file("unplugged/disk").c_str(), place.c_str()), 0);
       },
       "which is not there"},
      {"a link to a file",
       [](TempDir& d, const std::string& place) {
         d.write("elsewhere.txt", "the user's");
         ASSERT_EQ(symlink(d.file("elsewhere.txt").c_str(), place.c_str()), 0);
       },
       "which is not a folder"},
      {"a file", [](TempDir& d, const std::string& place) { d.write(place.substr(d.path().size() + 1), "the user's"); },
       "is a file, not a folder"},
  };
  for (const char* folder : {"presets", "categories", "projects", "mappings"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(folder) + ": " + c.what);
      TempDir root;
      const FileSystem here = bundleAndCaches(root);
      // Tessaro's own folder after a first start, then the user's change.
      testing::internal::CaptureStdout();
      cleanDocumentsFolder(here, layOutDocuments(here));
      testing::internal::GetCapturedStdout();
      const std::string place = root.file("documents/" + std::string(folder));
      removeTreeAtPath(place);
      c.put(root, place);
      const auto before = fileSnapshot(root.path());
      for (int start = 2; start <= 3; ++start) {
        testing::internal::CaptureStdout();
        const DocumentsLayoutResult layout = layOutDocuments(here);
        cleanDocumentsFolder(here, layout);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(layout.owned);
        EXPECT_EQ(fileSnapshot(root.path()), before) << log;
        struct stat info {};
        EXPECT_EQ(lstat(place.c_str(), &info), 0);
        if (!*c.why) {
          EXPECT_EQ(layout.notice, "");
          EXPECT_EQ(log.find("'" + std::string(folder) + "' dir"), std::string::npos) << log;
          continue;
        }
        EXPECT_NE(layout.notice.find("'" + place + "' "), std::string::npos) << layout.notice;
        EXPECT_NE(layout.notice.find(c.why), std::string::npos) << layout.notice;
        EXPECT_NE(layout.notice.find("once it is removed"), std::string::npos) << layout.notice;
        EXPECT_EQ(layout.notice.find("installs them at the next start"), std::string::npos) << layout.notice;
        const bool factory = std::string(folder) == "presets" || std::string(folder) == "categories";
        EXPECT_EQ(layout.noticeTitle(), factory ? kNotInstalledTitle : kFolderNotMadeTitle);
        EXPECT_NE(log.find(layout.notice), std::string::npos) << log;
      }
    }
  }
}

// The notice's title names each case that the notice tells of, and no other: a file where
// "projects" goes is a folder not made, whether or not the sounds were installed.
TEST_F(DocumentsLayoutTest, TheNoticeTitleNamesEachCaseItTellsOf) {
  struct Case {
    std::vector<const char*> filesInTheWay;
    const char* title;
  };
  const Case cases[] = {
      {{"projects"}, "Folder not made"},
      {{"presets"}, "Sounds not installed"},
      {{"presets", "projects"}, "Sounds not installed, folder not made"},
  };
  for (const Case& c : cases) {
    TempDir root;
    const FileSystem here = bundleAndCaches(root);
    root.write("bundle/assets/presets/Basses/Low.preset", "preset = {}\n");
    testing::internal::CaptureStdout();
    cleanDocumentsFolder(here, layOutDocuments(here));
    testing::internal::GetCapturedStdout();
    for (const char* place : c.filesInTheWay) {
      removeTreeAtPath(root.file("documents/" + std::string(place)));
      root.write("documents/" + std::string(place), "the user's");
    }
    testing::internal::CaptureStdout();
    const DocumentsLayoutResult layout = layOutDocuments(here);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(layout.noticeTitle(), c.title) << layout.notice;
  }
}

TEST_F(DocumentsLayoutTest, AsteriskPresetIsRenamedWithAHyphen) {
  layOut();
  dir.write("documents/presets/Basses/Fat*ss.preset", "preset = {}\n");
  const std::string log = layOut();
  EXPECT_FALSE(pathExists(doc("presets/Basses/Fat*ss.preset")));
  EXPECT_EQ(dir.read("documents/presets/Basses/Fat-ss.preset"), "preset = {}\n");
  EXPECT_NE(log.find("cleanDocFolder : renamed Fat*ss.preset to Fat-ss.preset\n"),
            std::string::npos);
}

}  // namespace
