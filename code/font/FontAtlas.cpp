// Rasterising the UI face with FreeType and packing all glyphs into one alpha texture.
#include "font/FontAtlas.h"

#include "font/BitmapFont.h"
#include "font/FTBitmapChar.h"
#include "font/GlyphPacker.h"
#include "font/ZebException.h"
#include "gfx/Texture.h"
#include "gfx/GlApi.h"

#include <algorithm>
#include <cstdio>
#include <vector>

FontAtlas::FontAtlas(float scale) : _scale(scale) {}

FontAtlas::~FontAtlas()
{
    for (BitmapFont* f : _fonts) delete f;  // releases any face still held
    for (FTBitmapChar* g : _glyphs) {
        g->releaseGlyph();
        delete g;
    }
    if (_library != nullptr) {
        FT_Done_FreeType(_library);
    }
    if (_textureName != 0 && currentGlApi() != nullptr) {
        invalidateTextureBindCache();
        gl().deleteTextures(1, &_textureName);
    }
}

void FontAtlas::loadFont(const std::string& path, int size, const std::string& characters)
{
    if (_library == nullptr && FT_Init_FreeType(&_library) != 0) {
        _library = nullptr;
        throw ZebException("FT_Init_FreeType failed");
    }
    FT_Face face = nullptr;
    if (FT_New_Face(_library, path.c_str(), 0, &face) != 0) {
        throw ZebException("no font: " + path);
    }
    const auto dpi = static_cast<FT_UInt>(_scale * 72.0f);
    FT_Set_Char_Size(face, size * 64, size * 64, dpi, dpi);
    _face = face;
    const int lineHeight = int(face->size->metrics.height >> 6);
    auto* font = new BitmapFont(this, face, lineHeight);
    _fonts.push_back(font);

    for (char ch : characters) {
        const auto c = static_cast<unsigned char>(ch);
        if (font->has(c)) continue;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0) {
            std::printf("character doesn't exist in font: %c\n", ch);
            continue;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
            throw ZebException("FT_Load_Glyph failed");
        }
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
            throw ZebException("FT_Get_Glyph failed");
        }
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        auto* bc = new FTBitmapChar();
        bc->scale = _scale;
        bc->character = c;
        bc->m_width = int(m.width >> 6);
        bc->m_height = int(m.height >> 6);
        bc->xOffset = int(m.horiBearingX >> 6);
        bc->yOffset = lineHeight - int(m.horiBearingY >> 6);
        bc->advance = int(m.horiAdvance >> 6);
        bc->glyph = glyph;
        _glyphs.push_back(bc);
        font->addGlyph(c, bc);
    }
}

void FontAtlas::growSize(int& width, int& height, bool& growWidthNext)
{
    if (growWidthNext) {
        width *= 2;
    } else {
        height *= 2;
    }
    growWidthNext = !growWidthNext;
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        throw ZebException("to many images to fit in one texture");
    }
}

void FontAtlas::startSize(long area, int& width, int& height, bool& growWidthNext)
{
    width = 32;
    height = 32;
    growWidthNext = true;
    while (long(width) * long(height) < area) growSize(width, height, growWidthNext);
}

bool FontAtlas::tryPack(int width, int height)
{
    PackNode* root = Allocator::New();
    if (root == nullptr) return false;
    *root = PackNode{0, 0, width, height, nullptr, nullptr};
    for (FTBitmapChar* g : _glyphs) {
        int x = 0, y = 0;
        if (!root->insert(g->m_width, g->m_height, x, y)) {
            return false;
        }
        if (g->m_width != 0 && g->m_height != 0) {
            g->x = x;
            g->y = y;
        }
    }
    return true;
}

void FontAtlas::packGlyphs()
{
    long area = 0;
    for (const FTBitmapChar* g : _glyphs) area += long(g->m_width) * long(g->m_height);
    int width = 32, height = 32;
    bool growWidthNext = true;
    startSize(area, width, height, growWidthNext);

    std::stable_sort(_glyphs.begin(), _glyphs.end(),
                     [](const FTBitmapChar* a, const FTBitmapChar* b) { return a->area() > b->area(); });
    Allocator::reserve(2 * _glyphs.size() + 2);
    while (!tryPack(width, height)) {
        Allocator::resetUsed();
        growSize(width, height, growWidthNext);
    }
    Allocator::release();

    std::vector<unsigned char> buffer(size_t(width) * size_t(height), 0);
    for (FTBitmapChar* g : _glyphs) {
        g->DrawToBitmap(buffer.data(), width, height);
        g->releaseGlyph();
    }
    for (BitmapFont* f : _fonts) f->releaseFace();
    _face = nullptr;
    FT_Done_FreeType(_library);
    _library = nullptr;

    GlApi& g = gl();
    g.enable(GL_TEXTURE_2D);
    g.genTextures(1, &_textureName);
    g.bindTexture(GL_TEXTURE_2D, _textureName);
    noteTextureBound(_textureName);  // bound outside the cache: keep it right
    g.texParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g.texImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, buffer.data());
    const GLenum error = g.getError();
    if (error != GL_NO_ERROR) {
        throw ZebException(messageWithNumber("Error in glTexImage2D: ", int(error)));
    }
    _textureWidth = width;
    _textureHeight = height;
}
