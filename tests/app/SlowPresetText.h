// A preset file that would run for minutes: each `a < b` compares two 2 MiB strings, costing
// what thousands of ordinary instructions do, so the file stays under the limit on
// instructions for minutes and only the limit on time (or a quit) stops it.
#pragma once

inline constexpr const char* kSlowPresetText =
    "local s = \"x\"\n"
    "for i = 1, 21 do s = s .. s end\n"
    "local a, b = s .. \"a\", s .. \"b\"\n"
    "s = nil\n"
    "local n = 0\n"
    "while true do if a < b then n = n + 1 end end\n";
