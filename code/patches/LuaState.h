// The one Lua interpreter that reads every user file (presets, configuration, mappings,
// projects), and the sandbox it runs them in.
//
// A user file is Lua 5.1 text that only assigns globals. It comes from outside, so it runs
// under limits that the readers never see:
//   - we read the file ourselves and refuse it above kMaxLuaFileBytes, and refuse bytecode
//     (first byte 0x1B): precompiled chunks are not verified by Lua 5.1;
//   - a count hook stops the chunk after kMaxLuaInstructions VM instructions, or after
//     kMaxLuaRunSeconds of the reading thread's CPU time, whichever comes first: one instruction
//     may cost a nanosecond or (a compare of two long strings) a fraction of a millisecond, so a
//     count alone does not bound the time. The thread's own time, not the wall clock's, so that
//     a good file is not refused because other work kept the machine busy. The hook also stops the chunk when the app is asked to
//     quit (setLuaStopCheck), so that a quit is honoured while a file runs;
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
// CPU time one file may take, from the start of its compiling to the end of its run.
inline constexpr double kMaxLuaRunSeconds = 1.0;
// Instructions between two looks of the hook at the count, the clock and the stop check: a few
// hundred keep the time between looks small whatever the instructions cost, at a cost that a
// real file (a few thousand instructions) never notices.
inline constexpr int kLuaHookInterval = 100;

// Asked while a file runs (main thread, every kLuaHookInterval instructions, so it must be
// cheap) and before one starts: true stops the file, which then fails with "the app is
// quitting". The shell installs its quit check; null (the default) asks nothing.
using LuaStopCheck = bool (*)();
void setLuaStopCheck(LuaStopCheck check);
// True once the installed check asks the files to stop (the app is quitting): a reader whose file
// failed then says it was not read, not that it is damaged.
bool luaStopRequested();

// The shared state, made by App::init (start-up step 6) and never closed.
extern lua_State* mainLuaState;

// A new sandboxed state with our allocator and no library opened. Null only when the
// allocator cannot make the state at all.
lua_State* createLuaState();
// For tests, tools and the fuzz target; the application never closes its state.
void closeLuaState(lua_State* L);

// Bytes the state holds now (the allocator's own count).
size_t luaStateBytes(lua_State* L);
// The time one file of this state may take: kMaxLuaRunSeconds unless set here. Tests of the
// instruction count and the memory cap set it long, so that a slow machine does not stop their
// files by the clock first.
void setLuaRunLimit(lua_State* L, double seconds);

// Loads and runs one file as the readers do: read (size cap, bytecode refused), compile as
// text, run in a fresh environment under the instruction and time limits, then copy its
// globals into the shared ones. On any failure prints one warning ("Preset warning: " to
// standard output, "ERROR %s\n" with the reason to standard error) and returns false; the
// globals are then as the last good file left them. With requiredTable, a file that ran but
// did not itself assign a table to that global counts as failed too (a preset file must
// assign `preset`). `error` (when given) gets the warning's reason for the page: words first
// ("Not a preset file", "Cannot be read", "The preset file runs too long ..."), then the
// file, then the interpreter's detail where it helps, in parentheses, with every byte outside
// printable ASCII written as \xNN. The kind of file in the words follows requiredTable
// ("preset", "project", "CCs" for a mapping; none for the settings).
bool runLuaFile(lua_State* L, const std::string& path, const char* requiredTable = nullptr,
                std::string* error = nullptr);
// The same for text already in memory; chunkName names it in messages.
bool runLuaText(lua_State* L, const std::string& text, const std::string& chunkName,
                const char* requiredTable = nullptr, std::string* error = nullptr);
