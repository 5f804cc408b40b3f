// The stand-in for a host's saved state: the host keeps the state's bytes (a preset file's
// text) and hands them back later. Here the "host" keeps them in the documents folder's
// "host-state.preset"; the headless lines "host-state save" and "host-state restore" drive the
// two operations. The bytes are outside input: a restore runs them through the preset reader's
// sandbox from a private scratch file (mode 0600 whatever the umask, in the caches folder) that
// is removed afterwards. Main thread.
#pragma once

#include <string>

class FileSystem;

inline constexpr const char* kHostStateFile = "host-state.preset";
inline constexpr const char* kSavedStateName = "<savedstate>";

// The current patch as the state's bytes.
std::string hostStateBytes();
// Applies state bytes through a scratch file; false (nothing changed) when refused.
bool restoreHostStateBytes(const FileSystem& files, const std::string& bytes);
// True for exactly a scratch file's name (six of mkstemp's letters or digits, "_abstate.preset"):
// one left by a killed restore is removed at the next start (once its writer is gone).
bool isHostStateScratchName(const std::string& name);

// The two operations of the stand-in host. False with a reason printed when they fail.
bool saveHostState(const FileSystem& files);
bool restoreHostState(const FileSystem& files);

// What "pad:name" shows for a restored state's name: the name itself, or "<savedstate>" when
// it is empty, ends in "_abstate.preset" or is not a safe file name.
std::string savedStateShownName(const std::string& name);

// Writes the current patch to an absolute path the program chose, named as "pad:name" shows.
bool savePresetToPath(const std::string& path);
// Reads a preset file at an absolute path and shows its name as savedStateShownName does.
bool loadPresetFromPath(const std::string& path);
