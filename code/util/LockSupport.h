// File systems that cannot lock: a network share without a lock service, a FUSE file system
// without a lock operation. Tessaro works there as anywhere, only without the guards its locks
// give (one instance per documents folder, a live writer's temporary kept from another
// instance's clean-up), and says so once.
#pragma once

#include <string>

// True when flock's error `code` says that the file system cannot lock at all (ENOLCK,
// EOPNOTSUPP, ENOSYS, EINVAL), not that another holds the lock (EWOULDBLOCK) or anything else.
bool locksUnsupported(int code);

// Prints on standard error, once per file system (the one holding `path`), that locks fail
// there (`code`) and that Tessaro works there without the guard; later calls for the same
// file system print nothing. Any thread.
void sayLocksUnavailable(const std::string& path, int code);
