// One size of the UI face: measuring and queuing text, hex boxes for what the face lacks.
#include "font/BitmapFont.h"

#include "font/FTBitmapChar.h"
#include "font/FontAtlas.h"
#include "gfx/Graphics.h"
#include "gfx/Texture.h"

#include <algorithm>
#include <cmath>

namespace {
// drawnForm's values for boxed units, past every code point.
constexpr char32_t kBoxedCharacter = 0x200000;
constexpr char32_t kBoxedByte = 0x400000;
}  // namespace

BitmapFont::BitmapFont(FontAtlas* owner, FT_Face face, int lineHeight, int pixelSize)
    : _lineHeight(lineHeight), _boxPixel(std::max(1, int(std::lround(double(pixelSize) / 16.0)))), _owner(owner),
      _face(face)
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

const FTBitmapChar* BitmapFont::glyph(char32_t c) const
{
    auto it = _glyphs.find(c);
    return it == _glyphs.end() ? nullptr : it->second;
}

void BitmapFont::addGlyph(char32_t c, FTBitmapChar* glyph)
{
    if (_glyphs.emplace(c, glyph).second) _loaded.push_back(c);
}

int BitmapFont::boxDigits(const Utf8Unit& unit)
{
    if (unit.isByte) return 2;
    int digits = 4;
    while (digits < 6 && (unit.value >> (4 * digits)) != 0) ++digits;
    return digits;
}

int BitmapFont::unitAdvance(const Utf8Unit& unit, const FTBitmapChar* g) const
{
    if (g != nullptr) return g->advance;
    if (!unit.isByte && unit.value == '\n') return 0;
    _owner->reportMissing(unit);
    return boxAdvance(boxDigits(unit));
}

int BitmapFont::drawString(float x, float y, const std::string& text)
{
    if (_texture == nullptr) {
        _texture = new Texture(_owner->textureName());
    }
    const float scale = _owner->scale();
    float pen = x;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Unit unit = nextUtf8Unit(text, at);
        at += unit.length;
        if (!unit.isByte && unit.value == '\n') {
            pen = x;
            y += 20.0f;
            continue;
        }
        const FTBitmapChar* g = unit.isByte ? nullptr : glyph(unit.value);
        if (mainGraphics != nullptr) {
            if (g == nullptr) {
                drawBox(*mainGraphics, pen, float(int(scale * y)), unit);
            } else if (unit.value != ' ') {
                g->render(*mainGraphics, _texture, pen, float(int(scale * y)));
            }
        }
        // Down to a whole point, as textWidth counts: left of the origin (a centred line
        // starts there) a cast would round toward zero, and each glyph would draw wider
        // than it measures wherever an advance is not a whole point (at scale 2).
        pen = std::floor(float(unitAdvance(unit, g)) / scale + pen);
    }
    return int(pen);
}

int BitmapFont::textWidth(std::string_view text) const
{
    const float scale = _owner->scale();
    float w = 0.0f;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Unit unit = nextUtf8Unit(text, at);
        at += unit.length;
        const FTBitmapChar* g = unit.isByte ? nullptr : glyph(unit.value);
        w = std::floor(float(unitAdvance(unit, g)) / scale + w);
    }
    return int(w);
}

std::u32string BitmapFont::drawnForm(std::string_view text) const
{
    std::u32string form;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Unit unit = nextUtf8Unit(text, at);
        at += unit.length;
        if (unit.isByte) {
            form.push_back(kBoxedByte + unit.value);
        } else if (has(unit.value)) {
            const auto same = _sameLook.find(unit.value);
            form.push_back(same == _sameLook.end() ? unit.value : same->second);
        } else {
            form.push_back(unit.value == '\n' ? unit.value : kBoxedCharacter + unit.value);
        }
    }
    return form;
}

// The box: a frame one square thick around the digits, one square of room inside it and one
// on each side of it; its foot on the baseline. Every quad lies on whole pixels.
void BitmapFont::drawBox(Graphics& graphics, float pen, float yPixels, const Utf8Unit& unit) const
{
    const FTBitmapChar* solid = _owner->boxSolid();
    if (solid == nullptr) return;
    const float scale = _owner->scale();
    const int k = _boxPixel;
    const int digits = boxDigits(unit);
    const int w = k * (kBoxDigitStep * digits + 3);
    const int h = k * (kBoxDigitHeight + 4);
    const Point offset = graphics.translation();
    const float left = onScreenPixel(float(int(float(k) / scale + pen)), offset.x, scale);
    const float top = onScreenPixel((yPixels + float(_lineHeight - h)) / scale, offset.y, scale);
    auto quad = [&](int px, int py, int pw, int ph, Point uv, float du, float dv) {
        graphics.drawImage(Point{left + float(px) / scale, top + float(py) / scale}, float(pw) / scale,
                           float(ph) / scale, _texture, uv, du, dv);
    };
    // The middle texel of the solid block: no neighbour's edge is ever sampled.
    const Point solidUv{solid->u + solid->du / 3.0f, solid->v + solid->dv / 3.0f};
    const float sdu = solid->du / 3.0f, sdv = solid->dv / 3.0f;
    quad(0, 0, w, k, solidUv, sdu, sdv);
    quad(0, h - k, w, k, solidUv, sdu, sdv);
    quad(0, k, k, h - 2 * k, solidUv, sdu, sdv);
    quad(w - k, k, k, h - 2 * k, solidUv, sdu, sdv);
    for (int i = 0; i < digits; ++i) {
        const FTBitmapChar* d = _owner->boxDigit(int(unit.value >> (4 * (digits - 1 - i))) & 0xF);
        if (d != nullptr)
            quad(2 * k + kBoxDigitStep * k * i, 2 * k, kBoxDigitWidth * k, kBoxDigitHeight * k, Point{d->u, d->v}, d->du, d->dv);
    }
}
