// The factory presets: each one the init patch with its own changes.
#pragma once

#include "patches/Patch.h"

#include <string>
#include <vector>

struct FactoryPreset {
    std::string category; // "." for the top level
    Patch patch;          // named
};

// The XY pad's size and margin in points (the 1024 x 768 class), to place origins and paths.
struct PadGeometry {
    float width = 628.0f;
    float height = 361.0f;
    float margin = 16.0f;
};

// Default first, then every category's presets.
std::vector<FactoryPreset> factoryPresets(const Patch& init, const PadGeometry& pad);

// Names unique, none holding "*", at least 40 presets in at least 6 folders. The reason in
// `error` when not.
bool checkFactoryPresets(const std::vector<FactoryPreset>& presets, std::string& error);
