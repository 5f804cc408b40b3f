// PNG decoding: every colour type and depth arrives as 8-bit straight-alpha RGBA.
#include "GfxTestSupport.h"

#include "gfx/PngDecode.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
std::vector<unsigned char> decodeFile(const std::string& path, int& w, int& h)
{
    std::vector<unsigned char> pixels;
    EXPECT_TRUE(loadPngRGBA(path, pixels, w, h)) << path;
    return pixels;
}
}  // namespace

// Each case is written as a 2 x 1 PNG with the support writer, read back, and must come out as
// exactly the eight RGBA bytes listed, whatever colour type and bit depth it was stored in.
TEST(PngDecode, ConvertsEveryColourTypeToRgba8)
{
    ScratchDir dir;
    // The RGB colour key: only a pixel exactly (10, 20, 30) turns fully transparent, so in
    // "rgb-trns" the first pixel gets alpha 0 and (4, 5, 6) stays at 255.
    png_color_16 trnsRgb{};
    trnsRgb.red = 10;
    trnsRgb.green = 20;
    trnsRgb.blue = 30;
    // The grey key 0: in "grey-trns" the pixel 0 gets alpha 0 while 9 keeps alpha 255.
    png_color_16 trnsGrey{};
    trnsGrey.gray = 0;
    // Data holds the samples in the PNG's own layout; palette and trnsAlpha only matter for
    // palette images, and trnsColor only for a colour key.
    struct Case {
        const char* name;
        int colorType, bitDepth;
        std::vector<unsigned char> data;  // 2 x 1 pixels
        std::vector<png_color> palette;
        // One alpha per palette entry: {0, 77} makes index 0 transparent and index 1 alpha 77, so
        // data {1, 0} yields (100, 110, 120, 77) then (9, 8, 7, 0).
        std::vector<unsigned char> trnsAlpha;
        const png_color_16* trnsColor;
        // Expected output, 8 bytes for 2 pixels; in "grey1" the byte 0x40 holds the 1-bit samples
        // 0 and 1, expanded to grey 0 and 255.
        std::vector<unsigned char> rgba;
    } cases[] = {
        {"rgba8", PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 250, 251, 252, 253}, {}, {}, nullptr, {1, 2, 3, 4, 250, 251, 252, 253}},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {}, nullptr, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, {0, 200}, {}, {}, nullptr, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {50, 128, 90, 0}, {}, {}, nullptr, {50, 50, 50, 128, 90, 90, 90, 0}},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, {0x40}, {}, {}, nullptr, {0, 0, 0, 255, 255, 255, 255, 255}},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {{9, 8, 7}, {100, 110, 120}}, {}, nullptr, {100, 110, 120, 255, 9, 8, 7, 255}},
        {"palette-trns", PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {{9, 8, 7}, {100, 110, 120}}, {0, 77}, nullptr, {100, 110, 120, 77, 9, 8, 7, 0}},
        {"rgb-trns", PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 4, 5, 6}, {}, {}, &trnsRgb, {10, 20, 30, 0, 4, 5, 6, 255}},
        {"grey-trns", PNG_COLOR_TYPE_GRAY, 8, {0, 9}, {}, {}, &trnsGrey, {0, 0, 0, 0, 9, 9, 9, 255}},
        // 16-bit samples are big-endian; the high byte survives.
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff, 0, 1, 0, 2, 0, 3, 0x80, 0},
         {}, {}, nullptr, {0x12, 0x56, 0x9a, 0xff, 0, 0, 0, 0x80}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".png");
        // ASSERT stops the whole test if a file cannot be written, since decoding it would prove
        // nothing.
        ASSERT_TRUE(writePng(path, 2, 1, c.colorType, c.bitDepth, c.data, c.palette, c.trnsAlpha, c.trnsColor)) << c.name;
        int w = 0, h = 0;
        const auto pixels = decodeFile(path, w, h);
        EXPECT_EQ(w, 2) << c.name;
        EXPECT_EQ(h, 1) << c.name;
        EXPECT_EQ(pixels, c.rgba) << c.name;
    }
}

// A 1 x 2 image shows that the first stored row comes out first, and that RGB 64 under alpha 128
// is not premultiplied.
TEST(PngDecode, KeepsRowsTopToBottomAndStraightAlpha)
{
    ScratchDir dir;
    std::vector<unsigned char> data = {64, 0, 0, 128,  // a half-transparent pixel stays as stored
                                       0, 255, 0, 255};
    ASSERT_TRUE(writePng(dir.file("p.png"), 1, 2, PNG_COLOR_TYPE_RGBA, 8, data));
    int w = 0, h = 0;
    EXPECT_EQ(decodeFile(dir.file("p.png"), w, h), data);
}

TEST(PngDecode, RejectsMissingTruncatedAndForeignFiles)
{
    ScratchDir dir;
    // The outputs start non-empty and at 5 so that the failure is seen to clear them to empty and
    // 0.
    std::vector<unsigned char> pixels{1};
    int w = 5, h = 5;
    EXPECT_FALSE(loadPngRGBA(dir.file("absent.png"), pixels, w, h));
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    ASSERT_TRUE(writeSolidPng(dir.file("ok.png"), 16, 16, 1, 2, 3, 4));
    std::ifstream in(dir.file("ok.png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cuts: nothing, inside the 8-byte signature, the signature alone, inside the IHDR chunk,
    // mid-data, and a file missing its 12-byte IEND chunk plus one more byte.
    for (size_t cut : {size_t(0), size_t(7), size_t(8), size_t(30), bytes.size() / 2, bytes.size() - 13}) {
        EXPECT_FALSE(decodePngRGBA(bytes.data(), cut, pixels, w, h)) << "cut at " << cut;
        // The vector must be emptied after every failed call, not just the first.
        EXPECT_TRUE(pixels.empty());
    }
    const std::string text = "GIF89a not a png at all";
    EXPECT_FALSE(decodePngRGBA(reinterpret_cast<const uint8_t*>(text.data()), text.size(), pixels, w, h));
    // The same bytes decode when whole, so each failure above came from the cut alone.
    EXPECT_TRUE(decodePngRGBA(bytes.data(), bytes.size(), pixels, w, h));
    // 16 x 16 pixels at 4 bytes each is 1024 bytes.
    EXPECT_EQ(pixels.size(), 16u * 16u * 4u);
}

TEST(PngDecode, RefusesPicturesBeyondTheSideLimit)
{
    ScratchDir dir;
    // A valid header claiming a huge width: refused before pixel memory is allocated.
    const int wide = kMaxPngSide + 1;
    // One byte per pixel for an 8-bit grey row one pixel wider than the limit.
    std::vector<unsigned char> row(size_t(wide), 0);
    ASSERT_TRUE(writePng(dir.file("wide.png"), wide, 1, PNG_COLOR_TYPE_GRAY, 8, row));
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(loadPngRGBA(dir.file("wide.png"), pixels, w, h));
}

TEST(PngDecode, SizeFromTheHeaderAloneIsTheDecodedSize)
{
    ScratchDir dir;
    ASSERT_TRUE(writeSolidPng(dir.file("ok.png"), 12, 7, 1, 2, 3, 4));
    int w = 0, h = 0;
    // readPngSize has to agree with the size the decoder reports, here 12 x 7.
    EXPECT_TRUE(readPngSize(dir.file("ok.png"), w, h));
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 7);

    std::ifstream in(dir.file("ok.png"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The edits below reach up to byte 23: 8 signature bytes, then the IHDR length, type, width
    // and height, 4 bytes each.
    ASSERT_GE(bytes.size(), 24u);
    struct Case {
        const char* what;
        // A negative change cuts the bytes to this length, a positive one flips bit 0x20 of this
        // byte, and zero rewrites the width or the height.
        size_t at;   // byte changed (or the length cut when change is negative)
        int change;
    };
    // Byte 11 is the low byte of the IHDR length, so 13 becomes 45; byte 12 turns the type's 'I'
    // into 'i'; the width takes bytes 16 to 19 and the height 20 to 23.
    const Case refused[] = {
        {"cut before the height", 23, -1},   {"no signature", 1, 1},        {"IHDR chunk length", 11, 1},
        {"another first chunk", 12, 1},      {"width 0", 16, 0},            {"height beyond the limit", 20, 0},
    };
    for (const Case& c : refused) {
        // Each case starts again from an intact copy.
        std::vector<uint8_t> b = bytes;
        if (c.change < 0) {
            b.resize(c.at);
        } else if (c.change > 0) {
            b[c.at] ^= 0x20;
        } else if (c.at == 16) {
            std::fill(b.begin() + 16, b.begin() + 20, 0);
        } else {
            b[c.at] = 0x7f;  // height > 2^30
        }
        // Preset to 5 so that a refusal is seen to zero both.
        w = h = 5;
        EXPECT_FALSE(pngSizeFromBytes(b.data(), b.size(), w, h)) << c.what;
        EXPECT_EQ(w, 0) << c.what;
        EXPECT_EQ(h, 0) << c.what;
    }
    EXPECT_FALSE(readPngSize(dir.file("absent.png"), w, h));
}
