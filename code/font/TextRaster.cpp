/*
 * Draws UTF-8 text into a PixelCanvas with FreeType. decodeUtf8 turns the bytes into code points,
 * and both textWidth and draw walk those code points. load starts the FreeType library once and
 * then opens the face at one pixel size. Until load has opened a face, advance returns 0 and draw
 * does nothing. advance caches each character's width, and load clears that cache whenever it
 * replaces the face. draw renders each glyph to a gray bitmap and blends it into the canvas.
 */
#include "font/TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

void PixelCanvas::fill(int x, int y, int w, int h, uint32_t colour)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // When the rectangle lies wholly left of the canvas, x1 is below x0. The max on the fill end
    // keeps that range empty instead of reversed.
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int row = y0; row < y1; ++row)
        std::fill(pixels.begin() + row * width + x0, pixels.begin() + row * width + std::max(x0, x1), colour);
}

std::vector<char32_t> decodeUtf8(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Bytes from 0xF8 up, and continuation bytes met as a lead, take the single-byte path.
        const int extra = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t c = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
        // The character is whole only if all its continuation bytes lie inside the text. For
        // example, the bytes C3 A9 give (0x03 << 6) | 0x29 = U+00E9, while a lone trailing C3
        // becomes U+00C3.
        bool whole = extra > 0 && i + std::size_t(extra) < text.size();
        for (int k = 1; whole && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80)
                whole = false;
            else
                c = (c << 6) | (next & 0x3Fu);
        }
        if (whole) {
            out.push_back(c);
            i += std::size_t(extra) + 1;
        } else {
            out.push_back(lead);
            ++i;
        }
    }
    return out;
}

TextRaster::~TextRaster()
{
    if (_face)
        FT_Done_Face(_face);
    if (_library)
        FT_Done_FreeType(_library);
}

bool TextRaster::load(const std::string& facePath, int pixelSize, std::string& error)
{
    if (!_library && FT_Init_FreeType(&_library) != 0) {
        _library = nullptr;
        error = "FreeType could not start";
        return false;
    }
    if (_face) {
        FT_Done_Face(_face);
        _face = nullptr;
        // The cached advances were measured on the old face, so they are dropped with it.
        _advances.clear();
    }
    if (FT_New_Face(_library, facePath.c_str(), 0, &_face) != 0) {
        _face = nullptr;
        error = "no font: " + facePath;
        return false;
    }
    if (FT_Set_Pixel_Sizes(_face, 0, FT_UInt(pixelSize)) != 0) {
        error = "the font " + facePath + " has no size " + std::to_string(pixelSize);
        return false;
    }
    // FreeType metrics are 26.6 fixed point, so shifting right by 6 gives whole pixels, rounded
    // down.
    _lineHeight = int(_face->size->metrics.height >> 6);
    _ascent = int(_face->size->metrics.ascender >> 6);
    return true;
}

int TextRaster::advance(char32_t c)
{
    if (!_face)
        return 0;
    const auto known = _advances.find(c);
    if (known != _advances.end())
        return known->second;
    const FT_UInt index = FT_Get_Char_Index(_face, c);
    int pixels = 0;
    // A character the face lacks caches 0, so later lookups neither repeat the search nor give it
    // any room.
    if (index != 0 && FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT) == 0)
        pixels = int(_face->glyph->advance.x >> 6);
    _advances.emplace(c, pixels);
    return pixels;
}

int TextRaster::textWidth(std::string_view text)
{
    int width = 0;
    for (char32_t c : decodeUtf8(text))
        if (c != '\n')
            width += advance(c);
    return width;
}

void TextRaster::draw(PixelCanvas& canvas, int x, int y, std::string_view text, uint32_t colour)
{
    if (!_face)
        return;
    const int r = int(colour >> 16) & 0xFF, g = int(colour >> 8) & 0xFF, b = int(colour) & 0xFF;
    int pen = x;
    for (char32_t c : decodeUtf8(text)) {
        if (c == '\n')
            continue;
        const FT_UInt index = FT_Get_Char_Index(_face, c);
        // A glyph that is missing or cannot render also leaves the pen where it is. This matches
        // the zero width textWidth gives it.
        if (index == 0 || FT_Load_Glyph(_face, index, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = _face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // bitmap_top is the height of the bitmap's top row above the baseline.
                const int py = y - slot->bitmap_top + int(row);
                if (py < 0 || py >= canvas.height)
                    continue;
                const unsigned char* line = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const int px = pen + slot->bitmap_left + int(col);
                    const int a = line[col];
                    if (px < 0 || px >= canvas.width || a == 0)
                        continue;
                    uint32_t& p = canvas.pixels[std::size_t(py) * std::size_t(canvas.width) + std::size_t(px)];
                    const int pr = int(p >> 16) & 0xFF, pg = int(p >> 8) & 0xFF, pb = int(p) & 0xFF;
                    // The blend rounds to nearest. With a = 128, full red over black gives
                    // (255·128 + 127) / 255 = 128.
                    const auto mix = [a](int over, int under) { return (over * a + under * (255 - a) + 127) / 255; };
                    p = uint32_t(mix(r, pr)) << 16 | uint32_t(mix(g, pg)) << 8 | uint32_t(mix(b, pb));
                }
            }
        }
        pen += int(slot->advance.x >> 6);
    }
}
