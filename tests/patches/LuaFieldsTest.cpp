// Typed field reading on the sandboxed state: values, fallbacks, warnings, stack balance.
#include "patches/LuaFields.h"
#include "patches/LuaState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

class LuaFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = createLuaState();
        ASSERT_NE(L, nullptr);
        ASSERT_TRUE(runLuaText(L, "t = { n = 12, s = '12', f = 3.7, word = 'abc', big = 1e300, "
                                  "nan = 0/0, inf = 1/0, sub = { x = 1 } }\nsection = 5\n",
                               "fields"));
    }
    void TearDown() override { closeLuaState(L); }
    lua_State* L = nullptr;
};

TEST_F(LuaFields, ReadsByLuaTypeRules)
{
    pushGlobal(L, "t");
    EXPECT_EQ(getIntField(L, "n"), 12);
    EXPECT_EQ(getIntField(L, "s"), 12);          // a string holding a number is a number
    EXPECT_EQ(getIntField(L, "f"), 3);           // truncated
    EXPECT_FLOAT_EQ(getFloatField(L, "f"), 3.7f);
    EXPECT_EQ(getStringField(L, "f"), "3.7");    // a number is a string, as its text
    EXPECT_EQ(getStringField(L, "word"), "abc");
    popValues(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaFields, MismatchesWarnOnBothStreamsAndFallBack)
{
    pushGlobal(L, "t");
    struct Case {
        const char* field;
        char kind; // i, f, s
        const char* message;
    };
    const Case cases[] = {
        {"cutoff", 'f', "'cutoff' needs a number!\n"},
        {"word", 'i', "'word' needs a number!\n"},
        {"big", 'i', "'big' needs a number!\n"},   // beyond an int
        {"nan", 'f', "'nan' needs a number!\n"},
        {"inf", 'f', "'inf' needs a number!\n"},
        {"big", 'f', "'big' needs a number!\n"},   // beyond a float
        {"sub", 's', "'sub' needs a string!\n"},
        {"missing", 's', "'missing' needs a string!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        if (c.kind == 'i')
            EXPECT_EQ(getIntField(L, c.field), -1);
        else if (c.kind == 'f')
            EXPECT_EQ(getFloatField(L, c.field), -1.0f);
        else
            EXPECT_EQ(getStringField(L, c.field), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Preset warning: ");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(lua_gettop(L), 1);
    }
    popValues(L, 1);
}

// Every getter leaves the stack as it found it: on a match, a mismatch, with a null name (the
// value on top is consumed) and on a section that is not a table.
TEST_F(LuaFields, StackDepthIsUnchangedAcrossGetters)
{
    lua_pushstring(L, "below"); // something the getters must not touch
    for (const char* global : {"t", "section", "absent"}) {
        SCOPED_TRACE(global);
        pushGlobal(L, global);
        const int depth = lua_gettop(L);
        testing::internal::CaptureStderr();
        getIntField(L, "n");
        getFloatField(L, "f");
        getStringField(L, "word");
        getIntField(L, "word");
        getFloatField(L, "missing");
        getStringField(L, "sub");
        pushField(L, "sub");
        getIntField(L, "x");
        popValues(L, 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(lua_gettop(L), depth);
        lua_pushstring(L, "abc");
        EXPECT_EQ(getIntField(L, nullptr), 0); // Lua's conversion, no type check, popped
        lua_pushnumber(L, 2.5);
        EXPECT_EQ(getStringField(L, nullptr), "2.5");
        lua_pushnumber(L, 1e300);
        EXPECT_EQ(getIntField(L, nullptr), 0); // no undefined cast
        EXPECT_EQ(lua_gettop(L), depth);
        popValues(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    EXPECT_EQ(getGlobalString(L, "nothing"), "");
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaFields, ProtectedReadSurvivesAnInterpreterError)
{
    lua_pushstring(L, "kept");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool ok = runProtected(L, [&] {
        pushGlobal(L, "t");
        lua_error(L); // what running out of memory mid-read looks like to the reader
    });
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR"), std::string::npos);
    EXPECT_FALSE(ok);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(runProtected(L, [&] {
        pushGlobal(L, "t");
        EXPECT_EQ(getIntField(L, "n"), 12);
        popValues(L, 1);
    }));
}

} // namespace
