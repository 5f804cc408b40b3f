// Artwork generator: PNG output through libpng. No time stamps or text chunks are written,
// so the same pixels always give the same file.
#include "PngWriter.h"

#include <png.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace art {

namespace {

// Straight colour from a premultiplied component: kUnpremultiply[alpha][component].
struct UnpremultiplyTable {
    unsigned char v[256][256];
    UnpremultiplyTable()
    {
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c) {
                const unsigned x = a == 0 ? 0 : (c * 255 + a / 2) / a;
                v[a][c] = static_cast<unsigned char>(x > 255 ? 255 : x);
            }
    }
};

const UnpremultiplyTable kUnpremultiply;

}  // namespace

bool writePng(const std::string& path, const unsigned char* pixels, int width, int height, int stride)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        std::fclose(f);
        return false;
    }
    // Straight-alpha rows y - 1, y, y + 1 and the row written (all made before setjmp).
    const size_t rowBytes = size_t(width) * 4;
    std::vector<unsigned char> rows[3] = {std::vector<unsigned char>(rowBytes), std::vector<unsigned char>(rowBytes),
                                          std::vector<unsigned char>(rowBytes)};
    std::vector<unsigned char> out(rowBytes);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Fast settings: the pages are large and mostly empty; level 1 with the Up filter keeps the
    // files small without making the build wait.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Fully transparent pixels take the colour of their most opaque neighbour, so that linear
    // filtering at a picture's edge blends towards the picture's own colour, not towards black.
    auto straight = [&](int y, std::vector<unsigned char>& dst) {
        if (y < 0 || y >= height) {
            std::fill(dst.begin(), dst.end(), 0);
            return;
        }
        const uint32_t* src = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const unsigned a = p >> 24;
            unsigned char* d = &dst[size_t(x) * 4];
            d[0] = kUnpremultiply.v[a][(p >> 16) & 0xFF];
            d[1] = kUnpremultiply.v[a][(p >> 8) & 0xFF];
            d[2] = kUnpremultiply.v[a][p & 0xFF];
            d[3] = static_cast<unsigned char>(a);
        }
    };
    straight(-1, rows[0]);
    straight(0, rows[1]);
    for (int y = 0; y < height; ++y) {
        straight(y + 1, rows[2]);
        std::copy(rows[1].begin(), rows[1].end(), out.begin());
        for (int x = 0; x < width; ++x) {
            if (rows[1][size_t(x) * 4 + 3] != 0) continue;
            unsigned best = 0;
            const unsigned char* from = nullptr;
            for (int r = 0; r < 3; ++r)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    if (nx < 0 || nx >= width) continue;
                    const unsigned char* n = &rows[r][size_t(nx) * 4];
                    if (n[3] > best) {
                        best = n[3];
                        from = n;
                    }
                }
            if (from) std::copy(from, from + 3, &out[size_t(x) * 4]);
        }
        png_write_row(png, out.data());
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace art
