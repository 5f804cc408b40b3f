// One size of the UI face: measuring and queuing text.
#include "font/BitmapFont.h"

#include "font/FTBitmapChar.h"
#include "font/FontAtlas.h"
#include "gfx/Graphics.h"
#include "gfx/Texture.h"

#include <cmath>

BitmapFont::BitmapFont(FontAtlas* owner, FT_Face face, int lineHeight)
    : _lineHeight(lineHeight), _owner(owner), _face(face)
{
    _glyphs.max_load_factor(1.0f);
}

BitmapFont::~BitmapFont()
{
    delete _texture;
    releaseFace();
}

void BitmapFont::releaseFace()
{
    if (_face != nullptr) {
        FT_Done_Face(_face);
        _face = nullptr;
    }
}

const FTBitmapChar* BitmapFont::glyph(unsigned char c) const
{
    auto it = _glyphs.find(c);
    return it == _glyphs.end() ? nullptr : it->second;
}

int BitmapFont::drawString(float x, float y, const std::string& text)
{
    if (_texture == nullptr) {
        _texture = new Texture(_owner->textureName());
    }
    const float scale = _owner->scale();
    float pen = x;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const FTBitmapChar* g = glyph(c);
        if (g != nullptr) {
            if (c != ' ' && mainGraphics != nullptr) {
                g->render(*mainGraphics, _texture, pen, float(int(scale * y)));
            }
            // Down to a whole point, as textWidth counts: left of the origin (a centred line
            // starts there) a cast would round toward zero, and each glyph would draw wider
            // than it measures wherever an advance is not a whole point (at scale 2).
            pen = std::floor(float(g->advance) / scale + pen);
        }
        if (c == '\n') {
            pen = x;
            y += 20.0f;
        }
    }
    return int(pen);
}

int BitmapFont::textWidth(std::string_view text) const
{
    const float scale = _owner->scale();
    float w = 0.0f;
    for (char ch : text) {
        const FTBitmapChar* g = glyph(static_cast<unsigned char>(ch));
        if (g != nullptr && ch != '\n') w = std::floor(float(g->advance) / scale + w);
    }
    return int(w);
}
