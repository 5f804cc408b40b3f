// Preset files as text: a Patch printed in the fixed layout of format version 0.3, and a
// preset file's globals read back into a Patch.
//
// Numbers are printed and read without the C library's locale: under a comma-decimal
// LC_NUMERIC "%f" would print "0,500000", which Lua reads as two numbers.
#pragma once

#include "gfx/Point.h"
#include "patches/Patch.h"

#include <string>

struct lua_State;

// A string between single quotes as Lua reads it back exactly: \\, \', \n, CR as \r and
// every other byte below 0x20 as \ddd. Names without such bytes print unchanged.
std::string quoteLuaString(const std::string& text);

// The whole file. padScale is Layout::padScale of the current device class: pad coordinates
// are divided by it so that every file holds the small class's coordinates.
std::string formatPreset(const Patch& patch, Point padScale);

struct PresetReadOptions {
    Point padScale{1.0f, 1.0f};
    // The setup option "loadPitchBendFromPreset": when off, pitchBendRange is not read at all.
    bool readPitchBendRange = false;
};

// Reads the global `preset` the last file left into `patch`, with the getters' fallbacks and
// warnings for single values. Returns false (patch partly filled, not to be applied) when
// `preset` is not a table or the interpreter failed while reading. Main thread.
bool parsePreset(lua_State* L, Patch& patch, const PresetReadOptions& options);
