// Whole-file writes that never leave a half-written file behind: the bytes go to a temporary
// file in the target's folder, are flushed to the disk and renamed over the target, and the
// folder is flushed too, so the new name survives a power cut. A failed write leaves the old
// file as it was.
#pragma once

#include <cstddef>
#include <string>

// The new file gets the mode a plain open(path, O_CREAT, 0666) gives (newFileMode: 0666 less
// the umask), whatever the mode of the file it replaces.
// Any thread. Returns true when the file holds the bytes and its folder was synced; on failure
// returns false with a one-line reason in `error` (when given), and the temporary file is gone
// (when only the folder's sync failed, the file holds the new bytes, which a power cut may
// still take back).
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr);
// The same for `size` bytes at `bytes` (a large block already in memory, not copied).
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, std::string* error = nullptr);

// The temporary file's name: the target's path + ".tmp-" + six letters or digits (mkstemp's
// template, which the caller fills in). Every whole-file writer and copier uses it, so that a
// process killed between create and rename leaves only names of this one pattern.
std::string atomicTemporaryTemplate(const std::string& path);
// True for a name made from that template: a non-empty file name, then ".tmp-" and exactly six
// of mkstemp's characters (A-Z, a-z, 0-9). "notes.tmp" or "a.tmp-1" are not.
bool isAtomicTemporaryName(const std::string& name);
// True when `name` ends, `suffixLength` characters before its end, in six of mkstemp's
// characters (A-Z, a-z, 0-9): the part a temporary's template has its "XXXXXX" filled into.
bool hasUniqueLetters(const std::string& name, size_t suffixLength = 0);
// A temporary made from a template ending in "XXXXXX" (filled in), open for writing and held
// under an exclusive flock for as long as the descriptor stays open: the lock says its writer is
// alive, so that a start-up clean-up of another instance sharing the folder leaves it alone, and
// the system drops it when the writer dies, however it ends. The writer renames the file while
// it still holds the descriptor, then closes it. -1 with errno on failure, and nothing made is
// left. Any thread. Where the file system cannot lock (LockSupport.h), the temporary is made
// and used without the lock, and that is said once.
// The file has the mode a plain open(path, O_CREAT, 0666) gives (newFileMode: 0666 less the
// umask), so that it is renamed into place as any new file of the user's would be made; a
// caller whose file must stay private sets its own mode on the descriptor.
// With `suffixLength`, the "XXXXXX" stands that many characters before the end (mkstemps).
int createLockedTemporary(std::string& pathTemplate, int suffixLength = 0);
// The same for a folder (mkdtemp, mode 0700): the descriptor of the folder itself holds the lock.
int createLockedTemporaryFolder(std::string& pathTemplate);
// Removes the plain file (with `folder`, the folder and its tree) at `path` when lstat shows it
// to be one, not a link, and no live writer holds its lock: the lock is taken without waiting,
// and the name is checked to still be that file before it goes. False when anything is in the
// way (a writer alive, another kind of entry, no such name). Where the file system cannot lock,
// a live writer cannot be told from a dead one: the entry is removed without that guard.
bool removeIfWriterGone(const std::string& path, bool folder);
// Start-up clean-up of one folder: removes every entry whose name is a temporary's, that lstat
// shows to be a plain file (links and folders of such names stay), and whose writer is gone
// (another instance sharing the folder may be writing it right now). Returns how many were
// removed.
int removeAtomicLeftovers(const std::string& folder);
