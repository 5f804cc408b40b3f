// The file browser's import mode: places on the left, their sound files on the right.
#include "ui/ImportBrowser.h"

#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/FilePopup.h"
#include "ui/Label.h"
#include "ui/Popup.h"
#include "ui/Table.h"
#include "ui/Window.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// Import mode's single program-wide state. A non-null browser marks the mode as shown; every
// callback checks it, so a late click after hiding does nothing.
struct ImportState {
  FilePopup* browser = nullptr;  // set while the import mode is shown
  std::vector<ImportPlace> places;
  std::string folder;            // the chosen place's folder
  std::string file;              // the chosen file's name
  ImportPicked picked = nullptr;
  ImportCancelled cancelled = nullptr;
};
ImportState gImport;

// An unselected or out-of-range row gives an empty name.
std::string chosenRow(const Table* list) {
  const int row = int(list->value());
  return row >= 0 && row < list->itemCount() ? list->_items[size_t(row)] : std::string();
}

void hideBrowser() {
  FilePopup* browser = gImport.browser;
  // Cleared before hiding, so repeated or re-entrant calls find the mode already closed.
  gImport.browser = nullptr;
  if (browser) hidePopup(browser);
}

void onPlaceChosen(View* list, const std::string&) {
  if (!gImport.browser) return;
  const int row = int(list->value());
  // The row is checked against places, not against the list's rows.
  if (row < 0 || row >= int(gImport.places.size())) return;
  // The folder may have come or gone since the picker opened.
  Table* places = gImport.browser->_projects;
  // The row text is built again, so a message about a missing folder appears or clears on
  // selection.
  if (size_t(row) < places->_items.size()) places->_items[size_t(row)] = importPlaceRow(gImport.places[size_t(row)]);
  gImport.folder = gImport.places[size_t(row)].folder;
  // The file choice is cleared, so Import needs a file from the newly shown folder.
  gImport.file.clear();
  Table* files = gImport.browser->_samples;
  files->clearItems();
  files->_items = listImportableFiles(gImport.folder);
  files->storeValue(-1.0f);
}

void onFileChosen(View* list, const std::string&) {
  gImport.file = chosenRow(static_cast<Table*>(list));
}

void onImport(View*, const std::string&) {
  if (!gImport.browser || gImport.file.empty()) return;  // nothing chosen yet: it stays
  const std::string path = gImport.folder + "/" + gImport.file;
  // Copied before hiding; picked runs only once the browser is already hidden.
  ImportPicked picked = gImport.picked;
  hideBrowser();
  if (picked) picked(path);
}

void onClose(View*, const std::string&) {
  if (!gImport.browser) return;
  ImportCancelled cancelled = gImport.cancelled;
  hideBrowser();
  if (cancelled) cancelled();
}

}  // namespace

std::vector<ImportPlace> songPickerPlaces(const std::string& music, const std::string& home,
                                          const std::string& clipboard, const std::string& exports) {
  std::vector<ImportPlace> places;
  // An empty string skips that place.
  if (!music.empty()) places.push_back({"Music", music, ""});
  if (!home.empty()) {
    const std::string homeMusic = home + "/Music";
    struct stat named {}, inHome {};
    const bool homeMusicThere = ::stat(homeMusic.c_str(), &inHome) == 0 && S_ISDIR(inHome.st_mode);
    // The same folder is detected either by equal strings or by the same device and inode, e.g.
    // through a link. If music is empty, its stat fails and only the string test applies.
    const bool sameFolder = music == homeMusic || (::stat(music.c_str(), &named) == 0 &&
                                                   named.st_dev == inHome.st_dev && named.st_ino == inHome.st_ino);
    if (homeMusicThere && !sameFolder) places.push_back({"Home Music", homeMusic, ""});
    places.push_back({"Home", home, ""});
  }
  // Clipboard and Export are always offered, each with its own text for a missing folder.
  places.push_back({"Clipboard", clipboard, "Clipboard: nothing copied yet"});
  places.push_back({"Export", exports, "Export: nothing exported yet"});
  return places;
}

std::string importPlaceRow(const ImportPlace& place) {
  if (DIR* dir = ::opendir(place.folder.c_str())) {
    ::closedir(dir);
    return place.label;
  }
  // errno is saved at once, since the calls that build the string may change it.
  const int code = errno;
  if (code == ENOENT || code == ENOTDIR)
    return place.whenMissing.empty() ? place.label + " folder not found: " + place.folder : place.whenMissing;
  return place.label + " folder cannot be opened: " + place.folder + " (" + std::strerror(code) + ")";
}

bool isImportableName(const std::string& name) {
  const size_t dot = name.rfind('.');
  // A name that is only an extension, such as ".wav", has its dot at 0 and is rejected.
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  // The extension is compared in lower case, so "Song.WAV" passes; only the text after the last
  // dot counts.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"wav", "flac", "ogg", "oga", "aif", "aiff", "mp3"})
    if (ext == known) return true;
  return false;
}

std::vector<std::string> listImportableFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.' || !isImportableName(name)) continue;
      struct stat st {};
      // stat follows links, so a link to a regular file is listed; folders and unreadable entries
      // are not. A folder that cannot be opened gives an empty list.
      if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool showImportBrowser(FilePopup* browser, const std::vector<ImportPlace>& places,
                       ImportPicked picked, ImportCancelled cancelled) {
  if (!browser) return false;
  // The project mode's LOAD action is kept for its next showing.
  const ViewCallback projectLoad = FilePopup::loadCallback;
  // The project browser's show resets the lists, the buttons and loadCallback. The import mode's
  // wiring below is applied over what it set.
  FilePopup::show(browser, 0, "", "Import Song", "Import", onImport);
  // Restored, since show stored onImport as the LOAD action.
  FilePopup::loadCallback = projectLoad;
  gImport = ImportState{browser, places, "", "", picked, cancelled};
  browser->_close->_callback = onClose;
  browser->_delete->setAlpha(0.0f);  // nothing is deleted from here
  browser->_projects->_callback = onPlaceChosen;
  browser->_samples->_callback = onFileChosen;
  browser->_projects->clearItems();
  for (const ImportPlace& place : places) browser->_projects->_items.push_back(importPlaceRow(place));
  // -1 selects nothing when there are no places; otherwise the first place is chosen and its files
  // are listed right away.
  browser->_projects->storeValue(places.empty() ? -1.0f : 0.0f);
  browser->_samples->clearItems();
  if (!places.empty()) onPlaceChosen(browser->_projects, "");
  return true;
}

void closeImportBrowser(FilePopup* browser) {
  // Closes only when this browser is the one in import mode; a browser shown for projects stays.
  if (browser && gImport.browser == browser) hideBrowser();
}
