// One running instance per folder: an advisory lock (flock) on an open descriptor of the folder
// itself. Nothing is written for it, so a killed process leaves nothing behind: the system
// drops the lock with the process's last descriptor, whatever ends it. The descriptor is closed
// on exec, so a program the app starts does not keep the lock alive.
#pragma once

#include <string>

enum class FolderLockResult {
  Taken,      // this instance owns the folder until the lock is released
  Busy,       // another live process holds it
  NotFolder,  // the path is a link, a file, or missing
  Failed,     // the folder cannot be opened or locked (error() says why)
};

// Main thread. Not copyable; moving hands over the lock.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;

  // Takes the lock on `folder` (a trailing "/" is allowed) without waiting. The folder itself
  // must be a folder, not a link to one: the caller resolves the links of the path before.
  FolderLockResult acquire(const std::string& folder);
  void release();
  bool held() const { return _fd >= 0; }
  // True while the lock is held and `folder` still names the locked folder itself (not one made
  // in its place after it was removed).
  bool holds(const std::string& folder) const;
  // Why the last acquire did not take the lock (empty after Taken).
  const std::string& error() const { return _error; }
  // flock's error when the last acquire opened the folder but could not lock it (0 otherwise):
  // locksUnsupported (LockSupport.h) tells a file system without locks.
  int lockError() const { return _lockError; }

 private:
  int _fd = -1;
  int _lockError = 0;
  std::string _error;
};
