// The shared browser's import mode: places and their sound files, IMPORT and CLOSE, and the
// project mode back at the next ordinary showing.
#include "ui/ImportBrowser.h"

#include "PopupRig.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/FilePopup.h"
#include "ui/Label.h"
#include "ui/Table.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> gPicked;
int gCancels = 0;
void recordPick(const std::string& path) { gPicked.push_back(path); }
void recordCancel() { ++gCancels; }

struct BrowserRig : PopupRig {
  BrowserRig() {
    browser = h.add<FilePopup>(ViewRect{0, 0, 1024, 768}, "browser", nullptr, docs.path() + "/");
    browser->setAlpha(0.0f);
    gPicked.clear();
    gCancels = 0;
  }
  void choose(Table* list, int row) {
    list->storeValue(float(row));
    list->_callback(list, "");
  }
  void press(SimpleButton* button) { button->_callback(button, ""); }
  FilePopup* browser = nullptr;
};

}  // namespace

TEST(ImportBrowser, ListsPlacesAndTheirSoundFilesThenImportsTheChosenOne) {
  BrowserRig rig;
  for (const char* name : {"b song.flac", "A.WAV", "c.ogg", "notes.txt", ".hidden.wav", "d.mp3", "e.aiff"})
    rig.docs.write(std::string("music/") + name, "x");
  rig.docs.write("music/folder.wav/inner.wav", "x");
  rig.docs.write("export/Mix.wav", "x");
  const std::vector<ImportPlace> places = {{"Music", rig.docs.file("music")},
                                           {"Clipboard", rig.docs.file("clipboard")},
                                           {"Export", rig.docs.file("export")}};
  ASSERT_TRUE(showImportBrowser(rig.browser, places, recordPick, recordCancel));
  EXPECT_TRUE(rig.browser->isVisible());
  EXPECT_EQ(rig.browser->_title->_text, "IMPORT SONG");
  EXPECT_EQ(rig.browser->_projects->_items, (std::vector<std::string>{"Music", "Clipboard", "Export"}));
  EXPECT_EQ(rig.browser->_samples->_items,
            (std::vector<std::string>{"A.WAV", "b song.flac", "c.ogg", "d.mp3", "e.aiff"}));

  rig.press(rig.browser->_ok);  // nothing chosen: nothing happens
  EXPECT_TRUE(gPicked.empty());
  rig.choose(rig.browser->_projects, 1);
  EXPECT_TRUE(rig.browser->_samples->_items.empty());  // no clipboard folder yet
  rig.choose(rig.browser->_projects, 2);
  rig.choose(rig.browser->_samples, 0);
  rig.press(rig.browser->_ok);
  EXPECT_EQ(gPicked, (std::vector<std::string>{rig.docs.file("export/Mix.wav")}));
  EXPECT_FALSE(rig.browser->isVisible());
  EXPECT_EQ(gCancels, 0);

  ASSERT_TRUE(showImportBrowser(rig.browser, places, recordPick, recordCancel));
  rig.press(rig.browser->_close);
  EXPECT_EQ(gCancels, 1);
  EXPECT_FALSE(rig.browser->isVisible());
  EXPECT_FALSE(showImportBrowser(nullptr, places, recordPick, recordCancel));
}

TEST(ImportBrowser, TheProjectModeComesBackAtTheNextShowing) {
  BrowserRig rig;
  rig.docs.write("projects/Song/trk1_clip1.wav", "x");
  ASSERT_TRUE(showImportBrowser(rig.browser, {{"Music", rig.docs.file("projects/Song")}}, recordPick, recordCancel));
  EXPECT_EQ(rig.browser->_delete->alpha(), 0.0f);
  closeImportBrowser(rig.browser);  // a script answered the picker
  EXPECT_FALSE(rig.browser->isVisible());

  FilePopup::show(rig.browser, 0, "", "Load Project", "Load", nullptr);
  EXPECT_EQ(rig.browser->_delete->alpha(), 1.0f);
  EXPECT_EQ(rig.browser->_projects->_items, (std::vector<std::string>{"Song"}));
  rig.choose(rig.browser->_projects, 0);
  EXPECT_EQ(rig.browser->_samples->_items, (std::vector<std::string>{"trk1_clip1.wav"}));
  rig.choose(rig.browser->_samples, 0);
  EXPECT_EQ(rig.browser->_ok->_text, "AUDIOCOPY");
  EXPECT_TRUE(gPicked.empty());
}
