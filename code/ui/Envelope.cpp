// Envelope: stage editing, the engine write, the zoom and the curve picture.
#include "ui/Envelope.h"

#include "dsp/Synth.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/Label.h"
#include "ui/WidgetImages.h"
#include "ui/Window.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Hit radius for a handle in the unzoomed view; the zoomed view uses kZoomedReach, since its
// handles sit on a larger frame.
constexpr float kReach = 32.0f;
constexpr float kZoomedReach = 50.0f;
// Layout ids of the three envelopes' places, in the same order as kEnvelopeNames, so index i of
// one matches index i of the other.
constexpr LayoutId kEnvelopeIds[3] = {97, 98, 99};
constexpr LayoutId kUnzoomedSizeId = 100;
constexpr LayoutId kZoomedId = 101;
// The index of a name here selects the engine group in bindEngine and the title pictures in
// drawZoomed.
constexpr const char* kEnvelopeNames[3] = {"amp:adsr", "fil:adsr", "env:adsr"};

// 0..1; NaN (a broken preset) counts as 0.
float unit(float v)
{
    // Negative values also fall here, because the negated test catches everything that is not
    // above 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// Returns -1 for any other name. bindEngine then binds nothing, and drawZoomed draws nothing.
int envelopeIndex(const std::string& name)
{
    for (int i = 0; i < 3; ++i)
        if (name == kEnvelopeNames[i])
            return i;
    return -1;
}

// Compares squared distances, which avoids a square root; a point exactly on the radius counts as
// a hit.
bool within(Point p, Point c, float radius)
{
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    return dx * dx + dy * dy <= radius * radius;
}

} // namespace

Envelope::Envelope(const ViewRect& frame) : View(frame, 1.0f) {}

void Envelope::bindEngine(Synth* synth)
{
    // Cleared first, so binding to null or to an unknown name leaves the envelope unbound with no
    // minimum decay.
    for (auto& p : _engine)
        p = nullptr;
    _minDecay = 0.0f;
    if (!synth)
        return;
    Synth::AtomicEnvelope* group = nullptr;
    switch (envelopeIndex(_name)) {
    case 0: group = &synth->ampAdsr; break;
    case 1: group = &synth->filAdsr; break;
    case 2:
        group = &synth->envAdsr;
        _minDecay = 0.19f;  // a shorter decay of the modulation envelope clicks
        break;
    default: return;
    }
    // All four pointers are set together, so testing _engine[0] in setValue is enough to tell
    // bound from unbound.
    _engine[0] = &group->attack;
    _engine[1] = &group->decay;
    _engine[2] = &group->sustain;
    _engine[3] = &group->release;
}

void Envelope::setValue(float a, float d, float s, float r)
{
    _a.store(a, std::memory_order_relaxed);
    _d.store(d, std::memory_order_relaxed);
    _s.store(s, std::memory_order_relaxed);
    _r.store(r, std::memory_order_relaxed);
    if (_engine[0]) {
        // The widget's 0 is the shortest stage the engine plays without a click.
        _engine[0]->store(unit(a + 0.01f), std::memory_order_relaxed);
        // Example: d = 0 gives unit(0.15) = 0.15; for "env:adsr" the 0.19 floor raises it to 0.19.
        // r = 0.95 gives 1.02, which unit clamps to 1.
        _engine[1]->store(std::max(unit(d + 0.15f), _minDecay), std::memory_order_relaxed);
        _engine[2]->store(unit(s), std::memory_order_relaxed);
        _engine[3]->store(unit(r + 0.07f), std::memory_order_relaxed);
    }
    // The picture is not touched here, since this may run on the audio thread; draw repaints it
    // once it sees the flag.
    requestRedraw();
}

void Envelope::shownValues(int out[4]) const
{
    // Truncated rather than rounded. Sustain 0.5 gives 63.5, which becomes 63 and is shown as 127
    // - 63 = 64, so the top of the panel reads 127.
    out[0] = int(attack() * 127.0f);
    out[1] = int(decay() * 127.0f);
    out[2] = 127 - int(sustain() * 127.0f);
    out[3] = int(release() * 127.0f);
}

// Falls back to the program-wide layout when setLayout was never called; that can still be null,
// which callers check.
const Layout* Envelope::layout() const { return _layout ? _layout : Layout::instance(); }

void Envelope::layoutHandles()
{
    const float w = _frame.w;
    const float h = _frame.h;
    const float r = _handleSize;
    const float half = r * 0.5f;
    // Each stage gets a third of the width, less half a handle. Example: w = 300 and r = 8 give
    // seg = 96; a full release puts handle 3 at 3 * 96 + 4 = 292, so its right edge meets 300.
    const float seg = w / 3.0f - half;
    const float a = attack(), d = decay(), s = sustain(), rel = release();
    _handles[0] = Point{0.0f, h - r};
    _handles[1] = Point{a * seg, 0.0f};
    // Sustain runs downward: s = 0 puts the corner at the top and s = 1 at h - r.
    _handles[2] = Point{(a + d) * seg, (h - r) * s};
    _handles[3] = Point{(rel + 2.0f) * seg + half, h - r};

    // Handle places are updated even without a picture, so hit tests stay right; only the painting
    // is skipped.
    if (!_image || !_image->beginRender(true))
        return;
    Image& im = *_image;
    // Handles are stored by their top-left corner. The curve is drawn through their centres, half
    // a handle further in.
    auto shifted = [half](Point p) { return Point{p.x + half, p.y + half}; };
    im.setStrokeColor(0.0f, 0.7f, 0.0f, 1.0f);
    im.setLineWidth(4.0f);
    im.drawLine(shifted(_handles[0]), shifted(_handles[1]));
    im.drawCurve(shifted(_handles[1]), shifted(_handles[2]));
    // End of the flat sustain segment at two thirds of the width, at the sustain height.
    const Point sustainEnd{2.0f * seg + r, (h - r) * s + half};
    im.drawLine(shifted(_handles[2]), sustainEnd);
    im.drawCurve(sustainEnd, shifted(_handles[3]));
    // Transparent stroke and zero line width, so the dots below are filled only.
    im.setStrokeColor(0.0f, 0.0f, 0.0f, 0.0f);
    im.setFillColor(0.0f, 1.0f, 0.0f, 1.0f);
    im.setLineWidth(0.0f);
    for (const Point& p : _handles)
        im.drawDot(Point{p.x + 4.0f, p.y + 4.0f}, 4.0f);
    im.endRender();
}

void Envelope::load()
{
    _handleSize = kHandleSize;
    layoutHandles();
    // Labels are made on the first load only; later loads re-lay the handles without adding
    // duplicate children.
    if (_labelsMade)
        return;
    _labelsMade = true;
    static const char* const kSuffixes[4] = {":a", ":d", ":s", ":r"};
    static const char* const kCaptions[4] = {"A", "D", "S", "R"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = _name + kSuffixes[i];
        // Four labels, 57 apart: x = 2, 59, 116, 173, each named like "amp:adsr:a" for MIDI learn.
        View* label = new CCLabel(ViewRect{2.0f + 57.0f * float(i), 75, 53, 32}, 0.0f);
        label->_name = name;
        label->_text = kCaptions[i];
        label->_color = ViewColor{1.0f, 1.0f, 1.0f};
        addChild(label);
        if (mainWindow)
            mainWindow->addMidiLearnView(label);
    }
}

void Envelope::toggleZoom()
{
    const Layout* lay = layout();
    Window* window = mainWindow;
    View* envelopes[3] = {};
    // Every envelope is first made visible and put back at its layout place; the zoom decision
    // below then hides what it needs. Unzooming therefore shows all three again.
    for (int i = 0; i < 3; ++i) {
        envelopes[i] = window ? window->findView(kEnvelopeNames[i]) : nullptr;
        // Without a window lookup, this envelope still finds itself.
        if (!envelopes[i] && _name == kEnvelopeNames[i])
            envelopes[i] = this;
        if (!envelopes[i])
            continue;
        envelopes[i]->setAlpha(1.0f);
        if (lay) {
            envelopes[i]->_frame.x = lay->rectX(kEnvelopeIds[i]);
            envelopes[i]->_frame.y = lay->rectY(kEnvelopeIds[i]);
        }
    }
    const bool zoom = !_zoomed;
    _zoomed = zoom;
    for (const char* other : {"lfo:group", "matrix"}) {
        if (View* v = window ? window->findView(other) : nullptr)
            v->setAlpha(zoom ? 0.0f : 1.0f);
    }
    if (zoom) {
        for (View* e : envelopes)
            if (e && e != this)
                e->setAlpha(0.0f);
    }
    if (lay) {
        if (zoom) {
            const LayoutRect r = lay->rect(kZoomedId);
            _frame = ViewRect{r.x, r.y, r.width, r.height};
        } else {
            _frame.w = lay->rectWidth(kUnzoomedSizeId);
            _frame.h = lay->rectHeight(kUnzoomedSizeId);
        }
    }
    // The picture is sized to the frame, so it is rebuilt after every size change before the
    // handles are repainted.
    dropImage();
    _image = new Image(int(_frame.w), int(_frame.h));
    layoutHandles();
}

void Envelope::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned tapCount)
{
    // The zoom toggles before the hit test, so the test uses the new handle places and the new
    // reach.
    if (tapCount >= 2)
        toggleZoom();
    const float reach = _zoomed ? kZoomedReach : kReach;
    // Release is tested first, so where handles overlap the later stage wins. _selected numbers 0
    // attack, 1 decay/sustain, 2 release; the start handle is never chosen.
    if (within(local, _handles[3], reach))
        _selected = 2;
    else if (within(local, _handles[2], reach))
        _selected = 1;
    else if (within(local, _handles[1], reach))
        _selected = 0;
    else
        _selected = -1;
}

void Envelope::onTouchMove(int, double, Point local, const TouchInfo&)
{
    // Each stage spans one third of the width. Example: w = 300 gives t = 100; with release
    // selected, x = 250 gives r = (250 - 200) / 100 = 0.5.
    const float t = _frame.w / 3.0f;
    float a = attack(), d = decay(), s = sustain(), r = release();
    switch (_selected) {
    case 2: r = std::clamp((local.x - 2.0f * t) / t, 0.0f, 1.0f); break;
    case 1:
        // Decay is measured from the attack handle's centre, so it follows wherever the attack has
        // been dragged.
        d = std::clamp((local.x - _handles[1].x - _handleSize * 0.5f) / t, 0.0f, 1.0f);
        s = std::clamp(local.y / _frame.h, 0.0f, 1.0f);
        break;
    case 0: a = std::clamp((local.x - _handleSize * 0.5f) / t, 0.0f, 1.0f); break;
    default: break;
    }
    // Runs with no handle selected too, which writes the unchanged stages again and requests a
    // repaint.
    setValue(a, d, s, r);
}

void Envelope::onTouchEnd(int, double, Point, const TouchInfo&) {}

void Envelope::drawZoomed()
{
    const Layout* lay = layout();
    const int index = envelopeIndex(_name);
    if (!lay || index < 0 || !mainGraphics)
        return;
    // Class 0 is the large screen; the number column's place and spacing differ between the two
    // classes.
    const bool large = lay->deviceClass() == 0;
    Graphics& g = *mainGraphics;
    if (Image* title = widgetImages.envelopeTitles[index])
        title->draw(lay->point(kZoomedId));
    // The small screen has no zoom title or parameter pictures: they stay null there.
    if (Image* zoomTitle = widgetImages.envelopeZoom[1 + index])
        zoomTitle->draw(Point{657.0f, -20.0f});
    if (Image* params = widgetImages.envelopeZoom[0])
        params->draw(Point{730.0f, 56.5f});
    DrawState& state = g.state();
    state.r = 0.0f;
    state.g = 0.8f;
    state.b = 0.0f;
    g.setFontSize(30);
    int values[4];
    shownValues(values);
    const float x = large ? 747.0f : 536.0f;
    const float y0 = large ? 96.0f : 63.0f;
    const float dy = large ? 71.0f : 55.0f;
    for (int i = 0; i < 4; ++i)
        g.drawText(Point{x, y0 + dy * float(i)}, std::to_string(values[i]));
}

void Envelope::draw(double frameTime)
{
    // The flag is read and cleared in one step, so a request from the audio thread that arrives
    // after this is kept for the next frame rather than lost.
    if (_redraw.exchange(false, std::memory_order_relaxed))
        layoutHandles();
    // The zoomed panel is drawn before View::draw in every frame.
    if (_zoomed)
        drawZoomed();
    View::draw(frameTime);
}
