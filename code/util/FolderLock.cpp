// The folder lock: flock on a descriptor of the folder.
#include "util/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The other object's descriptor is swapped for -1, so its destructor closes nothing and the lock
// passes over without ever being dropped.
FolderLock::FolderLock(FolderLock&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _lockError(other._lockError), _error(std::move(other._error)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // Any lock this object holds is dropped first; overwriting _fd without closing it would keep
    // that folder locked until the process ends.
    release();
    _fd = std::exchange(other._fd, -1);
    _lockError = other._lockError;
    _error = std::move(other._error);
  }
  return *this;
}

FolderLockResult FolderLock::acquire(const std::string& folder) {
  // A held lock is dropped before anything else, so an acquire that fails leaves this object
  // holding nothing.
  release();
  _error.clear();
  _lockError = 0;
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat info {};
  // lstat, not stat, so a link is seen as itself and refused as NotFolder below.
  if (::lstat(path.c_str(), &info) != 0) {
    _error = "'" + folder + "': " + std::strerror(errno);
    return errno == ENOENT ? FolderLockResult::NotFolder : FolderLockResult::Failed;
  }
  if (!S_ISDIR(info.st_mode)) {
    _error = "'" + folder + "' is " + (S_ISLNK(info.st_mode) ? "a link" : "not a folder");
    return FolderLockResult::NotFolder;
  }
  // O_NOFOLLOW and O_DIRECTORY catch a folder swapped for a link or file after the lstat; ELOOP or
  // ENOTDIR then gives NotFolder.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    _error = "cannot open '" + folder + "': " + std::strerror(errno);
    return errno == ENOTDIR || errno == ELOOP ? FolderLockResult::NotFolder : FolderLockResult::Failed;
  }
  // LOCK_NB returns EWOULDBLOCK at once when another descriptor holds the lock; only EINTR is
  // retried.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // errno is kept before close, which may overwrite it.
    const int code = errno;
    ::close(fd);
    _lockError = code;
    if (code == EWOULDBLOCK) {
      _error = "'" + folder + "' is in use by another running Tessaro";
      return FolderLockResult::Busy;
    }
    _error = "cannot lock '" + folder + "': " + std::strerror(code);
    return FolderLockResult::Failed;
  }
  _fd = fd;
  return FolderLockResult::Taken;
}

void FolderLock::release() {
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
}

// The device and inode must match; a folder removed and made again under the same name gets a new
// inode and gives false.
bool FolderLock::holds(const std::string& folder) const {
  struct stat locked {}, named {};
  return _fd >= 0 && ::fstat(_fd, &locked) == 0 && ::lstat(folder.c_str(), &named) == 0 &&
         locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}
