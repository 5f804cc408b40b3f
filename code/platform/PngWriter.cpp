// PNG writing with libpng.
#include "platform/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool writePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int width,
                  int height, std::string& error) {
  // Exactly four bytes per pixel are required: a 2 x 3 picture needs 24 bytes, and any other size
  // is refused before the file is created.
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
    error = "no picture to write";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot open '" + path + "' for writing";
    return false;
  }
  // With no error handlers of its own, libpng reports a write failure by jumping back to the
  // setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    error = "out of memory";
    return false;
  }
  // setjmp returns nonzero when a later libpng call fails. Both structs are then freed and the
  // file closed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = "cannot write '" + path + "'";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Row y starts at byte y x width x 4, because rows are written top first, with no padding.
    png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * size_t(width) * 4));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing can fail when buffered data does not reach the file, so this counts as a failure too.
  if (std::fclose(f) != 0) {
    error = "cannot finish '" + path + "'";
    return false;
  }
  return true;
}
