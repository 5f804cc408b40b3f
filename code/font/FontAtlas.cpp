// Rasterising the UI face with FreeType and packing all glyphs into one alpha texture.
#include "font/FontAtlas.h"

#include "font/BitmapFont.h"
#include "font/FTBitmapChar.h"
#include "font/GlyphPacker.h"
#include "font/ZebException.h"
#include "gfx/Texture.h"
#include "gfx/GlApi.h"
#include "util/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {
// The digits of hex boxes, 5 x 7 pixels each, row after row. Drawn to read apart at one pixel a
// square: B has a straight left side, a smaller upper bowl and square corners where 8 is round
// with two even bowls; D has a straight left side where 0 is round and slashed; and so on.
constexpr const char* kBoxDigitRows[16] = {
    ".###." "#...#" "#..##" "#.#.#" "##..#" "#...#" ".###.",  // 0
    "..#.." ".##.." "..#.." "..#.." "..#.." "..#.." ".###.",  // 1
    ".###." "#...#" "....#" "...#." "..#.." ".#..." "#####",  // 2
    "#####" "...#." "..#.." "...#." "....#" "#...#" ".###.",  // 3
    "...#." "..##." ".#.#." "#..#." "#####" "...#." "...#.",  // 4
    "#####" "#...." "####." "....#" "....#" "#...#" ".###.",  // 5
    "..##." ".#..." "#...." "####." "#...#" "#...#" ".###.",  // 6
    "#####" "....#" "...#." "..#.." ".#..." ".#..." ".#...",  // 7
    ".###." "#...#" "#...#" ".###." "#...#" "#...#" ".###.",  // 8
    ".###." "#...#" "#...#" ".####" "....#" "...#." ".##..",  // 9
    ".###." "#...#" "#...#" "#...#" "#####" "#...#" "#...#",  // A
    "###.." "#..#." "#..#." "####." "#...#" "#...#" "####.",  // B
    ".###." "#...#" "#...." "#...." "#...." "#...#" ".###.",  // C
    "###.." "#..#." "#...#" "#...#" "#...#" "#..#." "###..",  // D
    "#####" "#...." "#...." "####." "#...." "#...." "#####",  // E
    "#####" "#...." "#...." "####." "#...." "#...." "#....",  // F
};
}  // namespace

FontAtlas::FontAtlas(float scale) : _scale(scale) {}

FontAtlas::~FontAtlas()
{
    // Each font releases its face and each glyph its FreeType glyph here, before the library below
    // is done, because faces and glyphs belong to that library.
    for (BitmapFont* f : _fonts) delete f;  // releases any face still held
    for (FTBitmapChar* g : _glyphs) {
        g->releaseGlyph();
        delete g;
    }
    if (_library != nullptr) {
        FT_Done_FreeType(_library);
    }
    // Clearing the bind cache first keeps it from still holding the deleted name as bound; with no
    // GL API current the name is left alone.
    if (_textureName != 0 && currentGlApi() != nullptr) {
        invalidateTextureBindCache();
        gl().deleteTextures(1, &_textureName);
    }
}

void FontAtlas::loadFont(const std::string& path, int size, const std::u32string& characters)
{
    // The library is made on the first load and reset to null on failure, so a later call starts
    // again from scratch.
    if (_library == nullptr && FT_Init_FreeType(&_library) != 0) {
        _library = nullptr;
        throw ZebException("FT_Init_FreeType failed");
    }
    FT_Face face = nullptr;
    if (FT_New_Face(_library, path.c_str(), 0, &face) != 0) {
        throw ZebException("no font: " + path);
    }
    // FreeType takes the size in 26.6 fixed point, hence size * 64, and the dpi is the screen
    // scale times 72, so one point is scale pixels: size 12 at scale 2 gives dpi 144 and a
    // 24-pixel em; the cast truncates, so scale 1.5 gives dpi 108.
    const auto dpi = static_cast<FT_UInt>(_scale * 72.0f);
    FT_Set_Char_Size(face, size * 64, size * 64, dpi, dpi);
    _face = face;
    const int lineHeight = int(face->size->metrics.height >> 6);
    // pixelSize is the em in pixels, lround(12 * 2) = 24 at scale 2, from which the font takes its
    // box square.
    auto* font = new BitmapFont(this, face, lineHeight, int(std::lround(float(size) * _scale)));
    _fonts.push_back(font);

    for (const char32_t c : characters) {
        // A character given twice is loaded once.
        if (font->has(c)) continue;
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        // Index 0 is FreeType's missing glyph; the report is keyed by code point, so a later draw
        // of the same character prints nothing again.
        if (index == 0) {
            if (c >= 0x20 && c < 0x7F) reportMissing(c, std::string(1, char(c)));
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
        // yOffset counts from the top of the line down to the glyph's top: a line height of 24 and
        // a bearing of 17 give 7.
        bc->yOffset = lineHeight - int(m.horiBearingY >> 6);
        bc->advance = int(m.horiAdvance >> 6);
        bc->glyph = glyph;
        // The atlas list owns the glyph; the font's map only points at it.
        _glyphs.push_back(bc);
        font->addGlyph(c, bc);
    }
}

void FontAtlas::reportMissing(char32_t key, const std::string& what)
{
    if (_reported.count(key) != 0) return;
    _reported.insert(key);
    std::printf("character doesn't exist in font: %s\n", what.c_str());
}

void FontAtlas::reportMissing(const Utf8Unit& unit)
{
    if (unit.isByte) {
        // The high bit keeps byte keys apart from code points: byte 0xC3 and U+00C3 are reported
        // separately.
        reportMissing(0x80000000u | unit.value, formatString("byte 0x%02X (not UTF-8)", unsigned(unit.value)));
        return;
    }
    if (_reported.count(unit.value) != 0) return;
    std::string what;
    // Below 0xA0 (ASCII and control codes) only the code is printed, not the character itself.
    if (unit.value >= 0xA0) {
        appendUtf8(what, unit.value);
        what += ' ';
    }
    reportMissing(unit.value, what + formatString("(U+%04X)", unsigned(unit.value)));
}

void FontAtlas::addBoxGlyphs()
{
    auto piece = [this](int w, int h, const char* rows) {
        auto* g = new FTBitmapChar();
        g->scale = _scale;
        g->m_width = w;
        g->m_height = h;
        // A null row pattern gives a fully solid piece.
        for (int i = 0; i < w * h; ++i) g->coverage.push_back(rows == nullptr || rows[i] == '#' ? 255 : 0);
        _glyphs.push_back(g);
        return g;
    };
    // The solid piece is 3 x 3 so drawBox can sample its middle texel alone.
    _boxSolid = piece(3, 3, nullptr);
    for (int d = 0; d < 16; ++d) _boxDigits[d] = piece(BitmapFont::kBoxDigitWidth, BitmapFont::kBoxDigitHeight, kBoxDigitRows[d]);
}

// Characters whose glyphs have the same metrics and the same pixels at a size are drawn alike
// there (a space and a no-break space): each later one is noted as the first of its look.
void FontAtlas::findSameLooks(const std::vector<unsigned char>& buffer, int width)
{
    for (BitmapFont* font : _fonts) {
        // Sizes are compared apart, since one character looks different at each size.
        std::unordered_map<std::string, char32_t> looks;
        for (const char32_t c : font->characters()) {
            const FTBitmapChar* g = font->glyph(c);
            // The key is the metrics, then each pixel row; a glyph with no pixels compares by
            // metrics alone, so a space and a no-break space of one advance match.
            std::string look = formatString("%d %d %d %d %d|", g->m_width, g->m_height, g->xOffset, g->yOffset, g->advance);
            if (!g->empty())
                for (int row = 0; row < g->m_height; ++row)
                    look.append(reinterpret_cast<const char*>(buffer.data()) + size_t(g->y + row) * size_t(width) + size_t(g->x),
                                size_t(g->m_width));
            // characters() is in load order, so the first loaded character of a look is the one
            // later ones map to.
            const auto [first, isNew] = looks.emplace(std::move(look), c);
            if (!isNew) font->setSameLook(c, first->second);
        }
    }
}

void FontAtlas::growSize(int& width, int& height, bool& growWidthNext)
{
    // Sides double in turn: 32 x 32, 64 x 32, 64 x 64, 128 x 64.
    if (growWidthNext) {
        width *= 2;
    } else {
        height *= 2;
    }
    growWidthNext = !growWidthNext;
    // The check follows the doubling, so a side of exactly kMaxTextureSide is allowed.
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        throw ZebException("to many images to fit in one texture");
    }
}

void FontAtlas::startSize(long area, int& width, int& height, bool& growWidthNext)
{
    // For an area of 5000: 1024, 2048, 4096, then 128 x 64 = 8192 is the first that holds it.
    width = 32;
    height = 32;
    growWidthNext = true;
    while (long(width) * long(height) < area) growSize(width, height, growWidthNext);
}

bool FontAtlas::tryPack(int width, int height)
{
    PackNode* root = Allocator::New();
    // Failing to get a root node counts as a failed attempt, like a glyph that does not fit.
    if (root == nullptr) return false;
    *root = PackNode{0, 0, width, height, nullptr, nullptr};
    for (FTBitmapChar* g : _glyphs) {
        int x = 0, y = 0;
        if (!root->insert(g->m_width, g->m_height, x, y)) {
            return false;
        }
        // Empty glyphs keep place 0, 0; DrawToBitmap skips them.
        if (g->m_width != 0 && g->m_height != 0) {
            g->x = x;
            g->y = y;
        }
    }
    return true;
}

void FontAtlas::packGlyphs()
{
    // The box pieces are added once, whatever the number of calls.
    if (_boxSolid == nullptr) addBoxGlyphs();
    long area = 0;
    for (const FTBitmapChar* g : _glyphs) area += long(g->m_width) * long(g->m_height);
    int width = 32, height = 32;
    bool growWidthNext = true;
    startSize(area, width, height, growWidthNext);

    // Largest first; the stable sort keeps load order among equal areas.
    std::stable_sort(_glyphs.begin(), _glyphs.end(),
                     [](const FTBitmapChar* a, const FTBitmapChar* b) { return a->area() > b->area(); });
    Allocator::reserve(2 * _glyphs.size() + 2);
    // Each failed attempt frees its nodes for reuse and grows the texture one step.
    while (!tryPack(width, height)) {
        Allocator::resetUsed();
        growSize(width, height, growWidthNext);
    }
    Allocator::release();

    std::vector<unsigned char> buffer(size_t(width) * size_t(height), 0);
    for (FTBitmapChar* g : _glyphs) {
        // Pixels are copied before the FreeType glyph is freed; box pieces hold no glyph, so
        // releasing them does nothing.
        g->DrawToBitmap(buffer.data(), width, height);
        g->releaseGlyph();
    }
    // Looks are found from the filled buffer, which is gone once this function returns.
    findSameLooks(buffer, width);
    // Faces go before the library that owns them; a later loadFont would start a new library.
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
    // Nearest filtering with quads on whole screen pixels, as onScreenPixel places them, shows
    // each texel as it was packed.
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One byte a texel: rows are read tightly packed, with no padding.
    g.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g.texImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, buffer.data());
    const GLenum error = g.getError();
    if (error != GL_NO_ERROR) {
        throw ZebException(messageWithNumber("Error in glTexImage2D: ", int(error)));
    }
    // The size is recorded only once the upload has succeeded.
    _textureWidth = width;
    _textureHeight = height;
}
