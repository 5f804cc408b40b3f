// Preset files on disk: the two writers and the reader that applies a file to the synth.
//
// Presets live in the documents folder's "presets": one sub-folder per category, the
// top-level category "." being "presets" itself, one file "<name>.preset" per preset.
// Writes are atomic (temporary file, sync, rename): a failed write says so and leaves the old
// file. Main thread.
#pragma once

#include "gfx/Point.h"
#include "patches/Patch.h"

#include <string>
#include <vector>

class FileSystem;
class PatchTarget;
struct lua_State;

// True when a preset or a category can be saved and opened under name: a valid document name
// (one path component that does not start with a dot).
bool isPresetName(const std::string& name);
// The file of a preset: "presets/<category>/<name>.preset" below the documents folder; empty
// when the category is neither "." nor a preset name, or the name is not a preset name.
std::string presetFilePath(const FileSystem& files, const std::string& category, const std::string& name);

// What the browser lists, in byte order. Only names isPresetName takes are listed: a row that
// could not be opened would load the init patch in its place, by a touch or by the program
// change that picks the row by its place (a hidden ".Warm.preset", a ".old" folder).
// The categories: "." (the top level, "presets" itself), then the sub-folders of "presets".
std::vector<std::string> listPresetCategories(const FileSystem& files);
// The presets of a category: every entry but a folder whose text after its last "." is
// "preset" (the whole name when it has none), listed by the text before that ".". A folder, a
// link to one and a dangling link are never presets, whatever their name ("presets/Pads.preset"
// is a category only); a link to a file is the file it points at, which the reader opens.
std::vector<std::string> listPresetNames(const FileSystem& files, const std::string& category);

// Writes the patch as preset `name` of `category`, with `name` as the name in the file.
// Refuses an invalid name or category (nothing is written). False with a reason in `error`.
bool writePresetFile(const FileSystem& files, const std::string& category, const std::string& name,
                     const Patch& patch, Point padScale, std::string* error = nullptr);

// Writes the patch to an absolute path chosen by the program itself (the host's saved
// state), never to a path typed by the user or read from a file.
bool writePresetFileToPath(const std::string& absolutePath, const Patch& patch, Point padScale,
                           std::string* error = nullptr);

enum class PresetReadStatus {
    Applied,    // ran, assigned a table `preset`, and was applied
    NotOpened,  // cannot be opened for reading: the caller gives the init patch
    Refused,    // opened but refused, failed, or assigned no table `preset`: nothing applied
};

struct PresetReadResult {
    PresetReadStatus status = PresetReadStatus::NotOpened;
    std::string name;   // the file's `name` field when applied
    std::string reason; // why it was refused, naming the file (Refused only)
};

// Runs the file in the sandbox, reads it into a Patch and applies it through the target.
// A file that is refused changes nothing; its warning names the file.
PresetReadResult readPresetFile(lua_State* L, const std::string& path, PatchTarget& target, Point padScale);
// The same on the application's shared interpreter.
PresetReadResult readPresetFileShared(const std::string& path, PatchTarget& target, Point padScale);
