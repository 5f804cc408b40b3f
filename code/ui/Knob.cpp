// Knobs: touches, value text and drawing (see the header).
#include "ui/Knob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/BPMButton.h"
#include "ui/CcOut.h"
#include "ui/LabelTables.h"
#include "ui/WidgetImages.h"
#include "ui/Window.h"

// The travel runs 0.._maxPosition and the value is derived from it, so value and dial position
// move together; setValue, the touch handlers and frameIndex each keep that link for both
// continuous and stepped knobs.
UniPolarKnob::UniPolarKnob(const ViewRect& frame) : View(frame) {}

void UniPolarKnob::setValue(const float& value)
{
    if (_steps.empty()) {
        // A value out of 0..1 is kept (the next touch clamps it), but NaN or an infinity would
        // stay in the position for good and no drag could bring the knob back: it counts as 0.
        const float v = std::isfinite(value) ? value : 0.0f;
        View::setValue(v);
        // An inverted knob keeps the value as given but mirrors the position: value 0.25 puts it
        // at 0.75 × 228 = 171.
        _position = (_inverted ? 1.0f - v : v) * _maxPosition;
        return;
    }
    // A step index; anything else (a broken preset, a stray CC) is clamped into the steps.
    const int last = int(_steps.size()) - 1;
    // A step value is truncated, not rounded: 2.7 selects step 2.
    const int index = std::isfinite(value) ? int(std::clamp(value, 0.0f, float(last))) : 0;
    View::setValue(float(index));
    _currentStep = _steps[std::size_t(index)];
    // The steps are spread evenly over the travel: with 5 steps, index 2 gives 228 × 2 / 4 = 114;
    // a single step sits at 0.
    _position = last > 0 ? _maxPosition * float(index) / float(last) : 0.0f;
}

void UniPolarKnob::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned tapCount)
{
    // Each move measures only from the last y, so the knob turns by how far the finger moved and
    // not by where it is.
    _lastTouchY = local.y;
    if (tapCount >= 2) {
        if (_resetOnDoubleTap)
            setValue(0.5f);
        if (_name == "fil:drive") // resets whatever its builder chose
            setValue(0.5f);
    }
    // The CC and value text go out on every touch begin, with or without a reset, so a touch
    // re-sends the current value.
    updateValueText();
}

void UniPolarKnob::onTouchMove(int, double, Point local, const TouchInfo&)
{
    float d = _lastTouchY - local.y; // upward is positive
    _lastTouchY = local.y;
    if (!_steps.empty())
        d *= kStepSpeed;
    // The new value comes from the clamped position, not from the old value, so it lands inside
    // 0..1 after any move.
    _position = std::clamp(_position + d, _minPosition, _maxPosition);
    float v = _position / _maxPosition;
    if (_inverted)
        v = 1.0f - v;
    if (!_steps.empty()) {
        const int last = int(_steps.size()) - 1;
        // Rounds to the nearest step: with 5 steps, v = 0.6 gives int(0.6 × 4 + 0.5) = 2.
        const int index = int(std::clamp(v, 0.0f, 1.0f) * float(last) + 0.5f);
        v = float(index);
        _currentStep = _steps[std::size_t(index)];
    }
    // storeValue sets the value without going through setValue, which would recompute the
    // position; the callback is then made here.
    storeValue(v);
    if (_callback)
        _callback(this, "");
    updateValueText();
}

void UniPolarKnob::onTouchEnd(int, double, Point, const TouchInfo&)
{
    _lastTouchY = 0.0f;
}

void UniPolarKnob::updateValueText()
{
    sendCcForParam(_name, value());
    // Every other knob stops after its CC.
    if (!_rateKnob && !_delayKnob)
        return;
    Window* window = mainWindow;
    auto* button = window ? dynamic_cast<BPMButton*>(window->findView("pad:bpm")) : nullptr;
    if (!button)
        return;

    // A preset or CC may have left the value outside 0..1: the label index must stay inside.
    const float v = std::isfinite(value()) ? std::clamp(value(), 0.0f, 1.0f) : 0.0f;
    // The cube spreads the low values over more of the travel: v = 0.5 gives 0.125, shown as 4.0
    // Hz on a rate knob.
    const float c = v * v * v;
    char text[32];
    if (_rateKnob) {
        // Each rate knob has its own tempo-sync switch; a rate knob with any other name shows no
        // text.
        const char* syncName = _name == "lfo:rate"    ? "bpm:orbit"
                               : _name == "mlfo:rate" ? "bpm:mlfo"
                               : _name == "pth:rate"  ? "bpm:path"
                                                      : nullptr;
        View* sync = syncName ? window->findView(syncName) : nullptr;
        if (!sync)
            return;
        // With sync on, v = 0.5 gives int(0.5 × 21) = 10 and label 21 − 10 = 11, "1/3 Wn": the
        // list is read backwards, so a higher rate shows a shorter note.
        if (sync->value() <= 0.0f)
            std::snprintf(text, sizeof text, "%.1f Hz", double(c * 32.0f));
        else
            std::snprintf(text, sizeof text, "%s Wn", syncLabels[kNumSyncLabels - 1 - int(v * float(kNumSyncLabels - 1))]);
    } else {
        View* sync = window->findView("bpm:delay");
        if (!sync)
            return;
        // v = 0.4 gives 0.064, "0.06 Sec"; with sync on, label int(0.4 × 6) = 2, "3 Qn".
        if (sync->value() <= 0.0f)
            std::snprintf(text, sizeof text, "%.2f Sec", double(c));
        else
            std::snprintf(text, sizeof text, "%s Qn", delayLabels[int(v * float(kNumDelayLabels - 1))]);
    }
    button->showMessage(text);
}

int UniPolarKnob::frameIndex() const
{
    int index;
    if (!_steps.empty()) {
        index = _currentStep;
    } else {
        float v = std::isfinite(value()) ? value() : 0.0f;
        if (_inverted)
            v = 1.0f - v;
        // The 0.5 rounds to the nearest frame: v = 0.5 with frames 0..115 gives int(58.0) = 58.
        index = int(std::clamp(_firstFrame + 0.5f + (_lastFrame - _firstFrame) * v, _firstFrame, _lastFrame));
    }
    // Keeps a step's frame number, or a frame range larger than the loaded pictures, inside the
    // table.
    return std::clamp(index, 0, std::max(_frameCount - 1, 0));
}

void UniPolarKnob::draw(double)
{
    // The backdrop picture is stretched to the view's frame before the dial frame is drawn over
    // it.
    if (_image)
        _image->drawScaled(Point{0.0f, 0.0f}, _frame.w / float(_image->width()), _frame.h / float(_image->height()));
    if (!_frames || _frameCount == 0)
        return;
    const Image* dial = _frames[frameIndex()];
    if (!dial)
        return;
    mainGraphics->drawImage(Point{0.0f, 0.0f}, _frame.w, _frame.h, dial->texture(), Point{dial->u(), dial->v()},
                            dial->du(), dial->dv());
}

void UniPolarKnob::load()
{
    selectImages();
    if (_image && _image->beginRender(true))
        _image->endRender();
}

void UniPolarKnob::selectImages()
{
    _frames = widgetImages.dial;
    _frameCount = WidgetImages::kDialFrames;
}

GreenBiPolarKnob::GreenBiPolarKnob(const ViewRect& frame) : BiPolarKnob(frame)
{
    // The soft dial has its own frame count, so the full travel must end on its last frame rather
    // than on 115.
    _lastFrame = float(WidgetImages::kSoftDialFrames - 1);
}

void GreenBiPolarKnob::selectImages()
{
    _frames = widgetImages.softDial;
    _frameCount = WidgetImages::kSoftDialFrames;
}
