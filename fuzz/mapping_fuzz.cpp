// Fuzzes the mapping reader: any bytes as a ".mapping" file, run in the sandbox and read into
// CC entries. Every number must be in 0..255, and the entries must survive a write and a second
// read unchanged.
#include "patches/Configuration.h"
#include "patches/LuaFields.h"
#include "patches/LuaState.h"

#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>

namespace {

lua_State* sharedState()
{
    static lua_State* L = createLuaState();
    return L;
}

bool readList(lua_State* L, const std::string& text, std::vector<std::pair<std::string, int>>& out)
{
    return runLuaText(L, text, "fuzz.mapping", "CCs") && runProtected(L, [&] { readCcList(L, out); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = sharedState();
    if (!L)
        return 0;
    std::vector<std::pair<std::string, int>> first;
    if (!readList(L, std::string(reinterpret_cast<const char*>(data), size), first))
        return 0;
    for (const auto& entry : first)
        if (entry.second < 0 || entry.second > 255)
            std::abort();
    std::vector<std::pair<std::string, int>> second;
    if (!readList(L, formatCcList(first), second) || second != first)
        std::abort();
    return 0;
}
