// Writing 8-bit RGBA pixels as a PNG file (libpng), e.g. headless screenshots. Any thread.
#pragma once

#include <string>

// pixels: width x height RGBA, rows top to bottom. False when the file cannot be written.
bool savePngRGBA(const std::string& path, const unsigned char* pixels, int width, int height);
