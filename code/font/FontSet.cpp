// The UI font set: four sizes of one face in one glyph texture.
#include "font/FontSet.h"

#include "font/BitmapFont.h"
#include "font/FontAtlas.h"
#include "gfx/ResourcePath.h"

namespace {
// What names are written in: printable ASCII (space first), Latin-1 and Latin Extended-A, and
// the typographic punctuation that names carry (dashes, quotes, bullet, ellipsis, euro, trade
// mark). Anything else is drawn as a hex box.
std::u32string nameCharacters()
{
    std::u32string s;
    for (char32_t c = 0x20; c <= 0x7E; ++c) s.push_back(c);
    for (char32_t c = 0xA0; c <= 0x17F; ++c) s.push_back(c);
    s += U"\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E\u2020\u2021\u2022\u2026\u2030\u2039\u203A\u20AC\u2122";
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

void FontSet::addSize(const std::string& facePath, int size) { _atlas->loadFont(facePath, size, nameCharacters()); }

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

std::u32string FontSet::drawnForm(std::string_view text) const
{
    return _atlas->fonts()[size_t(_current)]->drawnForm(text);
}
