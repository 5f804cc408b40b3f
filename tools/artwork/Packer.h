// Artwork generator: skyline bottom-left rectangle packer for the atlas pages.
#pragma once

#include <string>
#include <vector>

namespace art {

struct PackItem {
    std::string name;
    int w = 0, h = 0;  // pixels
    int x = -1, y = -1;  // top-left on the page (y down) once packed
};

// Packs every item into a square page of side `size`, keeping `gap` pixels between items and
// from the page edges. Deterministic: the order is by height, width, then name. Returns false
// (leaving the items partly placed) when they do not fit.
bool packItems(std::vector<PackItem>& items, int size, int gap);

}  // namespace art
