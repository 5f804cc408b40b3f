// Trail: ring of recent voice positions and its additive drawing.
#include "ui/Trail.h"

#include "gfx/GlApi.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Texture.h"
#include "util/Mutex.h"

#include <GLES/gl.h>
#include <algorithm>
#include <cmath>
#include <mutex>

Trail::~Trail()
{
    delete _ribbon;
    delete _dot;
}

void Trail::push(Point p)
{
    // The head steps back one place, wrapping from 0 to 15, so the newest point sits at _head and
    // reading forward from it gives newest first; once the ring is full, the slot written is the
    // oldest one.
    _head = (_head + kCapacity - 1) % kCapacity;
    _points[_head] = p;
    if (_count < kCapacity)
        ++_count;
}

int Trail::copyPoints(Point out[kCapacity]) const
{
    for (int i = 0; i < _count; ++i)
        out[i] = _points[(_head + i) % kCapacity];
    return _count;
}

void Trail::draw(Mutex& engineLock, float r, float g, float b)
{
    Point points[kCapacity];
    int n = 0;
    {
        // Only the copy is made under the engine lock; the drawing works on the local copy after
        // the lock is released.
        std::lock_guard<Mutex> hold(engineLock);
        n = copyPoints(points);
    }
    drawPoints(points, n, r, g, b);
}

void Trail::drawPoints(const Point* points, int n, float r, float g, float b)
{
    // Both images are made on the first call, even when there are too few points to draw.
    if (!_dot) {
        _dot = new Image("graphics/Misc/PathPointSolid.png");
        _ribbon = new Image("graphics/Misc/Gradient.png");
    }
    if (n < 2 || !mainGraphics)
        return;
    Graphics& gfx = *mainGraphics;
    DrawState& state = gfx.state();

    // Dots, newest first, fading and shrinking with age (never below a fifth).
    for (int i = 0; i < n; ++i) {
        // Example with 16 points: the newest has f = 1 and the oldest f = 1/16 for colour, while
        // the size factor a stops at 0.2.
        const float f = 1.0f - float(i) / float(n);
        const float a = std::max(f, 0.2f);
        state.r = r * f;
        state.g = g * f;
        state.b = b * f;
        _dot->drawScaled(Point{points[i].x - 13.6f * a, points[i].y - 12.8f * a}, 0.8f * a, 0.8f * a);
    }

    // Ribbon: a strip along the points, its width and brightness fading towards the oldest.
    _lineWidth = 9.0f;
    float rect[4];
    _ribbon->textureRect(rect);
    gl().enable(GL_TEXTURE_2D);
    if (_ribbon->texture())
        _ribbon->texture()->bind();
    VertexBuffer& vb = gfx.vertexBuffer();
    vb.begin(GL_TRIANGLE_STRIP);
    // The texture is sampled down its middle column, from the rect's top edge on one side of the
    // strip to its bottom edge on the other.
    const float u = rect[0] + rect[2] * 0.5f;
    for (int j = 0; j + 2 < n; ++j) {
        const Point a = points[j];
        const Point bp = points[j + 1];
        // With fading on, brightness and half-width fall as j grows: with 16 points, j = 0 gives c
        // = 14/15.
        const float c = _fade ? 1.0f - float(j + 1) / float(n - 1) : 1.0f;
        vb.setColor(r * c, g * c, b * c, 1.0f);
        float ex = bp.x - a.x;
        float ey = bp.y - a.y;
        const float len = std::sqrt(ex * ex + ey * ey);
        // Two equal points leave the direction at zero, so both vertices fall on the point itself.
        if (len > 0.0f) {
            ex /= len;
            ey /= len;
        }
        const float w = _lineWidth * c;
        vb.texCoord(u, rect[1]);
        // The two vertices sit w either side of bp, along the perpendicular to the step from a to
        // bp.
        vb.pos(bp.x + w * ey, bp.y - w * ex);
        vb.texCoord(u, rect[1] + rect[3]);
        vb.pos(bp.x - w * ey, bp.y + w * ex);
    }
    vb.flush();
}
