// Whole-file writes that never leave a half-written file behind: the bytes go to a temporary
// file in the target's folder, are flushed to the disk and renamed over the target. A failed
// write leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>

// Any thread. Returns true when the file holds the bytes; on failure returns false with a
// one-line reason in `error` (when given), and the temporary file is gone.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr);
// The same for `size` bytes at `bytes` (a large block already in memory, not copied).
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, std::string* error = nullptr);
