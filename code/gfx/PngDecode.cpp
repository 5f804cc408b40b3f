// PNG decoding into 8-bit straight-alpha RGBA with libpng.
#include "gfx/PngDecode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// This is a read cursor over the caller's buffer, and readFromMemory keeps offset at or below
// size.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing against size minus offset avoids the overflow that offset plus length could cause.
    // png_error jumps back to the setjmp in decodeInto and does not return here.
    if (length > reader->size - reader->offset) {
        png_error(png, "truncated PNG data");
    }
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// Warnings are dropped, but errors still go through libpng's longjmp path.
void quietWarning(png_structp, png_const_charp) {}

// Kept apart from decodePngRGBA so that no C++ object with a destructor lives in the frame
// that longjmp unwinds.
bool decodeInto(MemoryReader& reader, std::vector<unsigned char>& pixels, int& width, int& height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // The pointer is volatile so that the value assigned after setjmp is still valid when longjmp
    // returns here. Before allocation it is null, and delete[] on null does nothing.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Images wider or taller than kMaxPngSide make png_read_info raise an error, which lands in
    // the setjmp branch.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);

    // These transforms together give 8-bit RGBA output. For example, 2-bit gray becomes 8-bit
    // gray, then RGB, and finally gains a 0xff filler alpha; a palette with tRNS becomes RGB with
    // its alpha taken from tRNS.
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    // With this call, png_read_image runs every interlace pass and returns finished rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // This check guarantees rows of exactly w * 4 bytes, so each row pointer below, spaced w * 4
    // apart inside pixels, stays in bounds.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        png_error(png, "unexpected row size after conversion");
    }

    pixels.resize(size_t(w) * size_t(h) * 4);
    rows = new png_bytep[h];
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + size_t(y) * w * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    delete[] rows;
    rows = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace

bool decodePngRGBA(const uint8_t* data, size_t size, std::vector<unsigned char>& pixels, int& width, int& height)
{
    pixels.clear();
    width = 0;
    height = 0;
    // The 8-byte signature is checked before any libpng state is created.
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return false;
    }
    MemoryReader reader{data, size, 0};
    int w = 0, h = 0;
    if (!decodeInto(reader, pixels, w, h)) {
        // A failed decode may have resized pixels already, so it is cleared here to keep the
        // output empty on failure.
        pixels.clear();
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool loadPngRGBA(const std::string& path, std::vector<unsigned char>& pixels, int& width, int& height)
{
    pixels.clear();
    width = 0;
    height = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // The whole file is read into memory, because decoding only works from a buffer.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePngRGBA(bytes.data(), bytes.size(), pixels, width, height);
}

bool pngSizeFromBytes(const uint8_t* data, size_t size, int& width, int& height)
{
    width = 0;
    height = 0;
    // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4): big-endian.
    constexpr size_t kHeaderBytes = 24;
    if (data == nullptr || size < kHeaderBytes || png_sig_cmp(data, 0, 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0) {
        return false;
    }
    auto be32 = [data](size_t at) {
        return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) |
               uint32_t(data[at + 3]);
    };
    const uint32_t w = be32(16);
    const uint32_t h = be32(20);
    // The IHDR chunk length must be exactly 13, and each side must lie between 1 and kMaxPngSide,
    // matching the limit the full decode uses.
    if (be32(8) != 13 || w < 1 || h < 1 || w > uint32_t(kMaxPngSide) || h > uint32_t(kMaxPngSide)) {
        return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

bool readPngSize(const std::string& path, int& width, int& height)
{
    width = 0;
    height = 0;
    uint8_t header[24];
    std::ifstream in(path, std::ios::binary);
    // A file shorter than 24 bytes fails this read and is rejected.
    if (!in || !in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return false;
    }
    return pngSizeFromBytes(header, sizeof header, width, height);
}

void unpremultiplyRGBA(unsigned char* pixels, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char* p = pixels + i * 4;
        const unsigned a = p[3];
        // Alpha 0 is skipped to avoid dividing by zero, and alpha 255 is skipped because dividing
        // by 255 would change nothing. For example, (64, 32, x, 128) becomes 64 * 255 / 128 = 127
        // and 32 * 255 / 128 = 63.
        if (a >= 1 && a <= 254) {
            for (int c = 0; c < 3; ++c) {
                const unsigned v = unsigned(p[c]) * 255u / a;
                // A channel larger than its alpha would go past 255 and is clamped; for example,
                // 200 with alpha 100 gives 510, which is stored as 255.
                p[c] = static_cast<unsigned char>(v > 255u ? 255u : v);
            }
        }
    }
}
