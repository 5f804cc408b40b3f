// The shared file browser in its import mode: the song picker of the four-track's Load Clip.
// The left list holds the places (music, clipboard, export), the right list the sound files
// of the chosen place that the importer reads (".wav", ".flac", ".ogg", ".oga", ".aif",
// ".aiff", ".mp3", any letter case), sorted in byte order. IMPORT hands the chosen file on;
// CLOSE cancels. The project mode is restored at the browser's next FilePopup::show.
#pragma once

#include <string>
#include <vector>

class FilePopup;

struct ImportPlace {
  std::string label;   // shown in the left list
  std::string folder;  // absolute, without a trailing "/"
};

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
