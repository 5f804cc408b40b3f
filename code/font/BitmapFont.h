// One size of the UI face: line height and a map from character to glyph.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <string_view>
#include <unordered_map>

class FontAtlas;
class FTBitmapChar;
class Texture;

class BitmapFont {
public:
    BitmapFont(FontAtlas* owner, FT_Face face, int lineHeight);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Queues the text's glyph quads at x, y (points); returns the pen after the last character.
    int drawString(float x, float y, const std::string& text);
    // Sum of the advances of the characters the font has (points).
    int textWidth(std::string_view text) const;

    int lineHeight() const { return _lineHeight; }
    FT_Face face() const { return _face; }
    void releaseFace();
    bool has(unsigned char c) const { return _glyphs.count(c) != 0; }
    const FTBitmapChar* glyph(unsigned char c) const;
    void addGlyph(unsigned char c, FTBitmapChar* glyph) { _glyphs[c] = glyph; }

private:
    Texture* _texture = nullptr;  // wraps the atlas's texture name; made on the first draw
    int _lineHeight = 0;
    std::unordered_map<unsigned char, FTBitmapChar*> _glyphs;
    FontAtlas* _owner = nullptr;
    FT_Face _face = nullptr;
};
