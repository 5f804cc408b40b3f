// The private wavetable cache: one file per timbre holding a slot's eight levels.
//
// File: kTimbreCacheBytes (278800) bytes, no header: 8 levels x 17 frames x 1025 samples,
// 16-bit in the machine's byte order (little-endian here). Only a file of exactly that
// size is trusted; anything else is treated as damaged, deleted and rebuilt from the
// source. Files are written under a temporary name and renamed into place, so a crash
// or a full disk never leaves a short file behind under the real name.
#pragma once

#include <cstdint>
#include <string>

// The category name the timbre list shows for files directly in "categories".
extern const char* const kUncategorizedTimbres; // "<uncategorized>"

enum class TimbreCacheStatus { Missing, Loaded, Damaged };

// The cache file name (without folder) for a timbre: "_" + name + ".tbl" for
// "<uncategorized>", else escaped category + "_" + name + ".tbl", where the escape turns
// '%' into "%25" and '_' into "%5F". The category part then holds no '_', so the first
// '_' always separates category from name and two timbres never share a file.
std::string timbreCacheFileName(const std::string& category, const std::string& name);

// Reads a cache file into `levels` (kTimbreSlotSamples). Missing: no file. Damaged: the
// file exists but is not exactly kTimbreCacheBytes or could not be read whole; `levels`
// is then unspecified. Main thread.
TimbreCacheStatus readTimbreCache(const std::string& path, int16_t* levels);

// Writes `levels` to path + ".tmp" and renames it to `path`. Returns false (and leaves
// no file under either name) when the folder is not writable or the disk is full.
bool writeTimbreCache(const std::string& path, const int16_t* levels);

// Deletes a damaged cache file; only a regular file is ever removed.
void discardTimbreCache(const std::string& path);
