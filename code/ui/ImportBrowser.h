// The shared file browser in its import mode: the song picker of the four-track's Load Clip.
// The left list holds the places (music, home, clipboard, export), the right list the sound
// files of the chosen place that the importer reads (".wav", ".flac", ".ogg", ".oga", ".aif",
// ".aiff", ".mp3", any letter case), sorted in byte order. A place whose folder is not there,
// or cannot be opened, says so in its row ("Music folder not found: /home/me/Musik"); the
// other places stay a tap away. IMPORT hands the chosen file on; CLOSE cancels. The project
// mode is restored at the browser's next FilePopup::show.
#pragma once

#include <string>
#include <vector>

class FilePopup;

struct ImportPlace {
  std::string label;   // shown in the left list
  std::string folder;  // absolute, without a trailing "/"
  // The row while the folder is not there; empty: "<label> folder not found: <folder>".
  std::string whenMissing = {};
};

// The places the song picker offers, in order: "Music", the desktop's music folder (also when
// it is not there: its row then says so); "Home Music", ~/Music, when it is a folder other than
// that one; "Home", the home folder; "Clipboard" and "Export", the documents' folders. An
// empty music or home path leaves its places out.
std::vector<ImportPlace> songPickerPlaces(const std::string& music, const std::string& home,
                                          const std::string& clipboard, const std::string& exports);

// What the place's row says: its label while its folder can be listed, else why it cannot
// ("Music folder not found: /home/me/Musik", "... cannot be opened: ... (Permission denied)").
std::string importPlaceRow(const ImportPlace& place);

// What IMPORT and CLOSE do. Main thread.
using ImportPicked = void (*)(const std::string& path);
using ImportCancelled = void (*)();

// Shows `browser` in import mode over `places`. False (nothing shown) without a browser.
bool showImportBrowser(FilePopup* browser, const std::vector<ImportPlace>& places,
                       ImportPicked picked, ImportCancelled cancelled);
// Hides the browser when it shows the import mode (a script answered the picker).
void closeImportBrowser(FilePopup* browser);
// The sound files of a folder that the import lists, sorted.
std::vector<std::string> listImportableFiles(const std::string& folder);
// True for a file name with one of the importer's extensions.
bool isImportableName(const std::string& name);
