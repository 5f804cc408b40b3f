// The four-track project file: Lua text assigning one table, `project`, with the global
// settings, the four tracks and their clips. The same writer and reader keep the undo
// snapshot ("project.backup", name "__tmp__") and named projects ("project.config").
//
// Written in the "C" numeric locale, under a temporary name renamed into place. Read through
// the shared sandboxed Lua state: a file that fails to run or leaves no `project` table
// changes nothing; numbers and clip names are checked before they are applied.
// Main thread.
#pragma once

#include <string>

class FourTrack;

inline constexpr const char* kSnapshotName = "__tmp__";
inline constexpr int kMaxProjectClipsPerTrack = 1000;
inline constexpr int kMaxClipNameLength = 64;

// The project text for the four-track as it stands.
std::string projectText(const FourTrack& fourTrack);
// Writes the project file for name (kSnapshotName: the snapshot). Named projects are then
// copied to the documents folder by their caller. False when the file could not be written.
bool saveProject(FourTrack& fourTrack, const std::string& name);
// Reads the project text in `path` into the four-track (the reset comes first only when the
// text is a usable project). False when nothing was applied.
bool applyProjectFile(FourTrack& fourTrack, const std::string& path);
// For the snapshot: false when the file is missing or unusable (nothing changes then).
bool loadProject(FourTrack& fourTrack, const std::string& name);
// A clip name a project may name: "/" and one safe path component of at most 64 bytes.
bool isValidClipName(const std::string& name);
