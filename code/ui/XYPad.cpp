// XYPad: origin and path editing, the per-block voice modulation, and the pad's drawing.
#include "ui/XYPad.h"

#include "dsp/AudioRender.h"
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "dsp/TempoSync.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

// Stays null until the app sets it; while null, sendOrigin does nothing.
XYPad::OriginCcSender XYPad::sendPadOriginCcs = nullptr;
// Raised by every draw call that gets past its guard on the pictures and graphics; nothing in this
// file clears it.
bool xyPadDrawn = false;

namespace {

// A MIDI-learn caption: alpha 0 until learn mode shows it, white, red text.
View* makeLearnLabel(const std::string& name, const char* caption, const ViewRect& frame)
{
    // Built with alpha 0, so the caption is invisible until the window's MIDI-learn mode shows it.
    View* label = new CCLabel(frame, 0.0f);
    label->_name = name;
    label->_text = caption;
    label->_color = ViewColor{1.0f, 1.0f, 1.0f};
    label->_textColor = ViewColor{1.0f, 0.0f, 0.0f};
    return label;
}

constexpr float kTwoPi = 6.28318530717958647692f;
// Radius, in pad units, within which a touch picks an existing path point; a stylus needs to land
// closer than a finger.
constexpr float kFingerReach = 32.0f;
constexpr float kStylusReach = 16.0f;
// While drawing, a new point is appended only once the touch is farther than this from the last
// point: at 41 units a finger adds one, at 40 it does not.
constexpr float kFingerSpacing = 40.0f;  // travel between drawn path points
constexpr float kStylusSpacing = 30.0f;
// Each block moves the smoothed origin 5% of the remaining gap: a 100-unit jump leaves 95 after
// one block and about 36 after twenty.
constexpr float kOriginSmoothing = 0.05f;  // per block, for the trails only
// Path segments are clipped to a rectangle this far inside each edge of the pad.
constexpr float kPathClipInset = 8.0f;

// Uses floor, so negative inputs land in 0..1 too: frac(-0.25) is 0.75.
float frac(float x) { return x - std::floor(x); }

// Brings a path position back into 0..1 by the path mode: 1 bounces (turning the direction),
// 0 wraps both ways, any other mode stops at the ends.
float foldPosition(float pos, int mode, float& direction)
{
    // A non-finite position restarts at 0 in every mode and leaves the direction as it was.
    if (!std::isfinite(pos))
        return 0.0f;
    // Bounce mode reflects once: 1.3 becomes 0.7 heading backwards, -0.2 becomes 0.2 heading
    // forwards; values inside 0..1 keep their direction.
    if (mode == 1) {
        if (pos > 1.0f) {
            pos = 1.0f - frac(pos);
            direction = -1.0f;
        } else if (pos < 0.0f) {
            pos = frac(-pos);
            direction = 1.0f;
        }
        return pos;
    }
    // Wrap and stop modes always run forwards.
    direction = 1.0f;
    if (mode == 0)
        return frac(pos);
    return std::clamp(pos, 0.0f, 1.0f);
}

// Cycles per second of an orbit or path rate lane value, free or tempo-synced.
float cyclesPerSecond(float rate, bool synced, float tempo)
{
    // The synced flag picks the tempo-based conversion, so the same lane value means a different
    // speed in each case.
    return synced ? lfoSyncRateHz(rate, tempo) : lfoFreeRateHz(rate);
}

bool switchedOn(const std::atomic<float>* value)
{
    // A null pointer counts as off, and any non-zero value as on.
    return value && value->load(std::memory_order_relaxed) != 0.0f;
}

float loadf(const std::atomic<float>& v) { return v.load(std::memory_order_relaxed); }

} // namespace

// Liang–Barsky clipping: the segment is taken as start + t·(end − start) for t in 0..1, and each
// edge narrows that range. For (0,50)→(100,50) with left 8 and right 92, t runs 0.08..0.92, giving
// (8,50)→(92,50). Returns false, leaving the inputs as they were, when no part is inside.
bool clipSegment(float& x0, float& y0, float& x1, float& y1, float left, float top, float right, float bottom)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f)
                return false;  // parallel to this edge and outside it
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0.0f) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // The start is saved because x0 and y0 are overwritten before the new end is computed from it.
    const float sx = x0, sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

XYPad::XYPad(const ViewRect& frame) : View(frame, 1.0f)
{
    // load later sets the real margin and recomputes the origin from this normalised position.
    setValue(0.5f, 1.0f);  // the centre of the bottom edge
}

XYPad::~XYPad()
{
    // Both pictures are created together in load and owned here.
    delete _finger;
    delete _pathPoint;
}

// The raised flag makes the next updateModulation snap the trails' smoothed origin to the new
// place instead of gliding there.
void XYPad::jumpOrigin(float x, float y)
{
    storeOrigin(x, y);
    _originJumped.store(true, std::memory_order_relaxed);
}

void XYPad::storeOrigin(float x, float y)
{
    // The origin is kept at least half a margin from each edge, and its 0..1 value is measured
    // inside that band. With w 400 and s 40, x is clamped to 20..380 and 200 gives (200−20)/360 =
    // 0.5. A pad no wider than its margin reports 0.
    const float s = margin();
    const float w = _frame.w;
    const float h = _frame.h;
    x = std::clamp(x, s * 0.5f, w - s * 0.5f);
    y = std::clamp(y, s * 0.5f, h - s * 0.5f);
    _originX.store(x, std::memory_order_relaxed);
    _originY.store(y, std::memory_order_relaxed);
    _normX.store(w > s ? (x - s * 0.5f) / (w - s) : 0.0f, std::memory_order_relaxed);
    _normY.store(h > s ? (y - s * 0.5f) / (h - s) : 0.0f, std::memory_order_relaxed);
}

// Neither clamps nor updates the normalised values, which keep their old values, and resets the
// trail smoothing to this spot at once.
void XYPad::placeOrigin(float x, float y)
{
    _originX.store(x, std::memory_order_relaxed);
    _originY.store(y, std::memory_order_relaxed);
    _smoothX = x;
    _smoothY = y;
}

// The inverse of storeOrigin's normalisation: with w 400 and s 40, vx 0.5 gives 0.5·360 + 20 =
// 200.
void XYPad::setValue(float vx, float vy)
{
    const float s = margin();
    storeOrigin(vx * (_frame.w - s) + s * 0.5f, vy * (_frame.h - s) + s * 0.5f);
}

void XYPad::sendOrigin() const
{
    if (sendPadOriginCcs)
        sendPadOriginCcs(normalisedOriginX(), normalisedOriginY());
}

// Coordinates are relative to the origin. The scan runs in path order, so of two overlapping
// points the lower index wins. Returns -1 without a synth or without a hit.
int XYPad::pointWithin(float dx, float dy, float radius) const
{
    if (!_synth)
        return -1;
    const int n = _synth->pathSize();
    for (int i = 0; i < n; ++i) {
        const float ex = dx - loadf(_synth->path[i].x);
        const float ey = dy - loadf(_synth->path[i].y);
        if (ex * ex + ey * ey <= radius * radius)
            return i;
    }
    return -1;
}

void XYPad::onTouchBegin(int, double, Point local, const TouchInfo& info, unsigned tapCount)
{
    _lastTouch = local;
    // Outside path editing a touch only reports the current origin; later moves drag it.
    if (!pathEdit()) {
        sendOrigin();  // the origin as it stands: a touch never moves it by itself
        return;
    }
    const float dx = local.x - originX();
    const float dy = local.y - originY();
    const float reach = info.stylus ? kStylusReach : kFingerReach;
    const int hit = pointWithin(dx, dy, reach);
    // Since pointWithin returns -1 without a synth, a hit here guarantees _synth is set.
    if (tapCount == 2) {
        // The first tap of a double tap on empty space has added a point there: the second
        // removes it again, but never the last point of the path.
        if (hit >= 0 && _synth->pathSize() >= 2)
            _synth->removePathPoint(hit);
        _selected = -1;
        return;
    }
    // A single tap selects the point under it for dragging, or, on empty space, appends a new
    // point there with the stylus inclination as its depth.
    _selected = hit;
    if (hit < 0 && _synth)
        _synth->appendPathPoint(dx, dy, info.inclination);
}

void XYPad::onTouchMove(int, double, Point local, const TouchInfo& info)
{
    const float s = margin();
    const float w = _frame.w;
    const float h = _frame.h;
    if (!pathEdit()) {
        // The origin follows the touch's movement since the last event, not its position, so
        // grabbing the pad never makes the origin jump to the finger.
        const float x = originX() + (local.x - _lastTouch.x);
        const float y = originY() + (local.y - _lastTouch.y);
        _lastTouch = local;
        storeOrigin(x, y);
        sendOrigin();
        return;
    }
    if (!_synth)
        return;
    const int n = _synth->pathSize();
    // The dragged point stays a quarter margin inside the pad and is stored relative to the
    // origin; only a stylus changes its depth.
    if (_selected >= 0 && _selected < n) {
        XyPathPoint& p = _synth->path[_selected];
        const float z = info.stylus ? info.inclination : loadf(p.z);
        p.set(std::clamp(local.x, s * 0.25f, w - s * 0.25f) - originX(),
              std::clamp(local.y, s * 0.25f, h - s * 0.25f) - originY(), z);
        return;
    }
    // With nothing selected the touch draws: it appends a point each time it gets farther than the
    // spacing from the last point.
    const float dx = local.x - originX();
    const float dy = local.y - originY();
    if (n > 0) {
        const float ex = dx - loadf(_synth->path[n - 1].x);
        const float ey = dy - loadf(_synth->path[n - 1].y);
        const float spacing = info.stylus ? kStylusSpacing : kFingerSpacing;
        if (ex * ex + ey * ey > spacing * spacing) {
            _synth->appendPathPoint(dx, dy, info.inclination);
            return;
        }
    }
    // A stylus hovering near an existing point, without adding one, sets that point's depth from
    // its inclination.
    if (info.stylus) {
        const int hit = pointWithin(dx, dy, kStylusReach);
        if (hit >= 0)
            _synth->path[hit].z.store(info.inclination, std::memory_order_relaxed);
    }
}

// Ending a touch keeps the selection; the next begin replaces it.
void XYPad::onTouchEnd(int, double, Point, const TouchInfo&) {}

// Any of the switch pointers may be null; switchedOn then reads it as off.
void XYPad::bindEngine(Synth* synth, const std::atomic<float>* orbitSync, const std::atomic<float>* pathSync,
                       const std::atomic<float>* scopeSwitch, Point screenOrigin)
{
    _synth = synth;
    _orbitSync = orbitSync;
    _pathSync = pathSync;
    _scopeSwitch = scopeSwitch;
    _screenOrigin = screenOrigin;
}

void XYPad::bindEngine(Synth* synth, Window& window)
{
    // The atomics found here are read directly by every updateModulation call, so no name lookup
    // happens per block.
    auto valueOf = [&window](const char* name) -> const std::atomic<float>* {
        View* v = window.findView(name);
        return v ? v->valuePointer() : nullptr;
    };
    // Trail points are stored in screen coordinates offset by this origin: layout point 32 when a
    // layout exists, else the pad's own position.
    const Point origin = Layout::instance() ? Layout::instance()->point(32) : absoluteOrigin();
    bindEngine(synth, valueOf("bpm:orbit"), valueOf("bpm:path"), valueOf("setup:scope"), origin);
}

void XYPad::updateModulation()
{
    if (!_synth)
        return;
    Synth& synth = *_synth;
    const float w = _frame.w;
    const float h = _frame.h;
    const float s = margin();
    const float m = s * 0.25f;
    const float ox0 = originX();
    const float oy0 = originY();

    // Exchange clears the jump flag in the same step as it is read, so one jump causes one snap.
    if (_originJumped.exchange(false, std::memory_order_relaxed)) {
        _smoothX = ox0;
        _smoothY = oy0;
    }
    _smoothX += (ox0 - _smoothX) * kOriginSmoothing;
    _smoothY += (oy0 - _smoothY) * kOriginSmoothing;
    // True on one call in every kTrailPeriod: the one made while the counter stands at
    // kTrailPeriod − 1, before it wraps to 0.
    const bool trailTick = _trailTick == kTrailPeriod - 1;
    _trailTick = (_trailTick + 1) % kTrailPeriod;

    const float tempo = synth.tempo();
    const bool orbitSynced = switchedOn(_orbitSync);
    const bool pathSynced = switchedOn(_pathSync);
    const int mode = pathMode();
    const int n = synth.pathSize();
    const float blockSeconds = float(NStep) * invSR;
    // With N zero the per-frame fraction is 0, so the timbre increments stay 0.
    const float perFrame = N > 0 ? 1.0f / float(N) : 0.0f;

    for (int i = 0; i < kVoices; ++i) {
        Voice& v = synth.voices[i];
        // A voice flagged as starting a new stroke loses its old trail once, here.
        if (v.trailNewStroke) {
            _trails[i].clear();
            v.trailNewStroke = false;
        }

        // Orbit offset.
        const float angle = kTwoPi * v.orbitPhase;
        // Sine for x and cosine for y trace an ellipse whose half-axes are half the pad size times
        // each lane's amount; at phase 0 the x offset is 0 and the y offset is h/2·amount.
        const float ox = w * 0.5f * std::sin(angle) * synth.lfoAmtX->laneValue(i);
        const float oy = h * 0.5f * std::cos(angle) * synth.lfoAmtY->laneValue(i);

        // Path position, then the read place q with the start offset.
        const float pathSpeed = cyclesPerSecond(synth.pthRate->laneValue(i), pathSynced, tempo);
        // Example in bounce mode: position 0.95, a 0.01 s block at 10 cycles/s reaches 1.05, which
        // folds to 0.95 with the direction turned backwards.
        v.pathPosition = foldPosition(v.pathPosition + blockSeconds * v.pathDirection * pathSpeed, mode,
                                      v.pathDirection);
        // The start offset is folded again and can itself flip the direction in bounce mode; the
        // clamp below guards the index maths.
        float q = foldPosition(synth.pthOrg->laneValue(i) + v.pathPosition, mode, v.pathDirection);
        q = std::clamp(q, 0.0f, 1.0f);

        // The path point at q (point 0 as stored when the path is empty).
        float px = loadf(synth.path[0].x);
        float py = loadf(synth.path[0].y);
        float pz = loadf(synth.path[0].z);
        if (n >= 1) {
            // Linear interpolation between neighbours. With n 5 and q 0.6, f is 2.4: 40% of the
            // way from point 2 to point 3. At q 1, k is n−1 and t is 0, so the second point
            // carries no weight.
            const float f = float(n - 1) * q;
            const int k = std::clamp(int(f), 0, n - 1);
            const float t = f - float(k);
            const XyPathPoint& a = synth.path[k];
            // The modulo keeps the neighbour index inside the array.
            const XyPathPoint& b = synth.path[(k + 1) % Synth::kPathPoints];
            px = loadf(a.x) + (loadf(b.x) - loadf(a.x)) * t;
            py = loadf(a.y) + (loadf(b.y) - loadf(a.y)) * t;
            pz = loadf(a.z) + (loadf(b.z) - loadf(a.z)) * t;
        }
        v.pathZ.target = std::clamp(pz, 0.0f, 1.0f);

        // Pad position is path point plus orbit plus the real origin, clamped a quarter margin
        // inside the pad; trails use the smoothed origin instead.
        const float x = px + ox + ox0;
        const float y = py + oy + oy0;
        v.padPositionX = std::clamp(x, m, w - m);
        v.padPositionY = std::clamp(y, m, h - m);
        if (trailTick) {
            _trails[i].push(Point{std::clamp(px + ox + _smoothX, m, w - m) + _screenOrigin.x,
                                  std::clamp(py + oy + _smoothY, m, h - m) + _screenOrigin.y});
        }

        // Timbre read targets from the unclamped position.
        const float ny = std::clamp((y - s * 0.5f) / (h - s), 0.0f, 1.0f);
        const float nx = std::clamp((x - s * 0.5f) / (w - s), 0.0f, 1.0f);
        v.padY = ny;
        v.padX = nx;
        v.targetSlotPosition = ny * 8192.0f;
        v.targetFramePosition = nx * 16384.0f;
        // A fresh note jumps straight to its targets; otherwise the gap is spread over N frames,
        // e.g. a gap of 100 with N 64 moves 1.5625 per frame.
        if (v.freshNote) {
            v.freshNote = false;
            v.slotPosition = v.targetSlotPosition;
            v.framePosition = v.targetFramePosition;
            v.slotIncrement = 0.0f;
            v.frameIncrement = 0.0f;
        } else {
            v.slotIncrement = (v.targetSlotPosition - v.slotPosition) * perFrame;
            v.frameIncrement = (v.targetFramePosition - v.framePosition) * perFrame;
        }

        // Orbit phase, wrapped both ways (a negative modulated rate turns it backwards).
        const float orbitSpeed = cyclesPerSecond(synth.lfoRate->laneValue(i), orbitSynced, tempo);
        // A non-finite phase restarts at 0 rather than spreading through later blocks.
        const float phase = v.orbitPhase + blockSeconds * orbitSpeed;
        v.orbitPhase = std::isfinite(phase) ? frac(phase) : 0.0f;
    }
}

void XYPad::load()
{
    // The pictures are created on the first load only; later loads reuse them.
    if (!_finger) {
        _finger = new Image("graphics/UI/FingerPosition.png");
        _pathPoint = new Image("graphics/UI/PathPoint.png");
    }
    // The margin comes from the path-point picture; the origin keeps its place in 0..1.
    const float vx = normalisedOriginX();
    const float vy = normalisedOriginY();
    _margin.store(float(_pathPoint->width()), std::memory_order_relaxed);
    setValue(vx, vy);
    // The canvas is opened and closed without painting, and only when beginRender succeeds.
    if (_image && _image->beginRender(true))
        _image->endRender();

    // The two captions are made once, added as children of the pad, and registered so they show
    // only in MIDI-learn mode.
    if (!_labelsMade) {
        _labelsMade = true;
        struct LabelSpec {
            const char* name;
            const char* caption;
            ViewRect frame;
        };
        for (const LabelSpec& spec : {LabelSpec{"cc:ox", "Origin X", {46, 46, 64, 32}},
                                      LabelSpec{"cc:oy", "Origin Y", {122, 46, 64, 32}}}) {
            View* label = makeLearnLabel(spec.name, spec.caption, spec.frame);
            label->_fontSize = 20.0f;
            addChild(label);
            if (mainWindow)
                mainWindow->addMidiLearnView(label);
        }
    }
}

void XYPad::drawPath(float w, float h)
{
    Graphics& g = *mainGraphics;
    DrawState& state = g.state();
    const float ox = originX();
    const float oy = originY();
    const int n = _synth ? _synth->pathSize() : 0;
    const float pw = float(_pathPoint->width());
    const float ph = float(_pathPoint->height());
    auto pointAt = [this](int i) {
        return std::array<float, 3>{loadf(_synth->path[i].x), loadf(_synth->path[i].y), loadf(_synth->path[i].z)};
    };

    // With fewer than two points only point 0 is drawn, and only when it lies inside the pad.
    if (n < 2) {
        state.r = 0.0f;
        state.g = 1.0f;
        state.b = 0.0f;
        state.a = 1.0f;
        const float x = ox + (_synth ? loadf(_synth->path[0].x) : 0.0f);
        const float y = oy + (_synth ? loadf(_synth->path[0].y) : 0.0f);
        if (x >= 0.0f && x <= w && y >= 0.0f && y <= h)
            _pathPoint->draw(Point{x - pw * 0.5f, y - ph * 0.5f});
        return;
    }

    // Every clipped segment end, in order: the point pictures go on them after the lines.
    std::array<Point, 2 * Synth::kMaxPathPoints> ends;
    int count = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const auto a = pointAt(i);
        const auto b = pointAt(i + 1);
        float x0 = ox + a[0], y0 = oy + a[1], x1 = ox + b[0], y1 = oy + b[1];
        // A segment wholly outside the inset rectangle draws nothing and records no ends.
        if (!clipSegment(x0, y0, x1, y1, kPathClipInset, kPathClipInset, w - kPathClipInset, h - kPathClipInset))
            continue;
        state.r = 0.0f;
        state.g = 0.9f;
        state.b = 0.0f;
        state.a = 1.0f;
        state.lineWidth = 2.0f;
        g.line(x0, y0, x1, y1);
        state.g = 0.6f;
        state.a = 0.8f;
        // Tapered widths come from each end's depth: a depth of 0.5 gives a 6-unit width.
        g.taperedLine(x0, y0, x1, y1, 12.0f * a[2], 12.0f * b[2]);
        ends[count++] = Point{x0, y0};
        ends[count++] = Point{x1, y1};
    }
    // The lines go under the point pictures, which the image list would otherwise draw first.
    g.flush();
    state.r = 0.0f;
    state.g = 1.0f;
    state.b = 0.0f;
    state.a = 1.0f;
    // An end less than one unit from the previous one is skipped, so the shared corner of adjacent
    // segments gets a single picture.
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            const float dx = ends[i].x - ends[i - 1].x;
            const float dy = ends[i].y - ends[i - 1].y;
            if (dx * dx + dy * dy < 1.0f)
                continue;
        }
        _pathPoint->draw(Point{ends[i].x - pw * 0.5f, ends[i].y - ph * 0.5f});
    }
}

void XYPad::drawScope(float w, float h)
{
    Graphics& g = *mainGraphics;
    const Layout* layout = Layout::instance();
    const Point a = layout ? layout->point(30) : Point{};
    const Point b = layout ? layout->point(31) : Point{};
    g.beginPath();
    // Gain rises from 0.74 at both ends to 0.785 in the middle, and each scaled sample is clamped
    // to ±0.5 of the pad height before being plotted.
    for (int i = 0; i < kScopeSamples; ++i) {
        const float t = float(i) / float(kScopeSamples - 1);
        const float edge = std::min(t, 1.0f - t);
        const float sample = scopeSamples[i].load(std::memory_order_relaxed);
        const float y = std::clamp(-(0.74f + 0.09f * edge) * sample, -0.5f, 0.5f);
        g.pathPoint(a.x + t * (b.x + w), a.y + 0.99f * h * y);
    }
}

void XYPad::draw(double frameTime)
{
    if (!_finger || !_pathPoint || !mainGraphics)
        return;
    // The base view draws first, so the path, the finger picture and the scope go over it.
    View::draw(frameTime);
    Graphics& g = *mainGraphics;
    DrawState& state = g.state();
    const float w = _frame.w;
    const float h = _frame.h;
    state.lineWidth = 2.0f;
    drawPath(w, h);

    state.r = 0.0f;
    state.g = 0.9f;
    state.b = 0.0f;
    state.a = 0.75f;
    // The finger picture is centred on the real origin, not on the smoothed one.
    _finger->draw(Point{originX() - float(_finger->width()) * 0.5f, originY() - float(_finger->height()) * 0.5f});

    xyPadDrawn = true;
    state.a = 0.25f;
    // The scope is only drawn while its switch is on and no modal popup is shown.
    if (switchedOn(_scopeSwitch) && !(mainWindow && mainWindow->modalPopup()))
        drawScope(w, h);
}
