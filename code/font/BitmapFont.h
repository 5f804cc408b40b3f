// One size of the UI face: line height and a map from character (code point) to glyph. Text is
// UTF-8; a character the face lacks, or a byte that starts no UTF-8 character, is drawn as a
// hex box: its code (at least four hex digits for a character, two for a byte) in a small
// frame, so that two different texts never draw alike.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/StringUtil.h"

class FontAtlas;
class FTBitmapChar;
class Graphics;
class Texture;

class BitmapFont {
public:
    // pixelSize: the size the face is rasterised at (points x screen scale).
    BitmapFont(FontAtlas* owner, FT_Face face, int lineHeight, int pixelSize);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Queues the text's glyph quads at x, y (points); returns the pen after the last character.
    int drawString(float x, float y, const std::string& text);
    // The advance drawString gives the text (points); '\n' adds nothing, so a text of several
    // lines measures as one line.
    int textWidth(std::string_view text) const;
    // One value per unit of the text, equal for two texts exactly when they are drawn alike at
    // this size: characters the face draws with the same glyph give one value.
    std::u32string drawnForm(std::string_view text) const;

    int lineHeight() const { return _lineHeight; }
    FT_Face face() const { return _face; }
    void releaseFace();
    bool has(char32_t c) const { return _glyphs.count(c) != 0; }
    const FTBitmapChar* glyph(char32_t c) const;
    void addGlyph(char32_t c, FTBitmapChar* glyph);
    // Characters in the order they were loaded.
    const std::vector<char32_t>& characters() const { return _loaded; }
    // Records that c is drawn exactly as the earlier character `like`.
    void setSameLook(char32_t c, char32_t like) { _sameLook[c] = like; }

    // Hex boxes: the squares of one digit (each digit and the one-square gap after it make a
    // step of kBoxDigitStep); the pixels of one square; the digits a unit shows (0 for a unit
    // with a glyph); a box's advance in pixels.
    static constexpr int kBoxDigitWidth = 5;
    static constexpr int kBoxDigitHeight = 7;
    static constexpr int kBoxDigitStep = kBoxDigitWidth + 1;
    int boxPixel() const { return _boxPixel; }
    static int boxDigits(const Utf8Unit& unit);
    int boxAdvance(int digits) const { return _boxPixel * (kBoxDigitStep * digits + 5); }

private:
    // The advance of one unit in pixels (0 for '\n').
    int unitAdvance(const Utf8Unit& unit, const FTBitmapChar* g) const;
    void drawBox(Graphics& graphics, float pen, float yPixels, const Utf8Unit& unit) const;

    Texture* _texture = nullptr;  // wraps the atlas's texture name; made on the first draw
    int _lineHeight = 0;
    int _boxPixel = 1;
    std::unordered_map<char32_t, FTBitmapChar*> _glyphs;
    std::unordered_map<char32_t, char32_t> _sameLook;
    std::vector<char32_t> _loaded;
    FontAtlas* _owner = nullptr;
    FT_Face _face = nullptr;
};
