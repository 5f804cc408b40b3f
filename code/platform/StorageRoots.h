// Storage roots of the Linux shell: documents, caches, resources and the config folder.
#pragma once

#include <functional>
#include <string>

// The roots the user chose on the command line; each empty = the standard place. The shell's
// program options carry them.
struct StorageRootChoice {
  std::string documentsDir;
  std::string cachesDir;
  std::string resourcesDir;
  std::string configDir;
};

// Each folder ends in "/".
struct StorageRoots {
  std::string resourceDir;   // the bundle root (resources are below "assets/" in it)
  std::string documentsDir;  // $XDG_DATA_HOME/tessaro/ (never the user's own Documents folder)
  std::string cachesDir;     // $XDG_CACHE_HOME/tessaro/
  // The user defaults' folder: the one chosen with --config; else, for a run given its own
  // documents or caches folder, that run's caches folder (so that automation and test runs
  // never read or change the user's settings); else $XDG_CONFIG_HOME/tessaro/.
  std::string configDir;
};

// Reads an environment variable; returns null when unset. Tests pass their own.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Works out the roots from the user's choice, the environment and where the program lives.
// `builtInResourceDir` is the bundle of the build tree (may be empty).
// Refuses (false + message) a root that resolves to "/" or to the home folder itself, a
// relative or missing home, and a resource folder without "assets/".
bool resolveStorageRoots(const StorageRootChoice& options, const std::string& executableDir,
                         const std::string& builtInResourceDir, const EnvironmentLookup& env,
                         StorageRoots& roots, std::string& error);

// Creates one folder (ending in "/") with its parents.
bool createStorageFolder(const std::string& folder, std::string& error);
// Creates the documents, caches and config folders with their parents.
bool createStorageFolders(const StorageRoots& roots, std::string& error);

// Absolute, lexically normalised path without a trailing "/" (except for "/" itself); symbolic
// links are resolved for the part of the path that exists.
std::string normalizeRootPath(const std::string& path, const std::string& workingDir);

// The folder holding the running program ("" when unknown).
std::string executableDirectory();
