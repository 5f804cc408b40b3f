// The one Lua interpreter that reads every user file (presets, configuration, mappings,
// projects), and the sandbox it runs them in.
//
// A user file is Lua 5.1 text that only assigns globals. It comes from outside, so it runs
// under limits that the readers never see:
//   - we read the file ourselves and refuse it above kMaxLuaFileBytes, and refuse bytecode
//     (first byte 0x1B): precompiled chunks are not verified by Lua 5.1;
//   - a count hook stops the chunk after kMaxLuaInstructions VM instructions;
//   - the allocator refuses to grow the state beyond kMaxLuaStateBytes, and a full garbage
//     collection follows every refusal;
//   - the chunk runs in a fresh environment table; what it assigned is copied into the shared
//     globals only when it ran to its end, so a failed file leaves the globals as the last
//     good file left them and its garbage goes with it.
// No standard library is opened: a file can build tables and assign names, nothing else.
//
// Main thread only: the state has no lock. Errors inside Lua unwind as C++ exceptions (the
// library is the C++ build), so every call into Lua that may raise runs protected.
#pragma once

#include <cstddef>
#include <string>

struct lua_State;

inline constexpr size_t kMaxLuaFileBytes = size_t(1) << 20;
inline constexpr size_t kMaxLuaStateBytes = size_t(16) << 20;
inline constexpr int kMaxLuaInstructions = 5000000;

// The shared state, made by App::init (start-up step 6) and never closed.
extern lua_State* mainLuaState;

// A new sandboxed state with our allocator and no library opened. Null only when the
// allocator cannot make the state at all.
lua_State* createLuaState();
// For tests, tools and the fuzz target; the application never closes its state.
void closeLuaState(lua_State* L);

// Bytes the state holds now (the allocator's own count).
size_t luaStateBytes(lua_State* L);

// Loads and runs one file as the readers do: read (size cap, bytecode refused), compile as
// text, run in a fresh environment under the instruction limit, then copy its globals into
// the shared ones. On any failure prints one warning ("Preset warning: " to standard output,
// "ERROR %s\n" with the reason to standard error) and returns false; the globals are then as
// the last good file left them. With requiredTable, a file that ran but did not itself assign
// a table to that global counts as failed too (a preset file must assign `preset`). `error`
// (when given) gets the warning's reason, which names the file, for the page.
bool runLuaFile(lua_State* L, const std::string& path, const char* requiredTable = nullptr,
                std::string* error = nullptr);
// The same for text already in memory; chunkName names it in messages.
bool runLuaText(lua_State* L, const std::string& text, const std::string& chunkName,
                const char* requiredTable = nullptr, std::string* error = nullptr);
