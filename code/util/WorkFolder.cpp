// The instance's own working folder: made, named from the documents folder, and locked.
#include "util/WorkFolder.h"

#include "util/AtomicWrite.h"
#include "util/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {
// Tries past a name another instance holds; a collision of two 64-bit hashes is already rare.
constexpr int kNameAttempts = 8;

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}
}  // namespace

std::string workFolderName(const std::string& documentsRoot) {
  std::string path = withoutTrailingSlash(documentsRoot);
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  // FNV-1a, 64 bits: stable across runs and builds, which std::hash is not promised to be.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : path) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

bool WorkFolder::open(const std::string& cachesRoot, const std::string& documentsRoot, std::string& error) {
  _lock.release();
  _root.clear();
  _note.clear();
  const std::string parent = cachesRoot + "work";
  if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the working folder '" + parent + "': " + std::strerror(errno);
    return false;
  }
  const std::string base = workFolderName(documentsRoot);
  std::string why;
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    std::string folder = parent + "/" + base;
    if (attempt > 1) {
      folder += '-';
      folder += std::to_string(attempt);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      why = "cannot make '" + folder + "': " + std::strerror(errno);
      continue;
    }
    struct stat info {};
    switch (_lock.acquire(folder)) {
      case FolderLockResult::Taken:
        // Another start may have found the folder free and removed it between the mkdir and
        // the lock: then the lock holds a folder without a name, and the next name is tried.
        if (!_lock.holds(folder)) {
          _lock.release();
          why = "'" + folder + "' was removed while it was taken";
          continue;
        }
        _root = folder + "/";
        return true;
      case FolderLockResult::Busy:
        why = _lock.error();
        continue;
      case FolderLockResult::NotFolder:
        // A link the user made to a folder is worked in as it is; a file in the way is passed by.
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
          why = _lock.error();
          continue;
        }
        [[fallthrough]];
      case FolderLockResult::Failed:
        _root = folder + "/";
        _note = _lock.error() + "; the working folder is used without the guard against another Tessaro in it";
        return true;
    }
  }
  error = "no working folder in '" + parent + "': " + why;
  return false;
}

int WorkFolder::removeAbandoned(const std::string& cachesRoot) const {
  if (!guarded()) return 0;
  const std::string parent = cachesRoot + "work";
  const std::string own = withoutTrailingSlash(_root);
  int removed = 0;
  for (const std::string& name : listDirectoryAtPath(parent, true)) {
    const std::string folder = parent + "/" + name;
    if (folder != own && removeIfWriterGone(folder, true)) ++removed;
  }
  return removed;
}
