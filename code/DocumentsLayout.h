// The documents folder's layout, made at every start before anything reads a file: factory
// content installed where a folder or file is missing, older layouts migrated, stale caches
// removed, and stray top-level entries cleaned away.
//
// Links are never followed: nothing is copied from or removed through one, and a stray link is
// removed as itself. The one exception is a link the user put at the place of one of the
// layout's folders ("presets", "categories", "projects", "mappings") to a folder elsewhere: it
// is taken as that folder, and nothing is installed over it.
// Stray entries are deleted only in a folder that Tessaro owns, marked by the file ".tessaro"
// (laid there when the folder was empty, missing, or held an older Tessaro's layout that the
// start migrates: ".data" or "samples" in the shape that version left them, beside nothing but
// the entries it laid out; ".data" may hold files of the user's beside its own entries, which
// stay there with it); in any other folder, one holding folders of the app's own names
// included, the layout adds its entries and deletes nothing, and a "global.config" there that
// is not Tessaro's settings is left as it is (the settings are kept in the caches).
//
// Main thread, once per start, from the App constructor. Every step prints its log line to
// standard output.
#pragma once

#include <string>
#include <vector>

class FileSystem;

// The ownership marker's name in the documents folder.
extern const char* const kDocumentsMarkerName;

// True when the documents folder `documentsRoot` (ending in "/") carries the marker as a plain
// file, not a link: Tessaro owns it, so names of its own patterns there are its own files.
bool documentsFolderIsOwned(const std::string& documentsRoot);

// True for the names the clean-up keeps at the top of the documents folder.
bool isKeptDocumentsEntry(const std::string& name);

// What the layout did that the rest of the start-up needs to know.
struct DocumentsLayoutResult {
  // The documents folder is Tessaro's own (the marker is there afterwards).
  bool owned = false;
  // Legacy top-level entries (".data", "samples") the clean-up spares: their migration did not
  // finish this start (the next start tries again), or ".data" holds files of the user's that
  // have no place in the layout.
  std::vector<std::string> keptLegacy;
  // For the user, once the window exists (empty when all went well): what was kept or not
  // installed, and why, shown under noticeTitle().
  std::string notice;
  // What the notice tells of: older files kept, factory content not installed, the factory
  // settings not installed, a folder of the layout not made because something else is at its place.
  bool olderFilesKept = false;
  bool notInstalled = false;
  bool settingsNotInstalled = false;
  bool folderNotMade = false;
  // Where the app's settings are read and written: the documents' "global.config", or, in a
  // folder that is not Tessaro's where that name holds a file of the user's, the caches'.
  std::string settingsPath;
  // The short title the notice is shown under: each case the notice tells of, in the order
  // above, the first as a title and the others after it ("Sounds not installed, folder not
  // made"); empty when there is nothing to tell.
  std::string noticeTitle() const;
};

inline constexpr const char* kOlderFilesKeptTitle = "Older files kept";
inline constexpr const char* kNotInstalledTitle = "Sounds not installed";
inline constexpr const char* kSettingsNotInstalledTitle = "Settings not installed";
inline constexpr const char* kFolderNotMadeTitle = "Folder not made";

// Folder steps 1 to 5 (install, migrate, clear stale caches), after the ownership check and the
// removal of writes a crash left unfinished.
//
// A missing factory folder ("presets", "categories") is installed whole or not at all (copied
// beside its place, synced, renamed in); one that is there is never added to, so the user's
// deletions stay. When the disk refuses, `notice` says what was not installed and why, the start
// goes on with what there is, and the next start installs it. A legacy folder whose content
// belongs in a factory folder that could not be installed waits for the next start too.
//
// The migration never loses the only copy of a file: a legacy source is removed only after every
// file under it was copied whole (a copy that fails leaves no partial file), and only in a folder
// Tessaro owns. A copy replaces a file that is missing or is the factory's own copy; a file the
// user changed since (neither the source's bytes nor the factory's) is not replaced, and its
// source is kept. A link or special file under a source cannot be copied: its source is kept.
DocumentsLayoutResult layOutDocuments(const FileSystem& fileSystem);

// The clean-up: the misnamed factory preset renamed, then, in a folder Tessaro owns, every
// top-level entry but the kept ones (and the legacy entries still waiting) removed. Elsewhere it
// lists what it left, once.
void cleanDocumentsFolder(const FileSystem& fileSystem, const DocumentsLayoutResult& layout);

// The start-up removal of what a killed process left unfinished: the atomic writer's temporary
// files (in the documents and caches roots, the caches' "_munged", "presets" and its categories, "categories" and its
// folders, "mappings", "projects"), a factory folder's unfinished install ("presets.tmp-XXXXXX",
// "categories.tmp-XXXXXX" at the top, in any documents folder), a project save's swap (finished,
// see saveNamedProject), its "projects/.saving-<name>" when it carries the save's mark naming
// <name> (finished when the save counted as done, else removed; one without the mark is not the
// app's and stays, unless it is empty: see settleProjectSave), and an audio copy's or
// export's hidden ".copy-XXXXXX" in "clipboard" and "export", a host-state restore's scratch
// file ("XXXXXX_abstate.preset" in the caches root), the atomic writer's temporaries in this
// instance's working folder (a mix-down's or import's), the clipboard record's temporary
// (".tessaro-copies.new", while the record's lock is free). Only names of exactly those
// patterns, decided by lstat: links stay, and so does every other name. A temporary goes only
// when its writer is gone (removeIfWriterGone): another instance sharing the caches folder may
// be writing it. Removals on the documents side (but the factory installs') only in a folder
// Tessaro owns. Returns how many entries were removed.
int removeUnfinishedWrites(const FileSystem& fileSystem, bool owned);
