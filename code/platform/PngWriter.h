// Writes RGBA8 pixels as a PNG file (headless screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgba` holds width x height pixels, top row first. Returns false with a message on failure.
bool writePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int width,
                  int height, std::string& error);
