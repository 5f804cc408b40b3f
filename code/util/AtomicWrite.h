// Whole-file writes that never leave a half-written file behind: the bytes go to a temporary
// file in the target's folder, are flushed to the disk and renamed over the target, and the
// folder is flushed too, so the new name survives a power cut. A failed write leaves the old
// file as it was.
#pragma once

#include <cstddef>
#include <string>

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
// Start-up clean-up of one folder: removes every entry whose name is a temporary's and that
// lstat shows to be a plain file (links and folders of such names stay). Returns how many were
// removed. Only while no writer runs (once, before the app writes anything).
int removeAtomicLeftovers(const std::string& folder);
