// Rasterises the UI face at several sizes with FreeType and packs every glyph into one alpha
// texture. Main thread only, at start-up; FreeType is released once the glyphs are packed.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <GLES/gl.h>

#include <string>
#include <unordered_set>
#include <vector>

class BitmapFont;
class FTBitmapChar;
struct Utf8Unit;

class FontAtlas {
public:
    // The app's pictures already need textures of 4096 a side; the glyphs of four sizes at
    // screen scale 2 fill 1024 x 1024, so this leaves them room to grow.
    static constexpr int kMaxTextureSide = 2048;

    explicit FontAtlas(float scale);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Loads one size (points) of the face at path for the given characters (code points).
    // A printable ASCII character the face lacks is reported; any other is left out quietly (it
    // is drawn as a hex box, and reported when first shown). Throws ZebException.
    void loadFont(const std::string& path, int size, const std::u32string& characters);
    // Packs all glyphs, and the pieces hex boxes are drawn with, into the texture; finds the
    // characters each size draws alike; releases FreeType. Throws ZebException.
    void packGlyphs();

    // The pieces of hex boxes: a 3 x 3 solid block and the digits 0 to F (5 x 7 pixels each).
    // Null before packing.
    const FTBitmapChar* boxSolid() const { return _boxSolid; }
    const FTBitmapChar* boxDigit(int digit) const { return _boxDigits[digit & 0xF]; }
    // Writes "character doesn't exist in font: ..." for a unit with no glyph, once a unit.
    void reportMissing(const Utf8Unit& unit);

    GLuint textureName() const { return _textureName; }
    int textureWidth() const { return _textureWidth; }
    int textureHeight() const { return _textureHeight; }
    float scale() const { return _scale; }
    const std::vector<BitmapFont*>& fonts() const { return _fonts; }
    const std::vector<FTBitmapChar*>& glyphs() const { return _glyphs; }

    // The texture size packing starts from for a total glyph area: 32 x 32, then the width and
    // the height doubled in turn until width x height >= area. Throws past kMaxTextureSide a side.
    static void startSize(long area, int& width, int& height, bool& growWidthNext);
    // One more step of the same alternation.
    static void growSize(int& width, int& height, bool& growWidthNext);

private:
    bool tryPack(int width, int height);
    void addBoxGlyphs();
    void findSameLooks(const std::vector<unsigned char>& buffer, int width);
    void reportMissing(char32_t key, const std::string& what);

    FT_Face _face = nullptr;
    FT_Library _library = nullptr;
    std::vector<FTBitmapChar*> _glyphs;
    GLuint _textureName = 0;
    std::vector<BitmapFont*> _fonts;
    float _scale = 1.0f;
    int _textureWidth = 0;
    int _textureHeight = 0;
    FTBitmapChar* _boxSolid = nullptr;
    FTBitmapChar* _boxDigits[16] = {};
    std::unordered_set<char32_t> _reported;
};
