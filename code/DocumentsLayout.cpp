// The documents folder's layout and its migration from older layouts.
#include "DocumentsLayout.h"

#include "util/FileSystem.h"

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
// Legacy entries the layout migrates: a folder holding only these and the kept names is one
// an earlier Tessaro laid out.
const char* const kMigratedNames[] = {".data", "samples"};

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

// The marker is laid in a folder that is missing, empty, or holds only names the layout makes
// or migrates; a folder of the user's own (a wrong root) is never cleaned.
bool claimDocumentsFolder(const FileSystem& fs) {
  const std::string marker = fs.documentsPath(kDocumentsMarkerName);
  if (isPlainFile(marker)) return true;
  for (const std::string& name : fs.listDirectory(fs.documentsRoot(), false)) {
    if (!isKeptDocumentsEntry(name) &&
        !isOneOf(name, kMigratedNames, sizeof kMigratedNames / sizeof *kMigratedNames))
      return false;
  }
  FILE* file = std::fopen(marker.c_str(), "wx");
  if (!file) return isPlainFile(marker);
  std::fputs("This folder is laid out and cleaned by Tessaro at every start.\n", file);
  return std::fclose(file) == 0;
}

void installPresets(const FileSystem& fs) {
  const std::string presets = fs.documentsPath("presets");
  if (isFolder(presets)) return;
  std::puts("Filestructure : no 'presets' dir in doc path");
  std::puts("Filestructure : copying bundled 'presets' to doc path");
  fs.copyTree(fs.bundlePath("presets"), presets);
  const std::string legacy = fs.documentsPath(".data");
  if (!isFolder(legacy)) return;
  std::puts("Filestructure : copying 'global.config' from '.data' in doc path");
  if (isPlainFile(legacy + "/global.config"))
    fs.copyFile(legacy + "/global.config", fs.documentsPath("global.config"));
  std::puts("Filestructure : copying 'presets' from '.data' in doc path");
  if (isFolder(legacy + "/presets")) fs.copyTree(legacy + "/presets", presets);
  std::puts("Filestructure : copying 'samples' from '.data' in doc path to cache path");
  if (isFolder(legacy + "/samples")) fs.copyTree(legacy + "/samples", fs.cachesPath("samples"));
  std::puts("Filestructure : removing '.data' in doc path");
  fs.removeTree(legacy);
}

void installCategories(const FileSystem& fs) {
  const std::string categories = fs.documentsPath("categories");
  if (isFolder(categories)) return;
  std::puts("Filestructure : no 'categories' dir in doc path");
  std::puts("Filestructure : copying bundled 'samples' to 'categories' doc path");
  fs.copyTree(fs.bundlePath("samples"), categories);
  if (isFolder(fs.documentsPath("samples"))) {
    std::puts("Filestructure : copying 'samples' from doc path to 'categories' doc path");
    fs.copyTree(fs.documentsPath("samples"), categories);
  }
  if (isFolder(fs.cachesPath("samples"))) {
    std::puts("Filestructure : copying 'samples' from cache path to 'categories' doc path");
    fs.copyTreeSkippingSamples(fs.cachesPath("samples"), categories);
  }
  if (isFolder(fs.cachesPath("categories"))) {
    std::puts("Filestructure : copying 'categories' from cache path to 'categories' doc path");
    fs.copyTreeSkippingSamples(fs.cachesPath("categories"), categories);
  }
  std::puts("Filestructure : removing '_samples' from cache path");
  removeEntry(fs, fs.cachesPath("_samples"));
  std::puts("Filestructure : removing '_munged' from cache path");
  removeEntry(fs, fs.cachesPath("_munged"));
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

bool isKeptDocumentsEntry(const std::string& name) {
  return name == kDocumentsMarkerName ||
         isOneOf(name, kKeptNames, sizeof kKeptNames / sizeof *kKeptNames);
}

bool layOutDocuments(const FileSystem& fs) {
  const bool owned = claimDocumentsFolder(fs);
  installPresets(fs);
  if (!isFolder(fs.documentsPath("projects"))) {
    std::puts("Filestructure : creating 'projects' dir in doc path");
    fs.makeDirectory(fs.documentsPath("projects"), 0);
  }
  const std::string config = fs.documentsPath("global.config");
  if (kindOf(config) == Kind::Missing) {
    std::puts("Filestructure : copying factory 'global.config' from bundle to doc path");
    fs.copyFile(fs.bundlePath("global.config"), config);
  }
  if (!isFolder(fs.documentsPath("mappings"))) {
    std::puts("Filestructure : creating 'mappings' dir in doc path");
    fs.makeDirectory(fs.documentsPath("mappings"), 0);
  }
  installCategories(fs);
  return owned;
}

void cleanDocumentsFolder(const FileSystem& fs, bool owned) {
  std::puts("cleanDocFolder : cleaning files and directories from doc path");
  renameAsteriskPreset(fs);
  std::string left;
  for (const std::string& name : fs.listDirectory(fs.documentsRoot(), false)) {
    if (isKeptDocumentsEntry(name)) continue;
    if (!owned) {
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
  if (!left.empty())
    std::printf("cleanDocFolder : '%s' is not Tessaro's own folder (no '%s'); left in place: %s\n",
                fs.documentsRoot().c_str(), kDocumentsMarkerName, left.c_str());
  std::fflush(stdout);
}
