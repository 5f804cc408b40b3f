// Typed field reading with a balanced stack; nothing here raises into the caller.
#include "patches/LuaFields.h"

#include "patches/LuaState.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <lua.hpp>

namespace {

// Pushes field `name` of the table on top, or nil when the top is not a table. Raw access:
// a file cannot set metatables, and no metamethod may run while we read.
void pushFieldOrNil(lua_State* L, const char* name)
{
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
}

bool finiteNumberAtTop(lua_State* L, double& value)
{
    if (!lua_isnumber(L, -1))
        return false;
    value = lua_tonumber(L, -1);
    return std::isfinite(value);
}

// Truncation toward zero, only for values an int can hold (casting 1e300 is undefined).
bool fitsInt(double value) { return value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0; }

// The value on top as text by Lua's rules (a number is its "%.14g" text), written without
// the C library's locale so that 3.7 reads "3.7" under any LC_NUMERIC.
std::string textAtTop(lua_State* L)
{
    if (lua_type(L, -1) == LUA_TNUMBER) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, lua_tonumber(L, -1),
                                          std::chars_format::general, 14);
        return std::string(buffer, result.ptr);
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    return text ? std::string(text, length) : std::string();
}

} // namespace

float presetWarning(lua_State* L, const char* format, ...)
{
    std::fputs("Preset warning: ", stdout);
    std::fflush(stdout);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    if (lua_gettop(L) > 0)
        lua_pop(L, 1);
    return -1.0f;
}

int getIntField(lua_State* L, const char* name)
{
    double value = 0.0;
    if (!name) {
        const int result = finiteNumberAtTop(L, value) && fitsInt(value) ? int(value) : 0;
        lua_pop(L, 1);
        return result;
    }
    pushFieldOrNil(L, name);
    if (!finiteNumberAtTop(L, value) || !fitsInt(value)) {
        presetWarning(L, "'%s' needs a number!\n", name);
        return -1;
    }
    lua_pop(L, 1);
    return int(value);
}

float getFloatField(lua_State* L, const char* name)
{
    double value = 0.0;
    if (!name) {
        const float result = finiteNumberAtTop(L, value) ? float(value) : 0.0f;
        lua_pop(L, 1);
        return std::isfinite(result) ? result : 0.0f;
    }
    pushFieldOrNil(L, name);
    // A double beyond the float range would narrow to infinity: a mismatch like NaN.
    if (!finiteNumberAtTop(L, value) || !std::isfinite(float(value)))
        return presetWarning(L, "'%s' needs a number!\n", name);
    lua_pop(L, 1);
    return float(value);
}

namespace {
// The value just pushed for `name`, type-checked as a string and popped.
std::string takeCheckedString(lua_State* L, const char* name)
{
    if (!lua_isstring(L, -1)) {
        presetWarning(L, "'%s' needs a string!\n", name);
        return std::string();
    }
    std::string result = textAtTop(L);
    lua_pop(L, 1);
    return result;
}
} // namespace

std::string getStringField(lua_State* L, const char* name)
{
    if (!name) {
        std::string result = lua_isstring(L, -1) ? textAtTop(L) : std::string();
        lua_pop(L, 1);
        return result;
    }
    pushFieldOrNil(L, name);
    return takeCheckedString(L, name);
}

std::string getGlobalString(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    return takeCheckedString(L, name);
}

void pushGlobal(lua_State* L, const char* name) { lua_getfield(L, LUA_GLOBALSINDEX, name); }

void pushField(lua_State* L, const char* name) { pushFieldOrNil(L, name); }

void pushIndex(lua_State* L, int index)
{
    if (lua_istable(L, -1))
        lua_rawgeti(L, -1, index);
    else
        lua_pushnil(L);
}

void popValues(lua_State* L, int count) { lua_settop(L, -count - 1); }

int listLength(lua_State* L)
{
    if (!lua_istable(L, -1))
        return 0;
    const size_t length = lua_objlen(L, -1);
    return length > size_t(INT_MAX) ? INT_MAX : int(length);
}

bool topIsTable(lua_State* L) { return lua_istable(L, -1); }

bool topAsFiniteNumber(lua_State* L, double& value) { return finiteNumberAtTop(L, value); }

namespace {
int protectedBody(lua_State* L)
{
    const auto* read = static_cast<const std::function<void()>*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    (*read)();
    return 0;
}
} // namespace

bool runProtected(lua_State* L, const std::function<void()>& read)
{
    const int top = lua_gettop(L);
    if (lua_cpcall(L, protectedBody, const_cast<std::function<void()>*>(&read)) == 0)
        return true;
    presetWarning(L, "ERROR %s\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "unknown error");
    lua_settop(L, top);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return false;
}
