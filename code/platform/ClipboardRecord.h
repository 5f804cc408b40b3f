// The clipboard folder's record of the audio copies Tessaro itself wrote there, so that the
// trim removes only those: a file the user put there under a copy-like name is never one of them.
//
// The record is the hidden file ".tessaro-copies" in the clipboard folder, one line per copy:
// its name, then its inode, size and modification time (seconds, nanoseconds), all in decimal.
// A copy is removed only while the file of that name is still that same file (a plain file,
// not a link, with the recorded inode, size and time): a copy the user replaced or rewrote,
// or a name reused after a removal, is not the app's any more and stays.
//
// Written as a whole: a temporary beside it, synced, renamed over it, under an exclusive lock on
// the folder, so two running instances never lose each other's lines or clash on the temporary.
// A copy is recorded only after it is in place, so a kill between the two leaves a copy that is
// never trimmed, never a line that names something else. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

extern const char* const kClipboardRecordName;
// The record's size cap: lines past it are not read (the copies they name are kept).
constexpr size_t kClipboardRecordMaxBytes = 1 << 20;

// One copy as the record names it.
struct RecordedCopy {
  std::string name;
  unsigned long long inode = 0;
  unsigned long long size = 0;
  unsigned long long modifiedSeconds = 0;
  unsigned long long modifiedNanoseconds = 0;
  bool operator==(const RecordedCopy&) const = default;
};

// The copies named by a record's text: only whole lines of exactly five fields separated by
// single spaces, the first a copy name (isClipboardCopyName: no paths, no other names), the
// others decimal numbers that fit; every other line, and a repeat of a name, is skipped.
std::vector<RecordedCopy> parseClipboardRecord(const std::string& text);
// The record's text for `copies` (a comment line, then one line each).
std::string formatClipboardRecord(const std::vector<RecordedCopy>& copies);

// The entry `name` of the folder open as `folderFd`, as the record would name it; false unless
// it is a plain file (links are not followed).
bool describeCopy(int folderFd, const std::string& name, RecordedCopy& copy);

// Reads the record of the clipboard folder open as `folderFd` (keeping only the copies still in
// place), lets `change` add or remove copies (it may remove their files through `folderFd`),
// then writes the record back whole. False with a reason when another instance holds the lock
// (`change` is not run, nothing changes) or when the record could not be written (`change` has
// run; a copy it removed is dropped from the record at the next update, one it added is kept).
bool updateClipboardRecord(int folderFd, const std::function<void(std::vector<RecordedCopy>&)>& change,
                           std::string* error = nullptr);

// The start-up clean-up: removes the record's temporary that a writer killed before its rename
// left in `folder`, when the folder's lock can be taken without waiting (a live writer holds it
// for as long as its temporary exists) and the name is a plain file. True when one went.
bool removeClipboardRecordLeftover(const std::string& folder);
