// Opening and reading whole files from the documents and caches folders. A name there may
// stand for anything the user (or another program) put in its place: a FIFO, a device, a
// folder, a link to one of them. A plain open() of a FIFO blocks until a writer comes, and a
// device may never end, so every reader of those folders goes through here: the file is
// opened non-blocking, fstat of the opened descriptor (not of the name, which could be
// swapped in between) must say "regular file", and a whole read stops at a size cap.
//
// Any thread; no shared state.
#pragma once

#include <cstddef>
#include <string>

enum class PlainFileStatus {
    Read,     // the bytes are the file's whole content
    Missing,  // no such file (ENOENT): callers often treat this as "nothing to do"
    NotPlain, // a FIFO, device, socket or folder, or a link to one
    TooLarge, // longer than the cap
    Failed,   // could not be opened or read for another reason
};

// Opens for reading. Returns the descriptor (blocking mode restored, close-on-exec), or -1 with
// `status` and a one-line reason that names the file ("<path>: not a plain file").
int openPlainFile(const std::string& path, PlainFileStatus* status = nullptr, std::string* error = nullptr);

// Reads the whole file into `bytes` (replaced). A file longer than maxBytes is refused
// (TooLarge, "<path>: file too large (more than ...)"); `bytes` is then empty.
PlainFileStatus readPlainFile(const std::string& path, std::string& bytes, size_t maxBytes,
                              std::string* error = nullptr);
