// Test helper: reading numbers out of a saved project's Lua text.
#pragma once

#include <cstdlib>
#include <string>

// The value of `key = number` at the first place at or after `from` that holds it; -1 when none
// does (e.g. from = text.find("track1 = {") reads that track's field).
inline double projectField(const std::string& text, const std::string& key, size_t from = 0)
{
    const size_t k = text.find(key + " = ", from);
    return k == std::string::npos ? -1.0 : std::atof(text.c_str() + k + key.size() + 3);
}
