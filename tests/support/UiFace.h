// Where tests find the UI typeface: the built bundle's copy, else Debian's League Spartan;
// empty when neither exists (the caller skips).
#pragma once

#include "font/FontSet.h"

#include <filesystem>
#include <string>

inline std::string uiFacePath()
{
    const std::string candidates[] = {
        std::string(TESSARO_BUNDLE_DIR) + "assets/" + FontSet::kFacePath,
        "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf",
    };
    for (const std::string& path : candidates)
        if (std::filesystem::exists(path))
            return path;
    return "";
}
