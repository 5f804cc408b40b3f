// The four-track project file: Lua text assigning one table, `project`, with the global
// settings, the four tracks and their clips. The same writer and reader keep the undo
// snapshot ("project.backup", name "__tmp__") and named projects ("project.config").
//
// Written in the "C" numeric locale, under a temporary name renamed into place. Read through
// the shared sandboxed Lua state: a file that fails to run or leaves no `project` table
// changes nothing; numbers and clip names are checked before they are applied.
// Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

class FourTrack;

inline constexpr const char* kSnapshotName = "__tmp__";
inline constexpr int kMaxProjectClipsPerTrack = 1000;
inline constexpr int kMaxClipNameLength = 64;

// The project text for the four-track as it stands.
std::string projectText(const FourTrack& fourTrack);
// Writes the project file for name (kSnapshotName: the snapshot). Named projects are then
// copied to the documents folder by their caller. False when the file could not be written.
// A clip file gone from the working folder while its clip still plays is first written again
// from the clip's mapping (false when that fails). Clips with no audio to save are left out
// of the file; notSaved, when given, gets their places (clipPlace). why, when given, gets the
// one-line reason of a failure ("cannot write PATH: No space left on device").
bool saveProject(FourTrack& fourTrack, const std::string& name, std::vector<std::string>* notSaved = nullptr,
                 std::string* why = nullptr);
// Reads the project text in `path` into the four-track (the reset comes first only when the
// text is a usable project). beforeApply, when given, runs once the text is known usable, with
// the names of the clip files the text names ("trk0_clip0.wav"), and may still refuse. False when nothing was applied. notLoaded, when given, gets the place
// and the reason of each clip the file names that did not come with its audio, e.g.
// "track 2 at 3.1 (missing)". notPlain, when given, names the files ("trk0_clip0.wav") that
// beforeApply found in the project folder as something other than a plain file (a FIFO, a
// device, a link to one): their clips are "not a plain file".
bool applyProjectFile(FourTrack& fourTrack, const std::string& path,
                      const std::function<bool(const std::vector<std::string>& clipFiles)>& beforeApply = nullptr,
                      std::vector<std::string>* notLoaded = nullptr,
                      const std::vector<std::string>* notPlain = nullptr);
// For the snapshot: false when the file is missing or unusable (nothing changes then). Clips
// that did not come with their audio are named in the status line.
bool loadProject(FourTrack& fourTrack, const std::string& name);
// Where a clip starts, as the page shows it: "track 2 at 3.1" (track index 1, bar 2.0).
std::string clipPlace(int trackIndex, double startBars);
// Places for a status line: the first two, then how many more.
std::string clipPlaceList(const std::vector<std::string>& places);
// A clip name a project may name: "/" and one safe path component of at most 64 bytes.
bool isValidClipName(const std::string& name);
