// Preset files on disk: validated targets, atomic writes, sandboxed reads.
#include "patches/PresetFiles.h"

#include "patches/LuaFields.h"
#include "patches/LuaState.h"
#include "patches/PatchTarget.h"
#include "patches/PresetFormat.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/PlainFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <lua.hpp>
#include <sys/stat.h>
#include <unistd.h>

bool isPresetName(const std::string& name) { return isValidDocumentName(name); }

std::string presetFilePath(const FileSystem& files, const std::string& category, const std::string& name)
{
    if (!isPresetName(name) || (category != "." && !isPresetName(category)))
        return std::string();
    return files.documentsPath("presets/" + category + "/" + name + ".preset");
}

std::vector<std::string> listPresetCategories(const FileSystem& files)
{
    std::vector<std::string> categories{"."};
    for (const std::string& folder : files.listDirectory(files.documentsPath("presets"), true))
        if (isPresetName(folder))
            categories.push_back(folder);
    return categories;
}

namespace {

// True when the reader reaches something at path that is not a folder: a file, also through a
// link (the reader opens what a link points at). A folder, a link to one and a dangling link are
// no preset: a row for them would load the init patch. Another special file (a FIFO) stays a
// row: the reader refuses it and the alert names it.
bool holdsPresetFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace

std::vector<std::string> listPresetNames(const FileSystem& files, const std::string& category)
{
    std::vector<std::string> names;
    if (category != "." && !isPresetName(category))
        return names;
    const std::string folder = files.documentsPath("presets/" + category);
    for (const std::string& entry : files.listDirectory(folder, false)) {
        const size_t dot = entry.rfind('.');
        const std::string extension = dot == std::string::npos ? entry : entry.substr(dot + 1);
        const std::string name = dot == std::string::npos ? entry : entry.substr(0, dot);
        if (extension == "preset" && isPresetName(name) && holdsPresetFile(folder + "/" + entry))
            names.push_back(name);
    }
    return names;
}

bool writePresetFile(const FileSystem& files, const std::string& category, const std::string& name,
                     const Patch& patch, Point padScale, std::string* error)
{
    const std::string path = presetFilePath(files, category, name);
    if (path.empty()) {
        if (error)
            *error = isPresetName(name) ? "The category \"" + category + "\" cannot hold presets."
                                               : documentNameProblem(name);
        return false;
    }
    Patch named = patch;
    named.name = name;
    return writeFileAtomically(path, formatPreset(named, padScale), error);
}

bool writePresetFileToPath(const std::string& absolutePath, const Patch& patch, Point padScale, std::string* error)
{
    if (absolutePath.empty() || absolutePath[0] != '/') {
        if (error)
            *error = "not an absolute path: " + absolutePath;
        return false;
    }
    return writeFileAtomically(absolutePath, formatPreset(patch, padScale), error);
}

PresetReadResult readPresetFile(lua_State* L, const std::string& path, PatchTarget& target, Point padScale)
{
    PresetReadResult result;
    // A name that is there but no plain file goes on to the reader, which refuses it.
    PlainFileStatus opened = PlainFileStatus::Failed;
    const int fd = openPlainFile(path, &opened);
    if (fd < 0 && opened != PlainFileStatus::NotPlain) {
        result.status = PresetReadStatus::NotOpened;
        return result;
    }
    if (fd >= 0)
        ::close(fd);
    result.status = PresetReadStatus::Refused;
    if (!runLuaFile(L, path, "preset", &result.reason))
        return result;
    Patch patch;
    PresetReadOptions options;
    options.padScale = padScale;
    options.readPitchBendRange = target.pitchBendFromPreset();
    if (!parsePreset(L, patch, options)) {
        lua_pushnil(L); // the warning pops one value
        result.reason = "Damaged preset file: " + path + " (its values could not be read)";
        presetWarning(L, "ERROR %s\n", result.reason.c_str());
        return result;
    }
    applyPatch(patch, target);
    result.status = PresetReadStatus::Applied;
    result.name = patch.name;
    return result;
}

PresetReadResult readPresetFileShared(const std::string& path, PatchTarget& target, Point padScale)
{
    return readPresetFile(mainLuaState, path, target, padScale);
}
