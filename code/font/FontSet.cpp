// The UI font set: four sizes of one face in one glyph texture.
#include "font/FontSet.h"

#include "font/BitmapFont.h"
#include "font/FontAtlas.h"
#include "gfx/ResourcePath.h"

namespace {
// The 95 printable ASCII characters, space first.
std::string printableAscii()
{
    std::string s;
    for (int c = 32; c <= 126; ++c) s.push_back(char(c));
    return s;
}
}  // namespace

FontSet::FontSet(float scale) : FontSet(scale, gfxBundlePath(kFacePath)) {}

FontSet::FontSet(float scale, const std::string& facePath) : _atlas(new FontAtlas(scale))
{
    try {
        for (int size : kSizes) addSize(facePath, size);
        _atlas->packGlyphs();
    } catch (...) {
        delete _atlas;
        _atlas = nullptr;
        throw;
    }
}

FontSet::~FontSet() { delete _atlas; }

void FontSet::addSize(const std::string& facePath, int size) { _atlas->loadFont(facePath, size, printableAscii()); }

void FontSet::selectSize(int size)
{
    int index = 0;
    for (int i = 0; i < kNumSizes; ++i) {
        if (kSizes[i] <= size) index = i;
    }
    _current = index;
}

void FontSet::drawText(Point p, const std::string& text)
{
    BitmapFont* font = _atlas->fonts()[size_t(_current)];
    const float scale = _atlas->scale();
    const int x = int(p.x);
    const int y = int(p.y + 1.0f - float(int(float(font->lineHeight()) / scale)));
    font->drawString(float(x), float(y), text);
}

int FontSet::lineHeight() const { return _atlas->fonts()[size_t(_current)]->lineHeight(); }

int FontSet::textWidth(std::string_view text) const { return _atlas->fonts()[size_t(_current)]->textWidth(text); }
