// Copies a file into a folder under a name that is free, never replacing a file: the bytes go
// to a hidden temporary file in the folder first, which is then renamed to the first free
// candidate name without overwriting (renameat2 with RENAME_NOREPLACE). The copy is a new file
// of the user's: it has the mode the umask gives any new file (see createLockedTemporary), not
// the source's.
#pragma once

#include <functional>
#include <string>

// Candidate names for attempt 1, 2, 3, ... (a plain name first, then suffixed ones).
using FreeNameCandidate = std::function<std::string(int attempt)>;

// `folder` is created when missing (its parent must exist). On success `placed` is the new
// file's path. False with a message naming the file and the reason: where a system call failed,
// the message ends in ": " and the system's words for its error (systemReasonOf). Main thread.
bool copyToFreeName(const std::string& source, const std::string& folder,
                    const FreeNameCandidate& nameFor, std::string& placed, std::string& error);

// The hidden temporary's name: this prefix and six of mkstemp's letters or digits. It is held
// under the atomic writer's lock until it is named (see createLockedTemporary), so that a
// copy killed midway leaves a file the next start removes (removeIfWriterGone).
inline constexpr const char* kFreeNameCopyPrefix = ".copy-";
// True for exactly such a name (".copy-" and six letters or digits, nothing more).
bool isFreeNameCopyTemporary(const std::string& name);

// "YYYYMMDD-HHMMSS" of a local time (for copy and upload names).
std::string fileTimeStamp(long long secondsSinceEpoch);
