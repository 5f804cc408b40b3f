// The shared browser's import mode: places and their sound files, IMPORT and CLOSE, a place
// whose folder is not there saying so beside the others, the places the song picker offers,
// and the project mode back at the next ordinary showing.
#include "ui/ImportBrowser.h"

#include "PopupRig.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/FilePopup.h"
#include "ui/Label.h"
#include "ui/Table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Paths handed to the pick callback, in call order; the callbacks are plain free functions, so
// they can only report through globals.
std::vector<std::string> gPicked;
// Counts cancel callbacks; the close button should add exactly one per press.
int gCancels = 0;
void recordPick(const std::string& path) { gPicked.push_back(path); }
void recordCancel() { ++gCancels; }

// Builds a full-screen browser over the temporary documents folder and resets the globals, which
// otherwise keep values from the previous test.
struct BrowserRig : PopupRig {
  BrowserRig() {
    // The documents path is passed with a trailing slash.
    browser = h.add<FilePopup>(ViewRect{0, 0, 1024, 768}, "browser", nullptr, docs.path() + "/");
    // Starts hidden, so each isVisible check shows what showImportBrowser or a button changed.
    browser->setAlpha(0.0f);
    gPicked.clear();
    gCancels = 0;
  }
  // Selects a row without a touch: stores the row index as the table's float value, then runs the
  // table's own callback with an empty string.
  void choose(Table* list, int row) {
    list->storeValue(float(row));
    list->_callback(list, "");
  }
  // Runs the button's callback directly, as the browser's own handler would.
  void press(SimpleButton* button) { button->_callback(button, ""); }
  FilePopup* browser = nullptr;
};

}  // namespace

TEST(ImportBrowser, ListsPlacesAndTheirSoundFilesThenImportsTheChosenOne) {
  BrowserRig rig;
  for (const char* name : {"b song.flac", "A.WAV", "c.ogg", "notes.txt", ".hidden.wav", "d.mp3", "e.aiff"})
    rig.docs.write(std::string("music/") + name, "x");
  // A folder named like a sound file must not be listed as a sample.
  rig.docs.write("music/folder.wav/inner.wav", "x");
  rig.docs.write("export/Mix.wav", "x");
  const std::vector<ImportPlace> places = {{"Music", rig.docs.file("music")},
                                           {"Clipboard", rig.docs.file("clipboard")},
                                           {"Export", rig.docs.file("export")}};
  // The first place is selected on showing, so its sound files are already listed.
  ASSERT_TRUE(showImportBrowser(rig.browser, places, recordPick, recordCancel));
  EXPECT_TRUE(rig.browser->isVisible());
  EXPECT_EQ(rig.browser->_title->_text, "IMPORT SONG");
  // A place whose folder is absent stays in the list, in its own row, with the path it looked for.
  EXPECT_EQ(rig.browser->_projects->_items,
            (std::vector<std::string>{"Music", "Clipboard folder not found: " + rig.docs.file("clipboard"), "Export"}));
  // Sorted ignoring case: "A.WAV" comes before "b song.flac".
  EXPECT_EQ(rig.browser->_samples->_items,
            (std::vector<std::string>{"A.WAV", "b song.flac", "c.ogg", "d.mp3", "e.aiff"}));

  rig.press(rig.browser->_ok);  // nothing chosen: nothing happens
  EXPECT_TRUE(gPicked.empty());
  rig.choose(rig.browser->_projects, 1);
  EXPECT_TRUE(rig.browser->_samples->_items.empty());  // no clipboard folder yet
  rig.choose(rig.browser->_projects, 2);
  // Export holds a single file, so row 0 is Mix.wav.
  rig.choose(rig.browser->_samples, 0);
  rig.press(rig.browser->_ok);
  // The callback gets the full path, and the browser hides itself after a pick.
  EXPECT_EQ(gPicked, (std::vector<std::string>{rig.docs.file("export/Mix.wav")}));
  EXPECT_FALSE(rig.browser->isVisible());
  EXPECT_EQ(gCancels, 0);

  // Shown a second time to test the CLOSE path, which cancels instead of picking.
  ASSERT_TRUE(showImportBrowser(rig.browser, places, recordPick, recordCancel));
  rig.press(rig.browser->_close);
  EXPECT_EQ(gCancels, 1);
  EXPECT_FALSE(rig.browser->isVisible());
  // With no browser, showImportBrowser returns false.
  EXPECT_FALSE(showImportBrowser(nullptr, places, recordPick, recordCancel));
}

// The desktop names a music folder that is not there: its row says so, nothing can be imported
// from it, and the places beside it (the home's own "Music", the home, the documents' folders)
// list their songs at a tap. Once the folder is made, choosing it again lists it.
TEST(ImportBrowser, AMusicFolderThatIsNotThereSaysSoBesideTheOtherPlaces) {
  BrowserRig rig;
  rig.docs.write("home/Music/song.wav", "x");
  rig.docs.write("home/a.mp3", "x");
  rig.docs.write("home/notes.txt", "x");
  rig.docs.write("export/Mix.wav", "x");
  const std::string musik = rig.docs.file("home/Musik");
  // The desktop's music folder is home/Musik, which does not exist yet and differs from
  // home/Music.
  const std::vector<ImportPlace> places = songPickerPlaces(musik, rig.docs.file("home"), rig.docs.file("clipboard"),
                                                           rig.docs.file("export"));
  ASSERT_TRUE(showImportBrowser(rig.browser, places, recordPick, recordCancel));
  Table* placeList = rig.browser->_projects;
  // The clipboard row reads differently here than in the first test, where the same absent folder
  // was reported as not found.
  EXPECT_EQ(placeList->_items, (std::vector<std::string>{"Music folder not found: " + musik, "Home Music", "Home",
                                                         "Clipboard: nothing copied yet", "Export"}));
  // Row 0 is still selected even though its folder is missing: it lists nothing, and OK picks
  // nothing.
  EXPECT_EQ(int(placeList->value()), 0);
  EXPECT_TRUE(rig.browser->_samples->_items.empty());
  rig.press(rig.browser->_ok);
  EXPECT_TRUE(gPicked.empty());

  rig.choose(placeList, 1);
  EXPECT_EQ(rig.browser->_samples->_items, std::vector<std::string>{"song.wav"});
  // Home lists only a.mp3; notes.txt and the Music folder are not sound files.
  rig.choose(placeList, 2);
  EXPECT_EQ(rig.browser->_samples->_items, std::vector<std::string>{"a.mp3"});
  rig.choose(rig.browser->_samples, 0);
  rig.press(rig.browser->_ok);
  EXPECT_EQ(gPicked, std::vector<std::string>{rig.docs.file("home/a.mp3")});

  // Once the folder exists, a fresh showing relabels row 0 as plain "Music" and lists its file.
  rig.docs.write("home/Musik/new.flac", "x");
  ASSERT_TRUE(showImportBrowser(rig.browser, places, recordPick, recordCancel));
  EXPECT_EQ(placeList->_items[0], "Music");
  EXPECT_EQ(rig.browser->_samples->_items, std::vector<std::string>{"new.flac"});
  std::filesystem::remove_all(musik);
  rig.choose(placeList, 0);  // gone while the picker showed
  EXPECT_EQ(placeList->_items[0], "Music folder not found: " + musik);
  EXPECT_TRUE(rig.browser->_samples->_items.empty());

  // A file where the folder should be is no folder; a folder that cannot be opened says why.
  const std::string loop = rig.docs.file("loop");
  // A symlink pointing at itself makes opening it fail with ELOOP, so the row reports that error
  // text.
  std::filesystem::create_directory_symlink(loop, loop);
  // Here the path is a file, not a folder, so it is reported as not found.
  EXPECT_EQ(importPlaceRow({"Music", rig.docs.file("home/a.mp3")}),
            "Music folder not found: " + rig.docs.file("home/a.mp3"));
  EXPECT_EQ(importPlaceRow({"Songs", loop}),
            "Songs folder cannot be opened: " + loop + " (" + std::strerror(ELOOP) + ")");
}

TEST(ImportBrowser, ThePickerOffersTheHomesMusicOnlyWhenItIsAnotherFolder) {
  TempDir dir;
  dir.write("home/Music/song.wav", "x");
  dir.write("bare/a.wav", "x");
  // A second path to home/Music, used to check that a link counts as the same folder.
  std::filesystem::create_directory_symlink(dir.file("home/Music"), dir.file("linked"));
  const std::string home = dir.file("home"), bare = dir.file("bare");
  // The clipboard and export paths are never created, since only labels and folders are compared
  // here.
  const std::string homeMusic = home + "/Music", clip = "/docs/clipboard", exports = "/docs/export";
  struct Case {
    const char* what;
    std::string music, home;
    std::vector<std::string> labels, folders;
  };
  // "Home Music" appears only when the home's Music folder exists and differs from the music
  // folder, link or not; empty paths drop both Music and Home.
  const Case cases[] = {
      {"the desktop's music folder is the home's", homeMusic, home, {"Music", "Home", "Clipboard", "Export"},
       {homeMusic, home, clip, exports}},
      {"a link to the home's", dir.file("linked"), home, {"Music", "Home", "Clipboard", "Export"},
       {dir.file("linked"), home, clip, exports}},
      {"another folder, not there", home + "/Musik", home, {"Music", "Home Music", "Home", "Clipboard", "Export"},
       {home + "/Musik", homeMusic, home, clip, exports}},
      {"another folder, there", bare, home, {"Music", "Home Music", "Home", "Clipboard", "Export"},
       {bare, homeMusic, home, clip, exports}},
      {"no music folder in the home", bare + "/Musik", bare, {"Music", "Home", "Clipboard", "Export"},
       {bare + "/Musik", bare, clip, exports}},
      {"no home", "", "", {"Clipboard", "Export"}, {clip, exports}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> labels, folders;
    for (const ImportPlace& place : songPickerPlaces(c.music, c.home, clip, exports)) {
      labels.push_back(place.label);
      folders.push_back(place.folder);
    }
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(folders, c.folders);
  }
}

TEST(ImportBrowser, TheProjectModeComesBackAtTheNextShowing) {
  BrowserRig rig;
  rig.docs.write("projects/Song/trk1_clip1.wav", "x");
  // A project folder given as an import place.
  ASSERT_TRUE(showImportBrowser(rig.browser, {{"Music", rig.docs.file("projects/Song")}}, recordPick, recordCancel));
  // In import mode the delete button is hidden (alpha 0).
  EXPECT_EQ(rig.browser->_delete->alpha(), 0.0f);
  closeImportBrowser(rig.browser);  // a script answered the picker
  EXPECT_FALSE(rig.browser->isVisible());

  // An ordinary showing restores project mode: delete is visible, projects and their files are
  // listed, and OK reads AUDIOCOPY; the import callback from before is not called.
  FilePopup::show(rig.browser, 0, "", "Load Project", "Load", nullptr);
  EXPECT_EQ(rig.browser->_delete->alpha(), 1.0f);
  EXPECT_EQ(rig.browser->_projects->_items, (std::vector<std::string>{"Song"}));
  rig.choose(rig.browser->_projects, 0);
  EXPECT_EQ(rig.browser->_samples->_items, (std::vector<std::string>{"trk1_clip1.wav"}));
  rig.choose(rig.browser->_samples, 0);
  EXPECT_EQ(rig.browser->_ok->_text, "AUDIOCOPY");
  EXPECT_TRUE(gPicked.empty());
}
