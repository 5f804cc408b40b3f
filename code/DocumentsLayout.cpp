// The documents folder's layout and its migration from older layouts.
#include "DocumentsLayout.h"

#include "fourtrack/ProjectStore.h"
#include "patches/Configuration.h"
#include "patches/HostState.h"
#include "platform/AudioClipboard.h"
#include "platform/AudioExport.h"
#include "platform/ClipboardRecord.h"
#include "platform/FileCopy.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/FolderSync.h"
#include "util/NewFileMode.h"
#include "util/PlainFile.h"
#include "util/StopPoint.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <cstdio>
#include <sys/stat.h>

const char* const kDocumentsMarkerName = ".tessaro";

namespace {

// What the layout itself makes at the top of the documents folder.
const char* const kKeptNames[] = {
    "global.config", "categories", "mappings", "presets", "projects",
    // Made by the app's own services: the audio clipboard, exports and the host's saved state.
    "clipboard", "export", "host-state.preset",
};
enum class Kind { Missing, File, Directory, Link, Other };

// Decided by lstat: a link is a link, whatever it points at.
Kind kindOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return Kind::Missing;
  if (S_ISLNK(info.st_mode)) return Kind::Link;
  if (S_ISDIR(info.st_mode)) return Kind::Directory;
  if (S_ISREG(info.st_mode)) return Kind::File;
  return Kind::Other;
}

bool isFolder(const std::string& path) { return kindOf(path) == Kind::Directory; }
bool isPlainFile(const std::string& path) { return kindOf(path) == Kind::File; }

// Removes one entry as itself: a folder with its tree, anything else (a link too) unlinked.
void removeEntry(const FileSystem& fs, const std::string& path) {
  switch (kindOf(path)) {
    case Kind::Missing: return;
    case Kind::Directory: fs.removeTree(path); return;
    default: fs.removeFile(path); return;
  }
}

bool isOneOf(const std::string& name, const char* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (name == names[i]) return true;
  return false;
}

bool hasSuffix(const std::string& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
}

bool isPresetFileName(const std::string& name) { return name == "__init__" || hasSuffix(name, ".preset"); }
bool isSoundFileName(const std::string& name) { return hasSuffix(name, ".wav"); }

// True when `folder` (a real folder) holds what an older Tessaro put in a folder of presets or
// sounds: files whose names `fits` accepts, directly or in category folders one level down, and
// nothing else (no hidden entries, no deeper folders, nothing of another kind). A link is judged
// by its name alone and never followed: the migration keeps its source and says why. `files`
// counts what was found.
bool holdsOnly(const FileSystem& fs, const std::string& folder, bool (*fits)(const std::string&), int levels,
               int& files) {
  for (const std::string& name : fs.listDirectory(folder, false)) {
    if (name.empty() || name[0] == '.') return false;
    const std::string path = folder + "/" + name;
    switch (kindOf(path)) {
      case Kind::Directory:
        if (levels == 0 || !holdsOnly(fs, path, fits, levels - 1, files)) return false;
        break;
      case Kind::File:
      case Kind::Link:
        if (!fits(name)) return false;
        ++files;
        break;
      default: return false;
    }
  }
  return true;
}

// The entries of ".data" that the oldest layout made: its settings, presets and sounds.
bool isLegacyDataEntry(const std::string& name) {
  return name == "global.config" || name == "presets" || name == "samples";
}

// The oldest layout: ".data" known by its own entries, "global.config", a folder of presets and
// a folder of sounds, each in the shape that version left it. Anything else the user put in
// ".data" beside at least one file of those does not make it another program's: the migration
// leaves it there, with the folder.
bool isLegacyDataFolder(const FileSystem& fs, const std::string& path, int& files) {
  if (kindOf(path) != Kind::Directory) return false;
  int own = 0;
  bool others = false;
  for (const std::string& name : fs.listDirectory(path, false)) {
    const std::string child = path + "/" + name;
    if (!isLegacyDataEntry(name)) {
      others = true;
    } else if (name == "global.config") {
      if (kindOf(child) != Kind::File) return false;
      ++own;
    } else if (name == "presets" || name == "samples") {
      if (kindOf(child) != Kind::Directory ||
          !holdsOnly(fs, child, name == "presets" ? isPresetFileName : isSoundFileName, 1, own))
        return false;
    }
  }
  files += own;
  return own > 0 || !others;
}

// A folder of sounds of an older layout (documents "samples", caches "samples" and
// "categories"): sound files and category folders of them.
bool isLegacySoundFolder(const FileSystem& fs, const std::string& path, int& files) {
  return kindOf(path) == Kind::Directory && holdsOnly(fs, path, isSoundFileName, 1, files);
}

// The entries an older Tessaro laid out beside its legacy ones, each of the kind it made.
struct LaidOutEntry {
  const char* name;
  Kind kind;
};
const LaidOutEntry kLaidOutEntries[] = {
    {"global.config", Kind::File}, {"presets", Kind::Directory},    {"mappings", Kind::Directory},
    {"projects", Kind::Directory}, {"categories", Kind::Directory},
};

// True when a documents folder without the marker is an older Tessaro's install that this start
// migrates: every top-level entry is a legacy one (".data", "samples") in the shape an older
// version left it (".data" known by its own entries, whatever else the user put beside them),
// or an entry that version laid out, of the kind it made; and there is
// something to migrate: a file in a legacy entry, or (with no "categories" yet) sounds in the
// caches' older folders. The entries only this version's services make ("clipboard", "export",
// "host-state.preset") are never found in a folder it laid out without its marker, so they, like
// any other name, mean the folder is not one to claim.
bool holdsOlderLayout(const FileSystem& fs) {
  int legacyFiles = 0;
  bool hasCategories = false;
  for (const std::string& name : fs.listDirectory(fs.documentsRoot(), false)) {
    const std::string path = fs.documentsPath(name);
    if (name == ".data") {
      if (!isLegacyDataFolder(fs, path, legacyFiles)) return false;
      continue;
    }
    if (name == "samples") {
      if (!isLegacySoundFolder(fs, path, legacyFiles)) return false;
      continue;
    }
    bool laidOut = false;
    for (const LaidOutEntry& entry : kLaidOutEntries)
      laidOut = laidOut || (name == entry.name && kindOf(path) == entry.kind);
    if (!laidOut) return false;
    hasCategories = hasCategories || name == "categories";
  }
  if (legacyFiles > 0) return true;
  if (hasCategories) return false;
  // Sounds an older layout kept in the caches, which this start brings into "categories".
  int cachedFiles = 0;
  for (const char* name : {"samples", "categories"}) {
    const std::string path = fs.cachesPath(name);
    if (kindOf(path) != Kind::Missing && !isLegacySoundFolder(fs, path, cachedFiles)) return false;
  }
  return cachedFiles > 0;
}

bool isLaidOutEntry(const std::string& name) {
  for (const LaidOutEntry& entry : kLaidOutEntries)
    if (name == entry.name) return true;
  return false;
}

// Empty as far as anyone's files go: nothing but empty folders of the layout's names (such as
// the "presets" a first start cut short had just made).
bool holdsNoFiles(const FileSystem& fs) {
  for (const std::string& name : fs.listDirectory(fs.documentsRoot(), false)) {
    const std::string path = fs.documentsPath(name);
    if (!isLaidOutEntry(name) || kindOf(path) != Kind::Directory || !fs.listDirectory(path, false).empty())
      return false;
  }
  return true;
}

// The marker is laid in a folder that is missing, empty, or holds an older Tessaro's layout that
// this start migrates. Any other folder (the user's own, a wrong root, or one with folders of
// the app's names that the app did not make there as its own) is never claimed, so never
// cleaned; the layout only adds its entries there.
bool claimDocumentsFolder(const FileSystem& fs) {
  if (documentsFolderIsOwned(fs.documentsRoot())) return true;
  const std::string marker = fs.documentsPath(kDocumentsMarkerName);
  if (!holdsNoFiles(fs) && !holdsOlderLayout(fs)) return false;
  // A missing folder is made here, so that the marker is its first entry.
  const std::string root = fs.documentsRoot().substr(0, fs.documentsRoot().size() - 1);
  if (kindOf(root) == Kind::Missing) fs.makeDirectory(root, 1);
  FILE* file = std::fopen(marker.c_str(), "wx");
  if (!file) return isPlainFile(marker);
  std::fputs("This folder is laid out and cleaned by Tessaro at every start.\n", file);
  return std::fclose(file) == 0;
}

// True when both are plain files with the same bytes. Read without blocking, whatever they are.
bool sameBytes(const std::string& a, const std::string& b) {
  const int fa = openPlainFile(a);
  if (fa < 0) return false;
  const int fb = openPlainFile(b);
  if (fb < 0) {
    ::close(fa);
    return false;
  }
  struct stat ia {}, ib {};
  bool same = ::fstat(fa, &ia) == 0 && ::fstat(fb, &ib) == 0 && ia.st_size == ib.st_size;
  std::vector<char> ba(64 * 1024), bb(64 * 1024);
  while (same) {
    const ssize_t na = ::read(fa, ba.data(), ba.size());
    if (na <= 0) {
      same = na == 0;
      break;
    }
    for (ssize_t got = 0; same && got < na;) {
      const ssize_t nb = ::read(fb, bb.data() + got, size_t(na - got));
      if (nb <= 0) same = false;
      else got += nb;
    }
    same = same && std::memcmp(ba.data(), bb.data(), size_t(na)) == 0;
  }
  ::close(fa);
  ::close(fb);
  return same;
}

// Keeps the first reason a legacy source must stay.
void block(std::string& blocked, const std::string& why) {
  if (blocked.empty()) blocked = why;
}

// Copies one legacy file into place. A target that holds the same bytes is already done; a
// missing one, or one holding the factory's own copy, is replaced by a whole copy; anything
// else was changed by the user since, and is left as it is (the source then stays too).
void migrateFile(const FileSystem& fs, const std::string& source, const std::string& target,
                 const std::string& factory, std::string& blocked) {
  const Kind kind = kindOf(target);
  if (kind == Kind::File && sameBytes(source, target)) return;
  if (kind != Kind::Missing &&
      !(kind == Kind::File && !factory.empty() && sameBytes(factory, target))) {
    block(blocked, "'" + target + "' was changed since and is not replaced by '" + source + "'");
    return;
  }
  std::string why;
  if (fs.copyFile(source, target, &why) != 0) block(blocked, why);
}

// Copies every file below `source` into `target` (folders made as needed), `factory` being the
// bundle folder that matches `target` (empty: none). With `skipNamesIn`, files whose names occur
// below that folder are factory sounds of an older layout and are not copied. Every file is
// tried; the first reason any of them is not in place lands in `blocked`.
void migrateTree(const FileSystem& fs, const std::string& source, const std::string& target,
                 const std::string& factory, std::string& blocked, const std::string* skipNamesIn = nullptr) {
  if (kindOf(target) != Kind::Directory && fs.makeDirectory(target, 1) != 1) {
    block(blocked, "cannot make the folder '" + target + "'");
    return;
  }
  for (const std::string& name : fs.listDirectory(source, false)) {
    const std::string from = source + "/" + name;
    const std::string to = target + "/" + name;
    const std::string fromFactory = factory.empty() ? std::string() : factory + "/" + name;
    switch (kindOf(from)) {
      case Kind::Directory: migrateTree(fs, from, to, fromFactory, blocked, skipNamesIn); break;
      case Kind::File:
        if (!(skipNamesIn && treeContainsName(*skipNamesIn, name))) migrateFile(fs, from, to, fromFactory, blocked);
        break;
      case Kind::Link: block(blocked, "'" + from + "' is a link, which is not copied"); break;
      case Kind::Other: block(blocked, "'" + from + "' is not a plain file"); break;
      case Kind::Missing: block(blocked, "'" + from + "' cannot be read"); break;
    }
  }
}

// What stands where the layout keeps one of its folders ("presets", "categories", "projects",
// "mappings"): nothing yet, a folder, or something no folder can be made or installed over. A
// link the user made to a folder (the folder moved to another disk and linked back) is taken as
// that folder: nothing is installed over it, and the app works in it. `why` says what is in the
// way, to follow "because '<path>'" in a sentence.
enum class Place { Missing, Folder, InTheWay };

Place placeOf(const std::string& path, std::string& why) {
  switch (kindOf(path)) {
    case Kind::Missing: return Place::Missing;
    case Kind::Directory: return Place::Folder;
    case Kind::File: why = "is a file, not a folder"; return Place::InTheWay;
    case Kind::Other: why = "is not a folder"; return Place::InTheWay;
    case Kind::Link: break;
  }
  char target[4096];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  const std::string to = n > 0 ? std::string(target, size_t(n)) : std::string("?");
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    why = "is a link to '" + to + "', which is not there";
    return Place::InTheWay;
  }
  if (S_ISDIR(info.st_mode)) return Place::Folder;
  why = "is a link to '" + to + "', which is not a folder";
  return Place::InTheWay;
}

bool isPlaceOfFolder(const std::string& path) {
  std::string why;
  return placeOf(path, why) == Place::Folder;
}

// Says once per start (log and notice) that a folder of the layout could not be installed or
// made because something else is at its place. Nothing is put over it, and the words promise
// nothing that will not come: the folder comes once that thing is gone.
void sayInTheWay(const std::string& path, const std::string& what, const std::string& why, bool factory,
                 DocumentsLayoutResult& result) {
  const std::string line =
      (factory ? "The " + what + " were not installed, because '" : "The folder " + what + " was not made, because '") +
      path + "' " + why + ". Tessaro puts nothing over it; once it is removed, " +
      (factory ? "they are installed" : "the folder is made") + " at the next start.";
  std::printf("Filestructure : %s\n", line.c_str());
  result.notice += (result.notice.empty() ? "" : "\n") + line;
  (factory ? result.notInstalled : result.folderNotMade) = true;
}

// The factory folders, each installed whole or not at all.
const char* const kFactoryFolders[] = {"presets", "categories"};

// Copies the bundle's tree into a folder being installed (folders starting with "." and links
// skipped, as copyTree does). False with the first reason at the first failure.
bool copyFactoryTree(const FileSystem& fs, const std::string& source, const std::string& target, std::string& why) {
  if (kindOf(target) != Kind::Directory && fs.makeDirectory(target, 0) != 1) {
    why = "cannot make the folder " + target + ": " + std::strerror(errno);
    return false;
  }
  for (const std::string& name : fs.listDirectory(source, false)) {
    const std::string from = source + "/" + name;
    const std::string to = target + "/" + name;
    const Kind kind = kindOf(from);
    if (kind == Kind::Directory && name[0] != '.') {
      if (!copyFactoryTree(fs, from, to, why)) return false;
    } else if (kind == Kind::File) {
      if (fs.copyFile(from, to, &why) != 0) return false;
      stopPointForTests("factory-copy");
    }
  }
  return true;
}

// The plain words of a reason ("no space left on device"), without the paths before them, to
// follow "because" in a sentence: the system's capital goes where a word follows it in lower case.
std::string plainReason(const std::string& why) {
  const size_t colon = why.rfind(": ");
  std::string words = colon == std::string::npos ? why : why.substr(colon + 2);
  if (words.size() > 1 && std::isupper(static_cast<unsigned char>(words[0])) &&
      std::islower(static_cast<unsigned char>(words[1])))
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

// Installs the bundle's folder `source` as `target`, whole or not at all: the copy is made in a
// temporary folder beside the target (the atomic writer's name pattern, "presets.tmp-XXXXXX"),
// synced, and renamed into place; a leftover of a killed start is removed by the next one,
// which copies again. Nothing is ever added into a folder that is already there, so a factory
// file the user deleted stays deleted. False, the temporary gone and one line printed, when
// the disk refused; `what` names the content in that line and in `notice`.
bool installFactoryFolder(const FileSystem& fs, const std::string& source, const std::string& target,
                          const std::string& what, DocumentsLayoutResult& result) {
  std::string temporary = atomicTemporaryTemplate(target);
  const std::string parent = target.substr(0, target.rfind('/'));
  std::string why;
  bool installed = false;
  if (kindOf(parent) != Kind::Directory && fs.makeDirectory(parent, 1) != 1) {
    why = "cannot make the folder " + parent + ": " + std::strerror(errno);
  } else if (const int lock = createLockedTemporaryFolder(temporary); lock < 0) {
    why = "cannot make a folder beside " + target + ": " + std::strerror(errno);
  } else {
    // The lock on the folder, held until it is renamed in, tells a clean-up that it is being
    // written; it goes with this process, whatever ends it.
    ::chmod(temporary.c_str(), newFolderMode());  // mkdtemp makes it private; the documents are the user's
    installed = copyFactoryTree(fs, source, temporary, why) && syncTree(temporary, &why);
    if (installed && fs.rename(temporary, target) != 0) {
      why = "cannot put it in place as " + target + ": " + std::strerror(errno);
      installed = false;
    }
    if (!installed) removeEntry(fs, temporary);
    ::close(lock);
  }
  if (installed) {
    syncFolder(parent);
    return true;
  }
  // Another start at the same moment may have put its own whole copy there.
  if (isFolder(target)) return true;
  std::printf("Filestructure : %s were not installed: %s\n", what.c_str(), why.c_str());
  const std::string line = "The " + what + " were not installed, because " + plainReason(why) +
                           ". Tessaro starts with what there is and installs them at the next start.";
  result.notice += (result.notice.empty() ? "" : "\n") + line;
  result.notInstalled = true;
  return false;
}

// A top-level entry of the documents folder that is a factory folder's unfinished install.
bool isFactoryInstallLeftover(const std::string& name) {
  if (!isAtomicTemporaryName(name)) return false;
  const std::string base = name.substr(0, name.rfind(".tmp-"));
  return isOneOf(base, kFactoryFolders, sizeof kFactoryFolders / sizeof *kFactoryFolders);
}

bool startsWith(const std::string& name, const std::string& prefix) {
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

// A project swap of the versions before cut short is finished, and only what carries its mark is
// touched (this version's saves are settled after it, by finishProjectSaves). The versions before
// swapped whole folders: a ".replaced-NAME" without "NAME" but beside the marked ".saving-NAME"
// is the old copy put aside, and the whole new copy becomes "NAME"; a ".replaced-NAME" beside a
// marked "NAME" is the old copy left over, and is removed (only in a folder Tessaro owns:
// elsewhere the rename alone, which loses nothing); a mark left in "NAME" with no
// ".replaced-NAME" beside goes. A mark is the save's own text naming NAME (ProjectSaveMark.h),
// never merely a file of its name: any other entry of the save's names, whatever it holds, is not
// the app's and stays as it is, with the folders beside it; so does the leftover of the versions
// that made no mark. Exact names, decided by lstat: links stay. "projects" itself may be a link
// the user made to a folder on another disk, which is worked in as the folder.
int finishProjectSwaps(const FileSystem& fs, bool owned) {
  const std::string projects = fs.documentsPath("projects");
  if (!isPlaceOfFolder(projects)) return 0;
  const std::string replacedPrefix = kProjectReplacedPrefix;
  const std::string savingPrefix = kProjectSavingPrefix;
  int changed = 0;
  for (const std::string& name : fs.listDirectory(projects, false)) {
    if (!startsWith(name, replacedPrefix)) continue;
    const std::string project = name.substr(replacedPrefix.size());
    const std::string replaced = projects + "/" + name;
    if (!isValidDocumentName(project) || kindOf(replaced) != Kind::Directory) continue;
    const std::string target = projects + "/" + project;
    const std::string saving = projects + "/" + savingPrefix + project;
    if (kindOf(target) == Kind::Missing && hasProjectSaveMark(saving, project) &&
        !readProjectSaveMark(saving).movingIn && fs.rename(saving, target) == 0) {
      std::printf("Filestructure : finished the save of project '%s' that was cut short\n", project.c_str());
      ++changed;
    }
    if (owned && hasProjectSaveMark(target, project) && fs.removeTree(replaced) == 0) ++changed;
  }
  for (const std::string& name : fs.listDirectory(projects, true)) {
    if (startsWith(name, savingPrefix)) continue;
    const std::string folder = projects + "/" + name;
    if (!hasProjectSaveMark(folder, name) || kindOf(projects + "/" + replacedPrefix + name) != Kind::Missing)
      continue;
    if (fs.removeFile(folder + "/" + kProjectSaveMarkName) == 0) {
      syncFolder(folder);
      ++changed;
    }
  }
  if (changed > 0) syncFolder(projects);
  return changed;
}

// The copies are on the disk before their source goes: a full disk that shows only at
// write-back is caught here, not after the only copy was removed.
bool syncedToDisk(const FileSystem& fs) {
  for (const std::string& root : {fs.documentsRoot(), fs.cachesRoot()}) {
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A caches folder not made yet holds no copy to sync.
    if (fd < 0 && errno == ENOENT) continue;
    if (fd < 0) return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    if (!synced) return false;
  }
  return true;
}

// A legacy source whose files are all in place is removed (when `removeHere`); otherwise it
// stays, and one line (and the notice for the alert) says what was kept and why. `name` is the
// top-level entry of the documents folder, or empty for a source in the caches.
bool finishMigration(const FileSystem& fs, const std::string& path, const std::string& name, std::string blocked,
                     DocumentsLayoutResult& result, bool removeHere) {
  if (blocked.empty() && !syncedToDisk(fs)) blocked = "the copies could not be written to the disk";
  if (blocked.empty()) {
    if (removeHere) fs.removeTree(path);
    return true;
  }
  if (!name.empty()) result.keptLegacy.push_back(name);
  result.olderFilesKept = true;
  const std::string line = "Your files in '" + path + "' were kept where they are and not moved, because " +
                           blocked + ". Tessaro tries again at the next start.";
  std::printf("Filestructure : %s\n", line.c_str());
  result.notice += (result.notice.empty() ? "" : "\n") + line;
  return false;
}

// ".data" whose own entries are all in their new places, beside files of the user's: the own
// entries go (once the copies are on the disk), the folder stays with the rest and is spared
// by the clean-up. The notice names what stayed at the start that moved the rest; later starts,
// which find nothing of the older layout there, say it in the log only. True when the own
// entries went at this start.
bool keepUsersLegacyFiles(const FileSystem& fs, const std::string& legacy, const std::vector<std::string>& others,
                          DocumentsLayoutResult& result) {
  std::string names;
  for (const std::string& name : others) names += (names.empty() ? "" : ", ") + name;
  bool ownLeft = false;
  for (const std::string& name : fs.listDirectory(legacy, false)) ownLeft = ownLeft || isLegacyDataEntry(name);
  if (ownLeft && !syncedToDisk(fs))
    return finishMigration(fs, legacy, ".data", "the copies could not be written to the disk", result, true);
  result.keptLegacy.push_back(".data");
  if (!ownLeft) {
    std::printf("Filestructure : keeping '.data' in doc path for what has no place in the new layout: %s\n",
                names.c_str());
    return false;
  }
  std::puts("Filestructure : removing the older layout's entries from '.data' in doc path");
  for (const char* name : {"global.config", "presets", "samples"}) removeEntry(fs, legacy + "/" + name);
  const std::string line = "Your presets, sounds and settings in '" + legacy +
                           "' were moved to their new places. The older folder was kept, because it also holds "
                           "what has no place in the new layout: " + names + ".";
  std::printf("Filestructure : %s\n", line.c_str());
  result.notice += (result.notice.empty() ? "" : "\n") + line;
  result.olderFilesKept = true;
  return true;
}

// Returns true when ".data" was migrated whole at this start (its sounds are now in the caches'
// "samples", which step 5 brings into "categories").
bool installPresets(const FileSystem& fs, DocumentsLayoutResult& result) {
  const std::string presets = fs.documentsPath("presets");
  const std::string legacy = fs.documentsPath(".data");
  std::string inTheWay;
  const Place place = placeOf(presets, inTheWay);
  // In a folder of Tessaro's own, ".data" is migrated whenever it is there: a start that could
  // not finish it left it in place for this one.
  const bool migrate = result.owned && isFolder(legacy);
  if (place == Place::Missing) {
    std::puts("Filestructure : no 'presets' dir in doc path");
    std::puts("Filestructure : copying bundled 'presets' to doc path");
    // The factory set first, whole: the legacy presets then replace its copies. On a disk
    // too small for it, the legacy folder waits with it for the next start.
    installFactoryFolder(fs, fs.bundlePath("presets"), presets, "factory presets ('presets')", result);
  } else if (place == Place::InTheWay) {
    sayInTheWay(presets, "factory presets ('presets')", inTheWay, true, result);
  }
  if (!migrate) return false;
  if (!isPlaceOfFolder(presets))
    return finishMigration(fs, legacy, ".data",
                           place == Place::InTheWay ? "'" + presets + "' " + inTheWay
                                                    : "the factory presets could not be installed",
                           result, true);
  std::string blocked;
  std::puts("Filestructure : copying 'global.config' from '.data' in doc path");
  if (isPlainFile(legacy + "/global.config")) {
    const std::string config = fs.documentsPath("global.config");
    std::string configBlocked;
    migrateFile(fs, legacy + "/global.config", config, fs.bundlePath("global.config"), configBlocked);
    // Settings saved since the last start are newer than the legacy ones: they stay, and do
    // not hold the rest back. A failed copy does.
    if (!configBlocked.empty() && kindOf(config) == Kind::Missing) block(blocked, configBlocked);
  }
  std::puts("Filestructure : copying 'presets' from '.data' in doc path");
  if (isFolder(legacy + "/presets")) migrateTree(fs, legacy + "/presets", presets, fs.bundlePath("presets"), blocked);
  std::puts("Filestructure : copying 'samples' from '.data' in doc path to cache path");
  if (isFolder(legacy + "/samples")) migrateTree(fs, legacy + "/samples", fs.cachesPath("samples"), "", blocked);
  // Everything else in ".data" is the user's, not the layout's to move: it stays there, and so
  // does the folder.
  std::vector<std::string> others;
  for (const std::string& name : fs.listDirectory(legacy, false))
    if (!isLegacyDataEntry(name)) others.push_back(name);
  if (!blocked.empty() || others.empty()) {
    if (blocked.empty()) std::puts("Filestructure : removing '.data' in doc path");
    return finishMigration(fs, legacy, ".data", blocked, result, true);
  }
  return keepUsersLegacyFiles(fs, legacy, others, result);
}

void installCategories(const FileSystem& fs, DocumentsLayoutResult& result, bool legacyMigrated) {
  const std::string categories = fs.documentsPath("categories");
  const std::string legacy = fs.documentsPath("samples");
  std::string inTheWay;
  const Place place = placeOf(categories, inTheWay);
  const bool categoriesMissing = place == Place::Missing;
  const bool migrate = result.owned && isFolder(legacy);
  if (place == Place::InTheWay) sayInTheWay(categories, "factory timbres ('categories')", inTheWay, true, result);
  if (!categoriesMissing && !migrate && !(result.owned && isFolder(fs.cachesPath("samples")))) return;
  if (categoriesMissing) {
    std::puts("Filestructure : no 'categories' dir in doc path");
    std::puts("Filestructure : copying bundled 'samples' to 'categories' doc path");
    // The factory timbres first, whole; the user's sounds then join them. Without them the
    // user's wait where they are (a "categories" made of those alone would never get the
    // factory's).
    installFactoryFolder(fs, fs.bundlePath("samples"), categories, "factory timbres ('categories')", result);
  }
  const bool installed = isPlaceOfFolder(categories);
  if (migrate) {
    std::puts("Filestructure : copying 'samples' from doc path to 'categories' doc path");
    std::string blocked = installed ? "" : "the factory timbres could not be installed";
    if (installed) migrateTree(fs, legacy, categories, fs.bundlePath("samples"), blocked);
    // Removed by the clean-up of this start, with its own line, once every file is in place.
    finishMigration(fs, legacy, "samples", blocked, result, false);
  }
  // The caches' "samples" (an older layout, and where ".data" puts its sounds) is merged
  // whenever it is there, and removed once every sound of it is in "categories": a start that
  // ran out of room leaves it for the next one.
  const std::string cachedSamples = fs.cachesPath("samples");
  if (result.owned && installed && isFolder(cachedSamples)) {
    if (categoriesMissing || legacyMigrated)
      std::puts("Filestructure : copying 'samples' from cache path to 'categories' doc path");
    const std::string factorySamples = fs.bundlePath("samples");
    std::string blocked;
    migrateTree(fs, cachedSamples, categories, "", blocked, &factorySamples);
    finishMigration(fs, cachedSamples, "", blocked, result, true);
  }
  if (result.owned && categoriesMissing && installed && isFolder(fs.cachesPath("categories"))) {
    std::puts("Filestructure : copying 'categories' from cache path to 'categories' doc path");
    fs.copyTreeSkippingSamples(fs.cachesPath("categories"), categories);
  }
  if (!categoriesMissing) return;
  std::puts("Filestructure : removing '_samples' from cache path");
  removeEntry(fs, fs.cachesPath("_samples"));
  std::puts("Filestructure : removing '_munged' from cache path");
  removeEntry(fs, fs.cachesPath("_munged"));
}

// Where the settings live: the documents' "global.config", unless the folder is not Tessaro's
// and that name holds a file the app did not write there (one that sets none of its settings,
// or is not a plain file): that file is the user's, and stays as it is; the settings are then
// kept in the caches, under the same name.
std::string chooseSettingsFile(const FileSystem& fs, DocumentsLayoutResult& result) {
  const std::string documents = fs.documentsPath("global.config");
  result.settingsPath = documents;
  if (result.owned || kindOf(documents) == Kind::Missing) return documents;
  // A settings file is a few kilobytes.
  std::string bytes, factory;
  if (kindOf(documents) == Kind::File &&
      readPlainFile(documents, bytes, size_t(1) << 20) == PlainFileStatus::Read &&
      (setsConfigurationKeys(bytes) ||
       (readPlainFile(fs.bundlePath("global.config"), factory, size_t(1) << 20) == PlainFileStatus::Read &&
        bytes == factory)))
    return documents;
  result.settingsPath = fs.cachesPath("global.config");
  const std::string caches = fs.cachesRoot().substr(0, fs.cachesRoot().size() - 1);
  if (kindOf(caches) == Kind::Missing) fs.makeDirectory(caches, 1);
  std::printf("Filestructure : '%s' is not Tessaro's settings and is left as it is; the settings are kept in '%s'\n",
              documents.c_str(), result.settingsPath.c_str());
  return result.settingsPath;
}

// Steps 2 and 4: an empty folder of the layout where nothing is (a folder, or a link the user
// made to one, is used as it is).
void makeLayoutFolder(const FileSystem& fs, const char* name, DocumentsLayoutResult& result) {
  const std::string path = fs.documentsPath(name);
  std::string inTheWay;
  switch (placeOf(path, inTheWay)) {
    case Place::Folder: return;
    case Place::InTheWay: sayInTheWay(path, std::string("'") + name + "'", inTheWay, false, result); return;
    case Place::Missing: break;
  }
  std::printf("Filestructure : creating '%s' dir in doc path\n", name);
  fs.makeDirectory(path, 0);
}

// One factory preset was once shipped with an asterisk in its name; a copy of it in any
// category folder is renamed with a hyphen.
void renameAsteriskPreset(const FileSystem& fs) {
  static const std::string kOldName = "Fat*ss.preset";
  const std::string presets = fs.documentsPath("presets");
  if (!isFolder(presets)) return;
  std::vector<std::string> folders{presets};
  for (const std::string& name : fs.listDirectory(presets, true))
    if (isFolder(presets + "/" + name)) folders.push_back(presets + "/" + name);
  for (const std::string& folder : folders) {
    for (const std::string& name : fs.listDirectory(folder, false)) {
      if (name.size() < kOldName.size() ||
          name.compare(name.size() - kOldName.size(), kOldName.size(), kOldName) != 0)
        continue;
      const std::string path = folder + "/" + name;
      if (!isPlainFile(path)) continue;
      std::string renamed = name;
      renamed[name.size() - kOldName.size() + 3] = '-';
      fs.rename(path, folder + "/" + renamed);
      std::puts("cleanDocFolder : renamed Fat*ss.preset to Fat-ss.preset");
    }
  }
}

}  // namespace

std::string DocumentsLayoutResult::noticeTitle() const {
  std::string title;
  const std::pair<bool, const char*> cases[] = {{olderFilesKept, kOlderFilesKeptTitle},
                                                {notInstalled, kNotInstalledTitle},
                                                {settingsNotInstalled, kSettingsNotInstalledTitle},
                                                {folderNotMade, kFolderNotMadeTitle}};
  for (const auto& [told, words] : cases) {
    if (!told) continue;
    if (title.empty()) {
      title = words;
    } else {
      title += ", ";
      title += char(std::tolower(static_cast<unsigned char>(words[0])));
      title += words + 1;
    }
  }
  return title;
}

bool documentsFolderIsOwned(const std::string& documentsRoot) {
  return isPlainFile(documentsRoot + kDocumentsMarkerName);
}

bool isKeptDocumentsEntry(const std::string& name) {
  return name == kDocumentsMarkerName ||
         isOneOf(name, kKeptNames, sizeof kKeptNames / sizeof *kKeptNames);
}

// The working folder's and the clipboard record's leftovers: a mix-down's or an import's
// "_clipboard.wav.tmp-XXXXXX" in this instance's working folder, and the record's temporary in
// the documents' "clipboard" (the record's writer holds the folder's lock while it exists).
static int removeWorkAndRecordLeftovers(const FileSystem& fs, bool owned) {
  int removed = 0;
  const std::string work = fs.workRoot();
  // A working folder that is a link the user made is worked in, and cleaned, as it is.
  if (work != fs.cachesRoot() && fs.isDirectory(work)) removed += removeAtomicLeftovers(work);
  const std::string clipboard = clipboardFolder(fs.documentsRoot());
  if (owned && isFolder(clipboard) && removeClipboardRecordLeftover(clipboard)) ++removed;
  return removed;
}

int removeUnfinishedWrites(const FileSystem& fs, bool owned) {
  // The caches root holds the user defaults of runs given their own folders; "_munged" the
  // converted timbres.
  std::vector<std::string> folders{fs.cachesRoot(), fs.cachesPath("_munged")};
  if (owned) {
    folders.push_back(fs.documentsRoot());
    for (const char* top : {"presets", "categories"}) {
      const std::string folder = fs.documentsPath(top);
      if (!isFolder(folder)) continue;
      folders.push_back(folder);
      for (const std::string& name : fs.listDirectory(folder, true))
        if (isFolder(folder + "/" + name)) folders.push_back(folder + "/" + name);
    }
    folders.push_back(fs.documentsPath("mappings"));
    folders.push_back(fs.documentsPath("projects"));
  }
  int removed = 0;
  // A first start killed while it installed a factory folder leaves its temporary folder; the
  // copy is made again. Removed in any documents folder (only Tessaro makes these names), once
  // its writer is gone.
  for (const std::string& name : fs.listDirectory(fs.documentsRoot(), true))
    if (isFactoryInstallLeftover(name) && removeIfWriterGone(fs.documentsPath(name), true)) ++removed;
  // A save's folder that a kill left at the top, where it is made and marked before it goes into
  // "projects" (or on its way out): the app's by its mark, removed in any documents folder.
  removed += removeProjectSaveLeftovers(fs.documentsRoot());
  finishProjectSwaps(fs, owned);
  for (const std::string& folder : folders) {
    // Not through a link: the folders are reached by lstat only.
    if (!isFolder(folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder)) continue;
    removed += removeAtomicLeftovers(folder);
  }
  // A project save cut short leaves "projects/.saving-<name>" with its mark: one that counted as
  // done (its files were being moved in) is finished; one killed before is undone, in a folder
  // Tessaro owns (the old project is as it was); an empty one, or one holding only its mark's
  // unfinished write, goes. One without the mark naming <name> is not the app's: a user's folder
  // of that name, whatever file it holds under the mark's name, or the leftover of a version that
  // made no mark; it stays. Through a link the user made at "projects" too.
  removed += finishProjectSaves(fs.documentsRoot(), owned);
  removed += removeWorkAndRecordLeftovers(fs, owned);
  // A host-state restore killed while it read its scratch file in the caches.
  for (const std::string& name : fs.listDirectory(fs.cachesRoot(), false))
    if (isHostStateScratchName(name) && removeIfWriterGone(fs.cachesPath(name), false)) ++removed;
  // An audio copy or export killed before its copy was named leaves its hidden temporary.
  if (owned) {
    for (const std::string& folder : {clipboardFolder(fs.documentsRoot()), exportFolder(fs.documentsRoot())}) {
      if (!isFolder(folder)) continue;
      for (const std::string& name : fs.listDirectory(folder, false))
        if (isFreeNameCopyTemporary(name) && removeIfWriterGone(folder + "/" + name, false)) ++removed;
    }
  }
  if (removed > 0)
    std::printf("Filestructure : removed %d unfinished file%s left by an earlier run\n", removed,
                removed == 1 ? "" : "s");
  return removed;
}

DocumentsLayoutResult layOutDocuments(const FileSystem& fs) {
  DocumentsLayoutResult result;
  result.owned = claimDocumentsFolder(fs);
  removeUnfinishedWrites(fs, result.owned);
  const bool legacyMigrated = installPresets(fs, result);
  makeLayoutFolder(fs, "projects", result);
  const std::string config = chooseSettingsFile(fs, result);
  if (kindOf(config) == Kind::Missing) {
    std::printf("Filestructure : copying factory 'global.config' from bundle to %s path\n",
                config == fs.documentsPath("global.config") ? "doc" : "cache");
    std::string why;
    if (fs.copyFile(fs.bundlePath("global.config"), config, &why) != 0) {
      std::printf("Filestructure : the factory settings ('global.config') were not installed: %s\n", why.c_str());
      result.notice += std::string(result.notice.empty() ? "" : "\n") +
                       "The factory settings ('global.config') were not installed, because " + plainReason(why) +
                       ". Tessaro starts with its default settings and installs them at the next start.";
      result.settingsNotInstalled = true;
    }
  }
  makeLayoutFolder(fs, "mappings", result);
  installCategories(fs, result, legacyMigrated);
  std::fflush(stdout);
  return result;
}

void cleanDocumentsFolder(const FileSystem& fs, const DocumentsLayoutResult& layout) {
  std::puts("cleanDocFolder : cleaning files and directories from doc path");
  renameAsteriskPreset(fs);
  std::string left;
  for (const std::string& name : fs.listDirectory(fs.documentsRoot(), false)) {
    // In a folder that is not Tessaro's, the services' entries are named too: they may be the
    // user's own.
    if (isKeptDocumentsEntry(name) && (layout.owned || isLaidOutEntry(name))) continue;
    // A legacy folder whose migration did not finish holds the only copy of some files.
    if (std::find(layout.keptLegacy.begin(), layout.keptLegacy.end(), name) != layout.keptLegacy.end()) continue;
    if (!layout.owned) {
      left += (left.empty() ? "" : ", ") + name;
      continue;
    }
    const std::string path = fs.documentsPath(name);
    if (kindOf(path) == Kind::Directory) {
      std::printf("cleanDocFolder : removing dir '%s' from doc path\n", path.c_str());
      fs.removeTree(path);
    } else {
      std::printf("cleanDocFolder : removing file '%s' from doc path\n", path.c_str());
      fs.removeFile(path);
    }
  }
  // Said once per start in a folder Tessaro does not own, even when every entry there has one
  // of the layout's names: the user's own "clipboard" is left as it is, and not trimmed.
  if (!layout.owned && !left.empty())
    std::printf("cleanDocFolder : '%s' is not Tessaro's own folder (no '%s'); left in place: %s\n",
                fs.documentsRoot().c_str(), kDocumentsMarkerName, left.c_str());
  else if (!layout.owned)
    std::printf("cleanDocFolder : '%s' is not Tessaro's own folder (no '%s'); nothing in it is removed\n",
                fs.documentsRoot().c_str(), kDocumentsMarkerName);
  std::fflush(stdout);
}
