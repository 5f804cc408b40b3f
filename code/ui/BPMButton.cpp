// BPMButton: drag, tap tempo, MIDI clock and the button's drawing (see the header).
#include "ui/BPMButton.h"

#include "ui/WidgetHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/Graphics.h"
#include "ui/DrawColor.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"

namespace {

// Far from any frame time: the next draw starts a beat blink at once.
constexpr double kRestartBlink = 999999999.0;
// Layout: the tempo text's position and the tap area.
constexpr LayoutId kTextPoint = 22;
constexpr LayoutId kTapRect = 23;

LayoutRect tapRect()
{
    const Layout* layout = Layout::instance();
    return layout ? layout->rect(kTapRect) : LayoutRect{};
}

} // namespace

BPMButton::BPMButton(const ViewRect& frame) : View(frame) {}

BPMButton::~BPMButton()
{
    delete _tapImage;
}

float BPMButton::tapAreaWidth()
{
    return tapRect().width;
}

void BPMButton::setTempo(float bpm)
{
    if (!std::isfinite(bpm))
        return;
    _tempo.store(std::clamp(bpm, kMinTempo, kMaxTempo), std::memory_order_relaxed);
}

void BPMButton::applyTempo()
{
    _appliedTempo = tempo();
    // The count-in, the phrase recorder and the four-track take the new tempo.
    if (widgetHooks.applyTempo)
        widgetHooks.applyTempo(_appliedTempo);
}

void BPMButton::onTouchBegin(int, double time, Point local, const TouchInfo&, unsigned)
{
    _lastBeatTime.store(kRestartBlink, std::memory_order_relaxed);
    _flashCounter.store(0, std::memory_order_relaxed);
    _tapMode = false;
    if (local.x > _frame.w - tapAreaWidth()) {
        _tapMode = true;
        tapTempo(time);
        return;
    }
    setTempo(std::floor(tempo()));
    _lastTouchY = local.y;
    _dragTempo = tempo();
}

void BPMButton::onTouchMove(int, double, Point local, const TouchInfo&)
{
    if (!_tapMode) {
        // Cubic response: small moves fine-tune, a move of 4 points or more changes by 6.4.
        const float d = std::clamp(_lastTouchY - local.y, -4.0f, 4.0f);
        _dragTempo = std::clamp(_dragTempo + 0.1f * d * d * d, kMinTempo, kMaxTempo);
        setTempo(std::floor(_dragTempo));
    }
    _lastTouchY = local.y;
}

void BPMButton::onTouchEnd(int, double, Point, const TouchInfo&)
{
    _tapMode = false;
    applyTempo();
}

void BPMButton::tapTempo(double now)
{
    const double dt = now - _lastTapTime;
    _lastTapTime = now;
    if (!(dt <= 1.0)) { // a pause of more than a second starts a new series
        _tapCount = 0;
        return;
    }
    const float raw = std::clamp(float(60.0 / dt), kMinTempo, kMaxTempo);
    // The first interval sets the average; later ones weigh 1/n, at least 1/8.
    const float weight = 1.0f / float(std::clamp(_tapCount, 1, 8));
    _smoothedTapTempo += (raw - _smoothedTapTempo) * weight;
    // Three intervals measured (the fourth tap) before the tempo follows.
    if (_tapCount >= 2)
        setTempo(_smoothedTapTempo);
    ++_tapCount;
}

void BPMButton::onClockTick(double timestamp)
{
    float t = 0.0f;
    if (_clock.tick(timestamp, tempo(), t))
        setTempo(t);
}

void BPMButton::onClockStart()
{
    _clock.clear();
    _lastBeatTime.store(kRestartBlink, std::memory_order_relaxed);
    _flashCounter.store(0, std::memory_order_relaxed);
}

void BPMButton::onClockStop()
{
    _clock.clear();
}

void BPMButton::showMessage(const std::string& text)
{
    _message = text;
    _messageTimer = kMessageFrames;
}

void BPMButton::draw(double frameTime)
{
    Graphics& g = *mainGraphics;
    const float bpm = tempo();
    if (std::fabs(_lastBeatTime.load(std::memory_order_relaxed) - frameTime) > 60.0 / bpm) {
        _flashCounter.store(kFlashFrames, std::memory_order_relaxed);
        _lastBeatTime.store(frameTime, std::memory_order_relaxed);
    }

    DrawState& state = g.state();
    setDrawColor(_textColor);
    state.a = 1.0f;
    g.setFontSize(13);
    const Layout* layout = Layout::instance();
    const Point textAt = layout ? layout->point(kTextPoint) : Point{};
    const int shown = _messageTimer;
    _messageTimer = std::max(shown - 1, 0);
    if (shown < 1) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", double(bpm));
        g.drawText(textAt, text);
    } else {
        g.drawText(textAt, _message);
    }

    const int flash = _flashCounter.load(std::memory_order_relaxed);
    _flashCounter.store(std::max(flash - 1, 0), std::memory_order_relaxed);
    if ((_tapMode || flash > 0) && _tapImage) {
        state.a = 0.5f;
        const LayoutRect r = tapRect();
        _tapImage->draw(Point{r.x, r.y});
    }
}

void BPMButton::load()
{
    delete _tapImage;
    _tapImage = new Image(64, 64);
    if (!_tapImage->beginRender(true))
        return;
    const LayoutRect r = tapRect();
    _tapImage->setFillColor(1.0f, 1.0f, 1.0f, 1.0f);
    _tapImage->fillRoundedRect(Point{0.0f, 0.0f}, r.width, r.height, 4.0f);
    _tapImage->endRender();
}
