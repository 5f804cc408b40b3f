// Rasterises the UI face at several sizes with FreeType and packs every glyph into one alpha
// texture. Main thread only, at start-up; FreeType is released once the glyphs are packed.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <GLES/gl.h>

#include <string>
#include <vector>

class BitmapFont;
class FTBitmapChar;

class FontAtlas {
public:
    static constexpr int kMaxTextureSide = 1024;

    explicit FontAtlas(float scale);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Loads one size (points) of the face at path for the given characters. Throws ZebException.
    void loadFont(const std::string& path, int size, const std::string& characters);
    // Packs all glyphs into the texture and releases FreeType. Throws ZebException.
    void packGlyphs();

    GLuint textureName() const { return _textureName; }
    int textureWidth() const { return _textureWidth; }
    int textureHeight() const { return _textureHeight; }
    float scale() const { return _scale; }
    const std::vector<BitmapFont*>& fonts() const { return _fonts; }
    const std::vector<FTBitmapChar*>& glyphs() const { return _glyphs; }

    // The texture size packing starts from for a total glyph area: 32 x 32, then the width and
    // the height doubled in turn until width x height >= area. Throws past 1024 a side.
    static void startSize(long area, int& width, int& height, bool& growWidthNext);
    // One more step of the same alternation.
    static void growSize(int& width, int& height, bool& growWidthNext);

private:
    bool tryPack(int width, int height);

    FT_Face _face = nullptr;
    FT_Library _library = nullptr;
    std::vector<FTBitmapChar*> _glyphs;
    GLuint _textureName = 0;
    std::vector<BitmapFont*> _fonts;
    float _scale = 1.0f;
    int _textureWidth = 0;
    int _textureHeight = 0;
};
