// PNG writing with libpng.
#include "gfx/PngWrite.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {
// No C++ objects with destructors live in this frame (libpng reports errors by longjmp).
bool writeRows(FILE* file, const unsigned char* pixels, int width, int height)
{
    // Both error and warning callbacks are null, so libpng uses its default handlers: an error
    // ends with a longjmp to the buffer set below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp returns non-zero when a later libpng call reports an error; the write struct and info
    // are freed here, and the caller removes the partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // 8 bits per channel with 4 channels makes each row width x 4 bytes, the stride used in the
    // loop below.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The offset is computed in size_t so large pictures do not overflow int. For example,
        // width 100 and y 2 start the row at byte 800.
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * size_t(width) * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

bool savePngRGBA(const std::string& path, const unsigned char* pixels, int width, int height)
{
    // Bad arguments are refused before fopen, so no empty file is left behind.
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = writeRows(file, pixels, width, height);
    // fclose is checked as well, because buffered bytes are written there; any failure deletes the
    // file so that no truncated PNG remains.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}
