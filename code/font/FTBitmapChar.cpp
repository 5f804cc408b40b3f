// One glyph: rasterising into the glyph texture and queuing its quad.
#include "font/FTBitmapChar.h"

#include "gfx/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void FTBitmapChar::DrawToBitmap(unsigned char* buffer, int textureWidth, int textureHeight)
{
    if (m_width == 0 || m_height == 0) {
        return;
    }
    u = float(x) / float(textureWidth);
    v = float(y) / float(textureHeight);
    du = float(m_width) / float(textureWidth);
    dv = float(m_height) / float(textureHeight);
    if (glyph == nullptr) {
        if (coverage.size() == size_t(m_width) * size_t(m_height)) {
            for (int row = 0; row < m_height; ++row)
                std::memcpy(buffer + size_t(y + row) * size_t(textureWidth) + size_t(x),
                            coverage.data() + size_t(row) * size_t(m_width), size_t(m_width));
        }
        return;
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        return;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    // The outline metrics and the rendered bitmap can differ by a pixel for some faces; copy
    // only what fits the packed rectangle so the texture is never written out of place.
    const int rows = std::min(int(bitmap.rows), m_height);
    const int cols = std::min(int(bitmap.width), m_width);
    for (int row = 0; row < rows; ++row) {
        const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
        std::memcpy(buffer + size_t(y + row) * size_t(textureWidth) + size_t(x), src, size_t(cols));
    }
}

void FTBitmapChar::render(Graphics& graphics, Texture* texture, float penX, float yPixels) const
{
    if (m_width == 0 || m_height == 0) {
        return;
    }
    // A view placed at a fraction of a pixel (a key of the keyboard) would otherwise lose a
    // column of each glyph, the stem of an E or a D.
    const Point offset = graphics.translation();
    const float left = onScreenPixel(float(int(float(xOffset) / scale + penX)), offset.x, scale);
    const float top = onScreenPixel((yPixels + float(yOffset)) / scale, offset.y, scale);
    graphics.drawImage(Point{left, top}, float(m_width) / scale, float(m_height) / scale, texture, Point{u, v}, du, dv);
}

float onScreenPixel(float points, float translation, float scale)
{
    return std::round((points + translation) * scale) / scale - translation;
}

void FTBitmapChar::releaseGlyph()
{
    if (glyph != nullptr) {
        FT_Done_Glyph(glyph);
        glyph = nullptr;
    }
}
