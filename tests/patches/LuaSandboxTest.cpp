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
            EXPECT_EQ(err.rfind("ERROR ", 0), 0u) << err;
            EXPECT_NE(err.find(dir.file("bad.preset")), std::string::npos) << err;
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
    // The count and the cap are what this checks: the clock, which a busy sanitizer shard can
    // hold up for seconds, does not stop a file here.
    setLuaRunLimit(L, 600.0);
    // Together the files use more than the instruction budget; the count starts again per file.
    const std::string busy = "local n = 0 for i = 1, 225000 do n = n + 1 end\nx = 1\n";
    for (int i = 0; i < 12; ++i) {
        std::string error;
        ASSERT_TRUE(runLuaText(L, busy, "busy", nullptr, &error)) << "file " << i + 1 << ": " << error;
    }
    // A file may build a few MiB; repeated, it never piles up against the cap.
    const std::string large = "big = {} for i = 1, 100000 do big[i] = i end\n";
    for (int i = 0; i < 8; ++i) {
        std::string error;
        ASSERT_TRUE(runLuaText(L, large, "large", nullptr, &error)) << "file " << i + 1 << ": " << error;
    }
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
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot be read"), std::string::npos);
    closeLuaState(L);
}

// Six lines that stay far under the instruction limit per second: every `a < b` compares two
// 2 MiB strings, so each instruction costs what thousands of ordinary ones do.
const char* const kCostlyCompares = "local s = \"x\"\n"
                                    "for i = 1, 21 do s = s .. s end\n"
                                    "local a, b = s .. \"a\", s .. \"b\"\n"
                                    "s = nil\n"
                                    "local n = 0\n"
                                    "while true do if a < b then n = n + 1 end end\n";

TEST(LuaSandbox, AFileOfCostlyInstructionsStopsAtTheTimeLimitNotTheCount)
{
    lua_State* L = createLuaState();
    ASSERT_TRUE(runLuaText(L, kGood, "good.preset", "preset"));
    std::string error;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(runLuaText(L, kCostlyCompares, "slow.preset", "preset", &error));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR " + error + "\n");
    EXPECT_EQ(error, "The preset file runs too long (more than 1 second): slow.preset");
    EXPECT_EQ(lua_gettop(L), 0);
    pushGlobal(L, "preset");
    EXPECT_EQ(getStringField(L, "name"), "Good");
    popValues(L, 1);
    // Cheap instructions still meet the count first.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(runLuaText(L, "while true do end", "loop.preset", "preset", &error));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "The preset file runs too long (more than 5000000 instructions): loop.preset");
    EXPECT_TRUE(runLuaText(L, kGood, "good.preset", "preset"));
    closeLuaState(L);
}

int stopChecks = 0;
bool stopAfterAWhile() { return ++stopChecks > 1000; }

TEST(LuaSandbox, AQuitStopsTheRunningFileAndEveryFileAfterIt)
{
    lua_State* L = createLuaState();
    ASSERT_TRUE(runLuaText(L, kGood, "good.preset", "preset"));
    stopChecks = 0;
    setLuaStopCheck(&stopAfterAWhile);
    std::string error, next;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool ran = runLuaText(L, "while true do end", "loop.preset", "preset", &error);
    const int asked = stopChecks;
    const bool nextRan = runLuaText(L, "preset = { name = 'Next' }", "next.preset", "preset", &next);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    setLuaStopCheck(nullptr);
    EXPECT_FALSE(ran);
    // Stopped at the check that said quit, long before the instruction limit.
    EXPECT_EQ(asked, 1001);
    EXPECT_EQ(error, "Not read, the app is quitting: loop.preset");
    EXPECT_FALSE(nextRan);
    EXPECT_EQ(next, "Not read, the app is quitting: next.preset");
    pushGlobal(L, "preset");
    EXPECT_EQ(getStringField(L, "name"), "Good");
    popValues(L, 1);
    EXPECT_TRUE(runLuaText(L, kGood, "good.preset", "preset"));
    closeLuaState(L);
}

// What the page says of a file that is refused: words a musician reads first, then the file,
// then the interpreter's detail where it helps, every byte of it shown.
TEST(LuaSandbox, ARefusedFileIsToldInWordsFirstWithEveryByteShown)
{
    struct Case {
        const char* label;
        std::string bytes;  // the file's content; "" with `folder` for a folder in its place
        bool folder;
        const char* words;  // the message starts with these and the file's path
        const char* detail; // then this, in parentheses ("" for none)
    };
    const Case cases[] = {
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, "Not a preset file",
         "not text: byte \\x1A on line 2"},
        {"a NUL", std::string("preset = {\0}\n", 13), false, "Not a preset file", "not text: byte \\x00 on line 1"},
        {"text that is not Lua", "not lua {{{\n", false, "Not a preset file",
         "not Lua text: line 1: unexpected symbol near 'not'"},
        {"Lua with a syntax error", "preset = {\n  name = 'x'\n", false, "Damaged preset file",
         "line 3: '}' expected (to close '{' at line 1) near '<eof>'"},
        {"a byte Lua has no use for", "preset = { name = 'x', \xFF }\n", false, "Damaged preset file",
         "line 1: unexpected symbol near '\\xFF'"},
        {"an error while it runs", "preset = { name = 'x' }\nerror_here()\n", false, "Damaged preset file",
         "line 2: attempt to call global 'error_here' (a nil value)"},
        {"no preset table", "name = 'x'\n", false, "Not a preset file", "it assigns no table 'preset'"},
        {"precompiled", std::string("\x1bLuaQ\0\1\4\x08\4\x08\0", 12), false, "Not a preset file",
         "precompiled Lua, not text"},
        {"a file that runs too long", kCostlyCompares, false, "The preset file runs too long (more than 1 second)",
         ""},
        {"a folder in its place", "", true, "Cannot be read", "not a plain file"},
        {"no file at all", "", false, "Cannot be read", "No such file or directory"},
    };
    TempDir dir;
    lua_State* L = createLuaState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.file(std::string(c.label) + ".preset");
        if (c.folder)
            dir.write(std::string(c.label) + ".preset/x", "");
        else if (!c.bytes.empty())
            dir.write(std::string(c.label) + ".preset", c.bytes);
        std::string error;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(runLuaFile(L, path, "preset", &error));
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        std::string expected = std::string(c.words) + ": " + path;
        if (*c.detail)
            expected += std::string(" (") + c.detail + ")";
        EXPECT_EQ(error, expected);
        EXPECT_EQ(err, "ERROR " + error + "\n");
        for (const char ch : error)
            EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << "a raw byte " << int(static_cast<unsigned char>(ch));
    }
    closeLuaState(L);
}

// The other kinds of file are named as what they are.
TEST(LuaSandbox, TheWordsNameTheKindOfFile)
{
    lua_State* L = createLuaState();
    const std::pair<const char*, const char*> kinds[] = {
        {"project", "Not a project file: x"}, {"CCs", "Not a mapping file: x"}, {nullptr, "Damaged settings file: x"}};
    for (const auto& [table, words] : kinds) {
        std::string error;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(runLuaText(L, "not lua {{{", "x", table, &error));
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(error.rfind(words, 0), 0u) << error;
    }
    closeLuaState(L);
}

} // namespace
