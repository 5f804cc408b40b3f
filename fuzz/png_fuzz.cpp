// Fuzzes the PNG decoder: any byte string as a picture, decoded to 8-bit RGBA.
#include "gfx/PngDecode.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    if (decodePngRGBA(data, size, pixels, width, height)) {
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
