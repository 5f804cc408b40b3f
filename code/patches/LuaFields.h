// Typed reading of the globals a user file left in the shared interpreter.
//
// A reader pushes the global it works on (pushGlobal), walks into sub-tables one field at a
// time (pushField) and pops each value when read (popValues). The getters read one field of
// the table on top, check its type, and on a mismatch print a warning and return the
// fallback (-1, -1.0 or ""); every getter leaves the stack exactly as it found it.
//
// Reading never raises: a "table" on top that is nil, a number or a string reads as a table
// without fields, numbers must be finite and integers must fit an int, or they are
// mismatches. Readers that walk several fields run inside runProtected, so that even an
// out-of-memory error in the interpreter ends the walk with a warning instead of the program.
// Main thread only.
#pragma once

#include <functional>
#include <string>

struct lua_State;

// Prints "Preset warning: " to standard output and the formatted message to standard error,
// then pops one value. Returns -1.0.
float presetWarning(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Field `name` of the table on top, or (name null) the value on top itself, which is then
// popped without a type check (a non-number reads as 0, a non-string as "").
int getIntField(lua_State* L, const char* name);
float getFloatField(lua_State* L, const char* name);
std::string getStringField(lua_State* L, const char* name);
// A global read as getStringField reads a field (always type-checked).
std::string getGlobalString(lua_State* L, const char* name);

// Pushes the global (nil when absent).
void pushGlobal(lua_State* L, const char* name);
// Pushes the field of the table on top; nil when the top is not a table.
void pushField(lua_State* L, const char* name);
// Pushes entry `index` (1-based) of the table on top; nil when the top is not a table.
void pushIndex(lua_State* L, int index);
void popValues(lua_State* L, int count);

// Entries in the list on top (lua_objlen); 0 when it is not a table.
int listLength(lua_State* L);
bool topIsTable(lua_State* L);
// The value on top as a finite number, without popping; false when it is not one.
bool topAsFiniteNumber(lua_State* L, double& value);

// Runs `read` so that any interpreter error inside it (for example running out of the
// state's memory) ends it: prints the "ERROR %s\n" warning, restores the stack depth and
// returns false.
bool runProtected(lua_State* L, const std::function<void()>& read);
