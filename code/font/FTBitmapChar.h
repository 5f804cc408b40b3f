// One glyph of one size: its place in the glyph texture and its metrics.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <vector>

class Graphics;
class Texture;

class FTBitmapChar {
public:
    int x = 0, y = 0;  // place in the glyph texture (pixels)
    int m_width = 0, m_height = 0;
    float u = 0.0f, v = 0.0f, du = 0.0f, dv = 0.0f;
    float scale = 1.0f;
    int xOffset = 0;
    int yOffset = 0;
    int advance = 0;
    char32_t character = 0;
    FT_Glyph glyph = nullptr;  // until packing ends
    // Coverage of a glyph drawn by the font code itself (m_width x m_height bytes, row after
    // row) instead of a FreeType glyph: the few small pieces of hex boxes, kept after packing
    // (what the texture holds of them).
    std::vector<unsigned char> coverage;

    int area() const { return m_width * m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }

    // Renders the glyph into buffer (TW x TH alpha bytes) at x, y and sets the texture
    // rectangle; frees nothing.
    void DrawToBitmap(unsigned char* buffer, int textureWidth, int textureHeight);
    // Queues the glyph quad at pen x (points) and y (pixels).
    void render(Graphics& graphics, Texture* texture, float penX, float yPixels) const;
    void releaseGlyph();
};

// The glyph texture is sampled without filtering, so a quad must start on a whole pixel of the
// screen: `points` (local, under `translation`) moved to the nearest one at `scale` pixels a
// point.
float onScreenPixel(float points, float translation, float scale);
