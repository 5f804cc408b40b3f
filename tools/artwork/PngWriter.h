// Artwork generator: writes cairo image surfaces as straight-alpha RGBA PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace art {

// pixels: premultiplied ARGB32 rows as cairo keeps them (stride in bytes). Returns false on error.
bool writePng(const std::string& path, const unsigned char* pixels, int width, int height, int stride);

}  // namespace art
