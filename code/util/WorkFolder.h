// The running instance's own working folder under the caches root: "work/" and a name made
// from the documents folder's real path, locked (FolderLock) for the instance's life. The
// four-track's working project ("_project"), the audio clipboard file ("_clipboard.wav") and
// their temporaries live there, so that runs with documents folders of their own that share one
// caches folder never write, empty or remove each other's takes. What the caches share (the
// converted timbres, the user defaults) stays at the caches root.
//
// A name another live instance holds (two documents paths of one hash) is passed by for the
// next ("-2", "-3", ...). The folders of runs that ended go at a later start. Where the lock cannot be had (a file system without locks, a folder
// that is a link the user made) the folder is used without the guard, and note() says so.
#pragma once

#include "util/FolderLock.h"

#include <string>

// The working folder's name for a documents folder: 16 hexadecimal digits of a hash of its real
// path (the path as given when it cannot be resolved).
std::string workFolderName(const std::string& documentsRoot);

// Main thread, once at start-up. Not copyable; the lock goes with the object.
class WorkFolder {
 public:
  // Makes (when missing) and locks the working folder for `documentsRoot` below `cachesRoot`
  // (both ending in "/"). False with a one-line reason when no folder could be had.
  bool open(const std::string& cachesRoot, const std::string& documentsRoot, std::string& error);
  // The folder, ending in "/"; empty before open.
  const std::string& root() const { return _root; }
  // A one-line note when the folder is used without the guard (empty when it is locked).
  const std::string& note() const { return _note; }
  bool guarded() const { return _lock.held(); }
  // Removes the other working folders below `cachesRoot` whose instance has ended (their lock
  // taken without waiting): what a run left there is dropped by its next start anyway. Only
  // while this one's own lock is held (where locks work). Returns how many went.
  int removeAbandoned(const std::string& cachesRoot) const;

 private:
  FolderLock _lock;
  std::string _root;
  std::string _note;
};
