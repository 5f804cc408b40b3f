// Fuzzes the settings reader: any bytes as "global.config", run in the sandbox and read into
// the settings. Every index must land in its range and every CC number in 0..255, and the
// settings must survive a write and a second read unchanged. The check that tells Tessaro's
// settings from another file of that name takes any bytes, and knows every file the app writes.
#include "patches/Configuration.h"
#include "patches/LuaState.h"

#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>

namespace {

lua_State* sharedState()
{
    // One state for the whole run, as in the application: globals persist between files.
    static lua_State* L = createLuaState();
    return L;
}

void check(const ConfigurationValues& v)
{
    if (v.pitchBendRange < 0 || v.pitchBendRange > 9 || v.sampleRate < -1 || v.sampleRate > 3 ||
        v.bufferSize < -1 || v.bufferSize > 3)
        std::abort();
    for (const auto& entry : v.ccs)
        if (entry.second < 0 || entry.second > 255)
            std::abort();
}

} // namespace

// The reader's warnings are expected by the thousand: run with -close_fd_mask=3 to keep them
// off the terminal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = sharedState();
    if (!L)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool ours = setsConfigurationKeys(text);
    (void)ours;
    ConfigurationValues first;
    if (!runLuaText(L, text, "fuzz.config") || !readConfigurationGlobals(L, first))
        return 0;
    check(first);
    if (!setsConfigurationKeys(formatConfiguration(first)))
        std::abort(); // a file the app wrote is its own
    if (first.sampleRate < 0 || first.bufferSize < 0)
        return 0; // written files always hold both
    ConfigurationValues second;
    if (!runLuaText(L, formatConfiguration(first), "fuzz.config.again") || !readConfigurationGlobals(L, second))
        std::abort();
    if (formatConfiguration(second) != formatConfiguration(first))
        std::abort();
    return 0;
}
