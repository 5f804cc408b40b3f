// The sandboxed interpreter: allocator with a cap, instruction limit, one environment per file.
#include "patches/LuaState.h"

#include "patches/LuaFields.h"
#include "util/Clock.h"
#include "util/PlainFile.h"
#include "util/StopPoint.h"
#include "util/StringUtil.h"

#include <cassert>
#include <cctype>
#include <cstdlib>
#include <lua.hpp>
#include <thread>

lua_State* mainLuaState = nullptr;

namespace {

// Why the count hook stopped the running file.
enum class HookStop { None, Instructions, Time, Quit };

// What the allocator and the count hook share; the allocator's user data, so the hook finds
// it through lua_getallocf.
constexpr unsigned long long kMaxLuaRunNs = static_cast<unsigned long long>(kMaxLuaRunSeconds * 1e9);

struct LuaSandbox {
    size_t bytes = 0;
    unsigned long long runLimitNs = kMaxLuaRunNs; // the time one file may take
    bool refused = false;                // the allocator said no since the last collection
    long instructions = 0;               // counted by the hook in the running file
    unsigned long long startedNs = 0;    // threadCpuNanoseconds when the running file started
    bool testPointPassed = false;        // the running file passed the test-only stop point
    HookStop stopped = HookStop::None;   // why the hook ended the running file
    std::thread::id owner = std::this_thread::get_id();
};

// A file still running after this much of its thread's time passes the test-only stop point
// "lua-file-runs" once, so that a test can send a quit to the program while a file really runs.
// An ordinary file (a few thousand instructions) never comes near it, however busy the machine.
constexpr unsigned long long kTestPointNs = 100000000ull;

LuaStopCheck stopCheck = nullptr;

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

[[noreturn]] void stopFile(lua_State* L, LuaSandbox* sandbox, HookStop why)
{
    sandbox->stopped = why;
    lua_pushliteral(L, "stopped"); // runChunk words the reason from `stopped`
    lua_error(L);
    std::abort(); // lua_error does not return
}

// Every kLuaHookInterval instructions: the quit check, the instruction count, the clock.
void runLimitHook(lua_State* L, lua_Debug*)
{
    LuaSandbox* sandbox = sandboxOf(L);
    sandbox->instructions += kLuaHookInterval;
    // The thread's own time: a stop (or a wait for a core) is not the file's.
    const unsigned long long now = threadCpuNanoseconds();
    if (!sandbox->testPointPassed && now - sandbox->startedNs > kTestPointNs) {
        sandbox->testPointPassed = true;
        stopPointForTests("lua-file-runs");
    }
    if (stopCheck && stopCheck())
        stopFile(L, sandbox, HookStop::Quit);
    if (sandbox->instructions >= kMaxLuaInstructions)
        stopFile(L, sandbox, HookStop::Instructions);
    if (now - sandbox->startedNs > sandbox->runLimitNs)
        stopFile(L, sandbox, HookStop::Time);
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
    bool compiled = false;      // the text compiled: a failure after this is the file's run
    bool lacksTable = false;    // ran to its end without assigning requiredTable a table
};

// Protected body: compile, run in a fresh environment, copy what it assigned into the globals.
int runChunkProtected(lua_State* L)
{
    auto* run = static_cast<ChunkRun*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (luaL_loadbuffer(L, run->data, run->size, run->chunkName) != 0)
        lua_error(L);
    run->compiled = true;
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfenv(L, 1);
    lua_pushvalue(L, 1);
    lua_call(L, 0, 0);
    if (run->requiredTable) {
        lua_getfield(L, 2, run->requiredTable);
        if (!lua_istable(L, -1)) {
            run->lacksTable = true;
            lua_pushliteral(L, "no table");
            lua_error(L);
        }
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

// The kind of file in a message, from the table it must assign.
std::string fileKind(const char* requiredTable)
{
    const std::string table = requiredTable ? requiredTable : "";
    if (table == "preset")
        return "preset file";
    if (table == "project")
        return "project file";
    if (table == "CCs")
        return "mapping file";
    return table.empty() ? "settings file" : "file";
}

// "Headline: file (detail)", the detail's bytes made printable.
std::string failureText(const std::string& headline, const std::string& name, const std::string& detail)
{
    std::string text = headline + ": " + name;
    if (!detail.empty())
        text += " (" + escapeUnprintable(detail) + ")";
    return text;
}

// Lua's message without the file name it starts with: "path:12: '=' expected near 'x'"
// becomes "line 12: '=' expected near 'x'". Lua may shorten a long name, so the first
// ":<digits>: " marks the end of it.
std::string interpreterDetail(const std::string& message)
{
    for (size_t colon = message.find(':'); colon != std::string::npos; colon = message.find(':', colon + 1)) {
        size_t end = colon + 1;
        while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end])))
            ++end;
        if (end > colon + 1 && message.compare(end, 2, ": ") == 0)
            return "line " + message.substr(colon + 1, end - colon - 1) + ": " + message.substr(end + 2);
    }
    return message;
}

// The first byte that no text file holds (a control byte other than tab, line and page breaks,
// or DEL), and its line; false when there is none.
bool firstBinaryByte(const char* data, size_t size, unsigned char& byte, int& line)
{
    line = 1;
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '\n')
            ++line;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') || c == 0x7F) {
            byte = c;
            return true;
        }
    }
    return false;
}

// True when the text assigns the global `table` somewhere ("preset =", not "preset =="): a file
// that means to be of this kind, with a mistake in it.
bool assignsTable(const char* data, size_t size, const char* table)
{
    if (!table)
        return true; // the settings file has no one table to recognise it by
    const std::string text(data, size);
    const std::string name = table;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const bool wordStart =
            at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
        size_t after = at + name.size();
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
            ++after;
        if (wordStart && after < text.size() && text[after] == '=' &&
            (after + 1 >= text.size() || text[after + 1] != '='))
            return true;
    }
    return false;
}

// The words for a file that compiled or ran and failed (status from lua_cpcall, message Lua's).
std::string describeFailure(const ChunkRun& run, const LuaSandbox& sandbox, int status, const std::string& message,
                            const std::string& name)
{
    const std::string kind = fileKind(run.requiredTable);
    if (status == LUA_ERRMEM)
        return failureText("The " + kind + " needs too much memory (more than 16 MiB)", name, "");
    switch (sandbox.stopped) {
    case HookStop::Quit:
        return failureText("Not read, the app is quitting", name, "");
    case HookStop::Time:
        return failureText("The " + kind + " runs too long (more than 1 second)", name, "");
    case HookStop::Instructions:
        return failureText("The " + kind + " runs too long (more than " + intToString(kMaxLuaInstructions) +
                               " instructions)",
                           name, "");
    case HookStop::None:
        break;
    }
    if (run.lacksTable)
        return failureText("Not a " + kind, name,
                           std::string("it assigns no table '") + run.requiredTable + "'");
    if (!run.compiled) {
        unsigned char byte = 0;
        int line = 0;
        if (firstBinaryByte(run.data, run.size, byte, line))
            return failureText("Not a " + kind, name,
                               "not text: byte " + escapeUnprintable(std::string(1, char(byte))) + " on line " +
                                   intToString(line));
        if (!assignsTable(run.data, run.size, run.requiredTable))
            return failureText("Not a " + kind, name, "not Lua text: " + interpreterDetail(message));
    }
    return failureText("Damaged " + kind, name, interpreterDetail(message));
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
    const std::string kind = fileKind(requiredTable);
    if (stopCheck && stopCheck())
        return refuse(L, failureText("Not read, the app is quitting", name, ""), error);
    if (size > 0 && static_cast<unsigned char>(data[0]) == 0x1B)
        return refuse(L, failureText("Not a " + kind, name, "precompiled Lua, not text"), error);
    if (size > kMaxLuaFileBytes)
        return refuse(L, failureText("Not a " + kind, name, "larger than 1 MiB"), error);

    const int top = lua_gettop(L);
    const std::string chunkName = "@" + name;
    ChunkRun run{data, size, chunkName.c_str(), requiredTable};
    sandbox->instructions = 0;
    sandbox->stopped = HookStop::None;
    sandbox->testPointPassed = false;
    sandbox->startedNs = threadCpuNanoseconds();
    lua_sethook(L, runLimitHook, LUA_MASKCOUNT, kLuaHookInterval);
    const int status = lua_cpcall(L, runChunkProtected, &run);
    lua_sethook(L, nullptr, 0, 0);
    if (status != 0) {
        const std::string lua = lua_isstring(L, -1) ? lua_tostring(L, -1) : "unknown error";
        const std::string message = describeFailure(run, *sandbox, status, lua, name);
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

void setLuaRunLimit(lua_State* L, double seconds)
{
    sandboxOf(L)->runLimitNs = static_cast<unsigned long long>(seconds * 1e9);
}

void setLuaStopCheck(LuaStopCheck check) { stopCheck = check; }

bool luaStopRequested() { return stopCheck && stopCheck(); }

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
    switch (readPlainFile(path, bytes, kMaxLuaFileBytes, &reason)) {
    case PlainFileStatus::Read:
        break;
    case PlainFileStatus::TooLarge:
        return refuse(L, failureText("Not a " + fileKind(requiredTable), path, "larger than 1 MiB"), error);
    default:
        // The reason names the file ("<path>: not a plain file", "cannot open <path>: <why>"):
        // the words go before it, the file once, then what is left.
        for (const std::string& lead : {path + ": ", "cannot open " + path + ": "})
            if (reason.compare(0, lead.size(), lead) == 0)
                reason.erase(0, lead.size());
        return refuse(L, failureText("Cannot be read", path, reason), error);
    }
    return runChunk(L, bytes.data(), bytes.size(), path, requiredTable, error);
}
