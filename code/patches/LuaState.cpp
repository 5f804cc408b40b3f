// The sandboxed interpreter: allocator with a cap, instruction limit, one environment per file.
#include "patches/LuaState.h"

#include "patches/LuaFields.h"
#include "util/PlainFile.h"

#include <cassert>
#include <cstdlib>
#include <lua.hpp>
#include <thread>

lua_State* mainLuaState = nullptr;

namespace {

// What the allocator and the count hook share; the allocator's user data, so the hook finds
// it through lua_getallocf.
struct LuaSandbox {
    size_t bytes = 0;
    bool refused = false;       // the allocator said no since the last collection
    int hookTicks = 0;          // count-hook calls in the running file
    std::thread::id owner = std::this_thread::get_id();
};

constexpr int kHookInterval = 1000; // instructions per count-hook call

LuaSandbox* sandboxOf(lua_State* L)
{
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<LuaSandbox*>(ud);
}

void* sandboxAllocate(void* ud, void* ptr, size_t oldSize, size_t newSize)
{
    auto* sandbox = static_cast<LuaSandbox*>(ud);
    if (newSize == 0) {
        std::free(ptr);
        sandbox->bytes -= oldSize;
        return nullptr;
    }
    // Lua assumes that shrinking never fails; only growth is refused.
    if (newSize > oldSize && sandbox->bytes - oldSize + newSize > kMaxLuaStateBytes) {
        sandbox->refused = true;
        return nullptr;
    }
    void* grown = std::realloc(ptr, newSize);
    if (!grown) {
        sandbox->refused = true;
        return nullptr;
    }
    sandbox->bytes = sandbox->bytes - oldSize + newSize;
    return grown;
}

void instructionLimitHook(lua_State* L, lua_Debug*)
{
    LuaSandbox* sandbox = sandboxOf(L);
    if (++sandbox->hookTicks >= kMaxLuaInstructions / kHookInterval)
        luaL_error(L, "the file runs too long (more than %d instructions)", kMaxLuaInstructions);
}

int reportPanic(lua_State* L)
{
    // Only reached by a call outside protection, which the readers never make.
    std::fprintf(stderr, "Lua: unprotected error (%s)\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    return 0;
}

struct ChunkRun {
    const char* data;
    size_t size;
    const char* chunkName;
    const char* requiredTable;
    const char* displayName;
};

// Protected body: compile, run in a fresh environment, copy what it assigned into the globals.
int runChunkProtected(lua_State* L)
{
    const auto* run = static_cast<const ChunkRun*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (luaL_loadbuffer(L, run->data, run->size, run->chunkName) != 0)
        lua_error(L);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfenv(L, 1);
    lua_pushvalue(L, 1);
    lua_call(L, 0, 0);
    if (run->requiredTable) {
        lua_getfield(L, 2, run->requiredTable);
        if (!lua_istable(L, -1))
            luaL_error(L, "%s: assigns no table '%s'", run->displayName, run->requiredTable);
        lua_pop(L, 1);
    }
    // Ran to its end: its globals become the shared ones.
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    return 0;
}

void collectIfRefused(lua_State* L, bool force)
{
    LuaSandbox* sandbox = sandboxOf(L);
    if (force || sandbox->refused) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        sandbox->refused = false;
    }
}

bool refuse(lua_State* L, const std::string& message, std::string* error)
{
    if (error)
        *error = message;
    lua_pushnil(L); // presetWarning pops one value; pushing nil allocates nothing
    presetWarning(L, "ERROR %s\n", message.c_str());
    return false;
}

bool runChunk(lua_State* L, const char* data, size_t size, const std::string& name, const char* requiredTable,
              std::string* error)
{
    LuaSandbox* sandbox = sandboxOf(L);
    assert(sandbox->owner == std::this_thread::get_id() && "the Lua state is main-thread only");
    if (size > 0 && static_cast<unsigned char>(data[0]) == 0x1B)
        return refuse(L, name + ": precompiled Lua is not read, only text", error);
    if (size > kMaxLuaFileBytes)
        return refuse(L, name + ": file too large (more than 1 MiB)", error);

    const int top = lua_gettop(L);
    const std::string chunkName = "@" + name;
    ChunkRun run{data, size, chunkName.c_str(), requiredTable, name.c_str()};
    sandbox->hookTicks = 0;
    lua_sethook(L, instructionLimitHook, LUA_MASKCOUNT, kHookInterval);
    const int status = lua_cpcall(L, runChunkProtected, &run);
    lua_sethook(L, nullptr, 0, 0);
    if (status != 0) {
        std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "unknown error";
        // Lua names the file in syntax and run errors, not when memory ran out.
        if (message.compare(0, name.size(), name) != 0)
            message = name + ": " + message;
        if (error)
            *error = message;
        presetWarning(L, "ERROR %s\n", message.c_str());
        lua_settop(L, top);
        collectIfRefused(L, true);
        return false;
    }
    // The garbage of one file does not wait for the next: the state stays near its live size.
    collectIfRefused(L, true);
    return true;
}

} // namespace

lua_State* createLuaState()
{
    auto* sandbox = new LuaSandbox();
    lua_State* L = lua_newstate(sandboxAllocate, sandbox);
    if (!L) {
        delete sandbox;
        return nullptr;
    }
    lua_atpanic(L, reportPanic);
    return L;
}

void closeLuaState(lua_State* L)
{
    if (!L)
        return;
    LuaSandbox* sandbox = sandboxOf(L);
    lua_close(L);
    delete sandbox;
}

size_t luaStateBytes(lua_State* L) { return sandboxOf(L)->bytes; }

bool runLuaText(lua_State* L, const std::string& text, const std::string& chunkName, const char* requiredTable,
                std::string* error)
{
    return runChunk(L, text.data(), text.size(), chunkName, requiredTable, error);
}

bool runLuaFile(lua_State* L, const std::string& path, const char* requiredTable, std::string* error)
{
    // Only plain files, opened without blocking: a FIFO or a device named like a preset would
    // block or never end.
    std::string bytes, reason;
    if (readPlainFile(path, bytes, kMaxLuaFileBytes, &reason) != PlainFileStatus::Read)
        return refuse(L, reason, error);
    return runChunk(L, bytes.data(), bytes.size(), path, requiredTable, error);
}
