// Fuzzes the PNG decoder: any byte string as a picture, decoded to 8-bit RGBA, and its size read
// from the header alone.
#include "gfx/PngDecode.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    int headerWidth = 0, headerHeight = 0;
    const bool sized = pngSizeFromBytes(data, size, headerWidth, headerHeight);
    if (!sized && (headerWidth != 0 || headerHeight != 0)) {
        std::abort();
    }
    if (decodePngRGBA(data, size, pixels, width, height)) {
        // The size read from the header alone is the decoded size.
        if (!sized || headerWidth != width || headerHeight != height) {
            std::abort();
        }
        // A decoded picture is exactly width x height RGBA pixels within the side limit.
        if (width <= 0 || height <= 0 || width > kMaxPngSide || height > kMaxPngSide ||
            pixels.size() != size_t(width) * size_t(height) * 4) {
            std::abort();
        }
    } else if (!pixels.empty() || width != 0 || height != 0) {
        std::abort();
    }
    return 0;
}
