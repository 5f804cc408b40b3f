// Clip: its block, its waveform, and dragging along the bar grid.
#include "fourtrack/Clip.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/SamplerNode.h"
#include "fourtrack/Track.h"
#include "gfx/GlApi.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/VertexBuffer.h"
#include "util/OptionalLock.h"

#include <algorithm>

namespace {
constexpr int kMaxWaveColumns = 2048;
float waveColumns[kMaxWaveColumns];

}  // namespace

void Clip::draw(double frameTime)
{
    if (player()) {
        View::draw(frameTime);
        return;
    }
    // One small white picture for every take, tinted and stretched to the take's size.
    static Image* block = nullptr;
    if (!block) {
        block = new Image(4, 4);
        block->setClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        if (block->beginRender(true))
            block->endRender();
    }
    if (!mainGraphics)
        return;
    DrawState& state = mainGraphics->state();
    state.r = _color.r, state.g = _color.g, state.b = _color.b;
    block->drawScaled(Point{0.0f, 0.0f}, _frame.w / 4.0f, _frame.h / 4.0f);
}

void Clip::load()
{
    if (!player())
        return;  // the growing take draws itself
    if (!_image || !_image->beginRender(true))
        return;
    _image->setFillColor(_color.r, _color.g, _color.b, 1.0f);
    _image->fillRoundedRect(Point{0.0f, 0.0f}, _frame.w, _frame.h, _cornerRadius);
    _image->endRender();

    SamplerNode* node = player();
    if (!node)
        return;
    // A tempo change resizes the clip at its next repaint.
    if (samplesPerBar > 0.0f) {
        OptionalLock lock(mainFourTrackEngineLock());
        setLength(float(node->length()) / samplesPerBar);
    }
    const float w = _frame.w;
    const float h = _frame.h;
    const int n = std::min(int(w), kMaxWaveColumns);
    if (n < 2 || !mainGraphics)
        return;  // one column has no span to spread over
    for (int i = 0; i < n; ++i)
        waveColumns[i] = std::clamp(node->peakAt(i, n), -1.0f, 1.0f);
    if (!_image->beginRender(false))
        return;
    const float span = std::min(w, float(kMaxWaveColumns));
    gl().disable(GL_TEXTURE_2D);
    VertexBuffer& vb = mainGraphics->vertexBuffer();
    vb.begin(GL_TRIANGLE_STRIP);
    vb.setColor(0.0f, 0.0f, 0.0f, 0.5f);
    for (int i = 0; i < n; ++i) {
        const float x = float(i) * span / float(n - 1);
        const float a = waveColumns[i] * h * 1.5f;
        vb.pos(x, h / 2.0f - a);
        vb.pos(x, h / 2.0f + a);
    }
    vb.flush();
    _image->endRender();
}

void Clip::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned tapCount)
{
    if (!player())
        return;
    if (tapCount != 2) {
        touchX = local.x;
        touchY = local.y;
        savedAlpha = alpha();
        setAlpha(0.5f);
        _contentOffsetX = 0.0f;
        return;
    }
    const Point origin = absoluteOrigin();
    openClipMenu(this, Point{local.x + origin.x, local.y + origin.y});
}

void Clip::onTouchMove(int, double, Point local, const TouchInfo&)
{
    if (!player() || !(pixelsPerBar > 0.0f))
        return;
    float s = start() + (local.x - touchX) / pixelsPerBar;
    if (mainFourTrack && mainFourTrack->snapOn())
        s = float(int(s * 4.0f + 0.5f)) * 0.25f;
    {
        OptionalLock lock(mainFourTrackEngineLock());
        setStart(s);
    }
    // The frame follows at once, so that the next move of this frame is measured from where
    // the clip is now (the track's draw places it the same way).
    _frame.x = (s - scrollOffset) * pixelsPerBar;
}

void Clip::onTouchEnd(int, double, Point, const TouchInfo&)
{
    if (!player())
        return;
    setAlpha(savedAlpha);
    if (start() < 0.0f) {
        OptionalLock lock(mainFourTrackEngineLock());
        setStart(0.0f);
    }
    resolveOverlaps();
}
