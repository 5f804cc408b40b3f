// Timeline: the ruler's drawing, scrolling, zooming and seeking.
#include "fourtrack/Timeline.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/Track.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

// Draws the ruler and turns touches into scroll, zoom and seek. Touch handlers change pixelsPerBar
// and scrollOffset directly. On release they leave a glide velocity and, after a zoom, a repaint
// countdown. draw lays out the marker, readout, numbers and ticks from those values each frame,
// then steps the glide and the countdown. The countdown is shared through trackRedrawCountdown
// and, when it runs out, flags every track of the owner for redraw.
int trackRedrawCountdown = -1;

namespace {
constexpr float kMarkerLeft = 8.0f;  // the position picture's point sits 8 points in


// Sets the shared draw alpha before each tick, so later drawing inherits it; sy scales the tick
// vertically (quarter ticks use half height).
void drawTick(Image* tick, float x, float y, float sy, float a)
{
    if (!tick || !mainGraphics)
        return;
    mainGraphics->state().a = a;
    tick->drawScaled(Point{x, y}, 1.0f, sy);
}
}  // namespace

Timeline::~Timeline() { delete tickImage; }

int Timeline::visibleBars()
{
    const Layout* layout = Layout::instance();
    return layout && layout->deviceClass() == 0 ? 116 : 85;
}

// With bars 3.8, t is 4.8, the fraction 0.8 gives beat int(3.2) = 3, and 4 + 0.4 prints "4.4"; the
// clamp keeps the table index in range.
void Timeline::positionText(double bars, char out[16])
{
    const double t = bars + 1.0;
    static const double kBeatTenths[4] = {0.1, 0.2, 0.3, 0.4};
    const int beat = std::clamp(int((t - std::floor(t)) * 4.0), 0, 3);
    std::snprintf(out, 16, "%.1f", double(int(t)) + kBeatTenths[beat]);
}

// A width of 300 with the readout at 200 gives 196; a readout at or left of the gap falls back to
// the full width.
float Timeline::numbersRight() const
{
    const float readout = layoutPoint(148).x - kReadoutGap;
    return readout > 0.0f ? std::min(_frame.w, readout) : _frame.w;
}

// The font size is switched to the ruler size only while measuring and then restored, since
// textWidth depends on it. labelMask 3 keeps bars divisible by 4 (shown 1, 5, 9), 1 keeps even
// ones, 0 keeps all. With scrollOffset 2.5 and 20 points per bar: bar 2 sits at x = -10 and is
// dropped, bar 3 is odd, bar 4 lands at x = 30 and shows "5".
int Timeline::rulerNumbers(RulerNumber* out) const
{
    const float right = numbersRight();
    const int count = std::min(visibleBars(), kMaxRulerNumbers);
    const int m = labelMask(pixelsPerBar);
    Graphics* g = mainGraphics;
    const int previousSize = g ? g->fontSize() : 0;
    if (g)
        g->setFontSize(int(kRulerNumberSize));
    int n = 0;
    char text[16];
    for (int i = 0; i < count; ++i) {
        const int c = int(std::floor(scrollOffset + float(i)));
        if (c < 0 || (c & m) != 0)
            continue;
        const float x = pixelsPerBar * (float(c) - scrollOffset);
        std::snprintf(text, sizeof text, "%d", c + 1);
        const float width = g ? g->textWidth(text) : 0.0f;
        if (x < 0.0f || x + width > right)
            continue; // whole or not at all: a cut "16" would read as "1"
        out[n++] = RulerNumber{c + 1, x};
    }
    if (g)
        g->setFontSize(previousSize);
    return n;
}

// The marker and the tick picture are built only once, so repeated loads add no second marker. The
// tick is a 4 by 8 picture with lines at x 1 and 2. The marker takes no touches, so they reach the
// ruler.
void Timeline::load()
{
    if (!positionMarker) {
        positionMarker = new View(ViewRect{0.0f, 47.0f, 0.0f, 0.0f}, 0.5f);
        positionMarker->_imagePath = layoutImage(152);
        positionMarker->_onTop = true;
        if (const Layout* layout = Layout::instance()) {
            const LayoutRect r = layout->rect(151);
            positionMarker->_onTopClip = ViewRect{r.x, r.y, r.width, r.height};
        }
        positionMarker->_touchEnabled = false;
        addChild(positionMarker);
    }
    if (!tickImage && mainGraphics) {
        tickImage = new Image(4, 8);
        if (tickImage->beginRender(true)) {
            tickImage->drawVerticalLine(Point{1.0f, 0.0f}, Point{1.0f, 8.0f});
            tickImage->drawVerticalLine(Point{2.0f, 0.0f}, Point{2.0f, 8.0f});
            tickImage->endRender();
        }
    }
    View::load();
}

void Timeline::draw(double)
{
    const float h = _frame.h;
    const double now = time();
    if (positionMarker) {
        // With the song at bar 10, scrollOffset 8 and 32 points per bar, the marker's frame sits
        // at 64 - 8 = 56.
        positionMarker->_frame.x = float((now - double(scrollOffset)) * double(pixelsPerBar) - double(kMarkerLeft));
        positionMarker->setAlpha(0.5f);
    }
    Graphics* g = mainGraphics;
    if (g) {
        DrawState& state = g->state();
        state.r = 0.0f, state.g = 0.8f, state.b = 0.0f;
        g->setFontSize(30);
        char text[16];
        positionText(now, text);
        g->drawText(layoutPoint(148), text);

        g->pushClip(ClipRect{0.0f, 0.0f, _frame.w, h});
        g->setFontSize(int(kRulerNumberSize));
        const int count = visibleBars();
        // The same mask thins the ticks at small zooms: m >> 1 is 1 for mask 3 (a tick every
        // second bar) and 0 for mask 1 (every bar).
        const int m = labelMask(pixelsPerBar);
        std::array<RulerNumber, kMaxRulerNumbers> numbers;
        const int shown = rulerNumbers(numbers.data());
        state.a = 0.75f;
        for (int i = 0; i < shown; ++i) {
            std::snprintf(text, sizeof text, "%d", numbers[size_t(i)].bar);
            g->drawText(Point{numbers[size_t(i)].x, h / 2.0f + 14.0f}, text);
        }
        for (int j = 0; j < count; ++j) {
            const int d = int(std::floor(scrollOffset + float(j)));
            if (d < 0)
                continue;
            const float x0 = float(d) - scrollOffset;
            // From 32 points per bar on, each bar gets a full tick plus three half-height quarter
            // ticks.
            if (pixelsPerBar >= 32.0f) {
                drawTick(tickImage, pixelsPerBar * x0, h / 2.0f + 18.0f, 1.0f, 0.5f);
                for (float q : {0.25f, 0.5f, 0.75f})
                    drawTick(tickImage, pixelsPerBar * (x0 + q), h / 2.0f + 22.0f, 0.5f, 0.25f);
            } else if ((d & (m >> 1)) == 0) {
                drawTick(tickImage, pixelsPerBar * x0, h / 2.0f + 18.0f, 1.0f, 0.5f);
            }
        }
    }

    // The glide, springing back left of bar 0.
    if (scrollOffset < 0.0f)
        scrollOffset *= 0.91f;
    else
        scrollOffset += velocity;
    // Near zero the scroll snaps to exactly 0 and the glide stops. Left of bar 0 the velocity is
    // not applied and the offset shrinks by 0.91 per frame, so -1 settles in about 49 frames.
    if (std::fabs(scrollOffset) < 0.01f) {
        scrollOffset = 0.0f;
        velocity = 0.0f;
    } else {
        velocity *= 0.95f;
    }

    // The clip pictures repainted once the zoom has rested.
    if (trackRedrawCountdown-- == 0) {
        // The post-decrement fires this on the draw that finds 0, so the 60 set on release
        // repaints on the 61st frame.
        velocity = 0.0f;
        if (_owner) {
            for (Track* track : _owner->tracks)
                if (track)
                    track->needsRedraw = true;
        }
    }
    // An idle countdown steps from -1 to -2 and is put back to -1, so it never reaches 0 again by
    // itself.
    if (trackRedrawCountdown < -1)
        trackRedrawCountdown = -1;

    if (g)
        g->popClip();
}

// Setting both last and previous points makes the first move's delta zero. A new touch stops any
// glide and cancels a pending repaint. A double tap seeks to the bar under the finger, 2 points
// left of it.
void Timeline::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned tapCount)
{
    lastX = prevX = local.x;
    lastY = prevY = local.y;
    velocity = 0.0f;
    trackRedrawCountdown = -1;
    startPixelsPerBar = pixelsPerBar;
    if (tapCount == 2)
        seek(double((local.x - 2.0f) / pixelsPerBar + scrollOffset));
}

void Timeline::onTouchMove(int, double, Point local, const TouchInfo&)
{
    prevX = lastX;
    prevY = lastY;
    lastX = local.x;
    lastY = local.y;
    const float dx = prevX - local.x;
    const float dy = prevY - local.y;
    const float p0 = pixelsPerBar;
    // Dragging up makes dy positive and zooms out: at 32 points per bar, 8 points up gives 30.
    const float p1 = std::clamp(p0 - dy / 4.0f, kMinPixelsPerBar, kMaxPixelsPerBar);
    pixelsPerBar = p1;
    // The middle term moves the scroll by w/2 x (1/p0 - 1/p1). With width 320, p0 32 and p1 30,
    // that is -8 x 320 / (8 x 32 x 30), about -0.333 bars, clamped to one bar per move.
    float s = scrollOffset + dx / p1;
    // Zooming keeps the middle of the ruler in place (not at the limits, where it cannot zoom).
    if (p1 > kMinPixelsPerBar && p1 < kMaxPixelsPerBar)
        s += std::clamp(-dy * _frame.w / (8.0f * p0 * p1), -1.0f, 1.0f);
    scrollOffset = s;
}

void Timeline::onTouchEnd(int, double, Point local, const TouchInfo&)
{
    // Only the last move's displacement counts. Over 2 points it becomes a glide in bars per
    // frame, at most 4 either way.
    const float d = prevX - local.x;
    if (std::fabs(d) > 2.0f)
        velocity = std::clamp(d / pixelsPerBar, -4.0f, 4.0f);
    // A zoom of more than 0.2 points per bar since the touch began schedules the clip repaint.
    if (std::fabs(startPixelsPerBar - pixelsPerBar) > 0.2f)
        trackRedrawCountdown = 60;
}
