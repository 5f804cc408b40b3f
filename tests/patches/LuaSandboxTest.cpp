// The sandbox around user files: hostile files are refused or read with fallbacks, the
// next good file loads, and the state returns under its cap.
#include "patches/LuaFields.h"
#include "patches/LuaState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

const char* const kGood = "preset = { name = 'Good', global = { bpm = 100 } }\n";

struct Hostile {
    const char* label;
    std::string text;
    bool runs; // true: runs, and is read with fallbacks
};

std::vector<Hostile> hostileFiles()
{
    return {
        {"endless loop", "while true do end", false},
        {"endless recursion", "local function f() return f() end f()", false},
        {"local memory bomb", "local s = 'xxxxxxxx' while true do s = s .. s end", false},
        {"global memory bomb", "t = {} local i = 1 while true do t[i] = {i, i, i} i = i + 1 end", false},
        {"bytecode", std::string("\x1bLuaQ\0\1\4\x08\4\x08\0", 12), false},
        {"2 MiB file", "preset = { name = '" + std::string(2 << 20, 'a') + "' }", false},
        {"syntax error", "preset = { name = 'x' ", false},
        {"calls a library", "os.execute('true')", false},
        {"preset is nil", "preset = nil", false},
        {"preset is a string", "preset = 'nope'", false},
        {"section is a number", "preset = { name = 'N', global = 5, table = 'x' }", true},
        {"NaN and infinity", "preset = { name = 'Inf', global = { bpm = 0/0, volume = 1/0, glide = -1/0 } }", true},
    };
}

TEST(LuaSandbox, HostileFilesAreRefusedOrReadWithFallbacks)
{
    TempDir dir;
    lua_State* L = createLuaState();
    ASSERT_NE(L, nullptr);
    dir.write("good.preset", kGood);
    ASSERT_TRUE(runLuaFile(L, dir.file("good.preset"), "preset"));
    const size_t settled = luaStateBytes(L);

    for (const Hostile& h : hostileFiles()) {
        SCOPED_TRACE(h.label);
        dir.write("bad.preset", h.text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ran = runLuaFile(L, dir.file("bad.preset"), "preset");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ran, h.runs);
        EXPECT_EQ(lua_gettop(L), 0);
        if (!h.runs) {
            // One warning naming the file; the globals are those of the last good file.
            EXPECT_EQ(out, "Preset warning: ");
            EXPECT_EQ(err.rfind("ERROR " + dir.file("bad.preset"), 0), 0u) << err;
            pushGlobal(L, "preset");
            EXPECT_EQ(getStringField(L, "name"), "Good");
            popValues(L, 1);
        } else {
            pushGlobal(L, "preset");
            pushField(L, "global");
            testing::internal::CaptureStderr();
            EXPECT_EQ(getFloatField(L, "bpm"), -1.0f);
            EXPECT_EQ(getFloatField(L, "volume"), -1.0f);
            EXPECT_EQ(getFloatField(L, "glide"), -1.0f);
            EXPECT_NE(testing::internal::GetCapturedStderr().find("'bpm' needs a number!"), std::string::npos);
            popValues(L, 2);
        }
        EXPECT_EQ(lua_gettop(L), 0);
        // Whatever the file did, its garbage is gone and the next good file loads.
        EXPECT_LT(luaStateBytes(L), settled + (4 << 20));
        EXPECT_TRUE(runLuaFile(L, dir.file("good.preset"), "preset"));
    }
    closeLuaState(L);
}

TEST(LuaSandbox, FailedFileLeavesEveryGlobalAsTheLastGoodFileLeftIt)
{
    lua_State* L = createLuaState();
    ASSERT_TRUE(runLuaText(L, "a = 1\nb = 'one'\n", "first"));
    testing::internal::CaptureStderr();
    // Assigns, then fails: none of its assignments may survive.
    EXPECT_FALSE(runLuaText(L, "a = 2\nc = 3\nerror_here()\n", "second"));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(runLuaText(L, "b = 'two'\n", "third")); // globals it does not assign persist
    lua_getfield(L, LUA_GLOBALSINDEX, "a");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_getfield(L, LUA_GLOBALSINDEX, "c");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);
    EXPECT_EQ(getGlobalString(L, "b"), "two");
    closeLuaState(L);
}

TEST(LuaSandbox, LimitsAreArmedAfreshForEveryFile)
{
    lua_State* L = createLuaState();
    // Each file may use most of the instruction budget; the count starts again per file.
    const std::string busy = "local n = 0 for i = 1, 900000 do n = n + 1 end\nx = 1\n";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(runLuaText(L, busy, "busy"));
    // A file may build a few MiB; repeated, it never piles up against the cap.
    const std::string large = "big = {} for i = 1, 100000 do big[i] = i end\n";
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(runLuaText(L, large, "large"));
    EXPECT_LT(luaStateBytes(L), kMaxLuaStateBytes / 2);
    closeLuaState(L);
}

TEST(LuaSandbox, OnlyPlainFilesAreRead)
{
    TempDir dir;
    lua_State* L = createLuaState();
    dir.write("folder.preset/x", "");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(runLuaFile(L, dir.file("folder.preset")));
    EXPECT_FALSE(runLuaFile(L, dir.file("missing.preset")));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
    closeLuaState(L);
}

} // namespace
