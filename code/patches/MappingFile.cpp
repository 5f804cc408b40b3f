// CC mapping files (see the header).
#include "patches/MappingFile.h"

#include "patches/CcParamTable.h"
#include "patches/Configuration.h"
#include "patches/LuaFields.h"
#include "patches/LuaState.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"

#include <cstdio>
#include <unistd.h>

namespace {

const FileSystem* filesOr(const FileSystem* files)
{
    if (files)
        return files;
    return mainFileSystem;
}

} // namespace

std::string mappingFilePath(const FileSystem& files, const std::string& name)
{
    if (!isValidDocumentName(name))
        return {};
    return files.documentsPath("mappings/" + name + ".mapping");
}

std::string mappingText()
{
    return formatCcList(currentCcAssignments());
}

bool saveMapping(const std::string& name, const FileSystem* files, std::string* error)
{
    const FileSystem* fs = filesOr(files);
    if (!fs)
        return false;
    const std::string path = mappingFilePath(*fs, name);
    if (path.empty()) {
        std::printf("saveMapping : '%s' is not a name a mapping can have\n", name.c_str());
        if (error)
            *error = documentNameProblem(name);
        return false;
    }
    std::string why;
    if (!writeFileAtomically(path, mappingText(), &why)) {
        std::printf("saveMapping : could not write %s (%s)\n", path.c_str(), why.c_str());
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool loadMapping(const std::string& name, const FileSystem* files)
{
    const FileSystem* fs = filesOr(files);
    lua_State* L = mainLuaState;
    if (!fs || !L)
        return false;
    const std::string path = mappingFilePath(*fs, name);
    if (path.empty() || ::access(path.c_str(), R_OK) != 0)
        return false;
    // The file runs first: the bindings change only when it ran, and then to its entries alone
    // (not to a `CCs` an earlier file left in the interpreter).
    std::vector<std::pair<std::string, int>> ccs;
    std::string error;
    if (!runLuaFile(L, path, "CCs", &error) || !runProtected(L, [&] { readCcList(L, ccs); })) {
        // A file stopped because the app quits is fine as far as anyone knows: said as such.
        const std::string what = luaStopRequested() && !error.empty() ? error : path + " could not be read";
        std::printf("loadMapping : %s; the CC bindings stay as they were\n", what.c_str());
        return false;
    }
    resetCcAssignments();
    for (const auto& [id, cc] : ccs)
        assignCc(id, cc);
    return true;
}
