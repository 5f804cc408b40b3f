// PNG decoding into 8-bit RGBA with straight alpha (libpng). Palette, grey, 16-bit and tRNS
// pictures are all converted. Any thread (no shared state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Largest side accepted, in pixels: bigger pictures are refused before any pixel memory is
// allocated (the largest picture we ship is a 4096 x 4096 atlas page).
constexpr int kMaxPngSide = 8192;

// Decodes a PNG file. On success pixels holds width x height RGBA pixels, rows top to bottom.
// On failure returns false with pixels empty and width = height = 0.
bool loadPngRGBA(const std::string& path, std::vector<unsigned char>& pixels, int& width,
                 int& height);

// The same from memory.
bool decodePngRGBA(const uint8_t* data, size_t size, std::vector<unsigned char>& pixels, int& width,
                   int& height);

// The picture size from the header alone (signature and IHDR chunk, the first 24 bytes), without
// decoding: for pictures whose pixels are decoded only when first drawn. False (width = height =
// 0) unless the bytes start like a PNG whose sides are 1 .. kMaxPngSide.
bool pngSizeFromBytes(const uint8_t* data, size_t size, int& width, int& height);
bool readPngSize(const std::string& path, int& width, int& height);

// Undoes premultiplied alpha in place: a pixel with alpha 1..254 gets each colour channel
// replaced by channel x 255 / alpha (integer division); alpha 0 and 255 stay unchanged. Only
// for decoders that deliver premultiplied pixels; libpng gives straight alpha, so it is unused.
void unpremultiplyRGBA(unsigned char* pixels, size_t pixelCount);
