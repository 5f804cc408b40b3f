// MinMaxSlider: handle picking, dragging, paging and drawing of the key-range slider.
#include "ui/MinMaxSlider.h"

#include <algorithm>
#include <cmath>

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/ScaleSlider.h"
#include "ui/Window.h"

namespace {

// A clamp whose result is defined when the bounds cross (lo wins): the range's own corrections
// may meet crossing bounds after a fast drag, and setKeyRange settles the pair afterwards.
int clampKeys(int value, int lo, int hi)
{
    // With lo = 10 and hi = 7 the min gives 7 and the max then 10.
    return std::max(lo, std::min(value, hi));
}

} // namespace

MinMaxSlider::MinMaxSlider(const ViewRect& frame) : View(frame, 1.0f) {}

MinMaxSlider::~MinMaxSlider() = default;

void MinMaxSlider::load()
{
    if (!_handle) {
        // Only a picture slot still null gets an owned picture; the unique_ptr frees it with the
        // slider.
        _ownedHandle = std::make_unique<Image>(std::string("graphics/UI/KeyPositionHandle.png"));
        _handle = _ownedHandle.get();
    }
    if (!_fill) {
        _ownedFill = std::make_unique<Image>(std::string("graphics/UI/KeyPositionFill.png"));
        _fill = _ownedFill.get();
    }
}

ScaleSlider* MinMaxSlider::keyboard() const
{
    return mainWindow ? dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top")) : nullptr;
}

// Drawing uses the strip less one handle, a begin 6 points less, moves and ends 12 less: the
// handles follow the finger a little ahead of where they are drawn.
float MinMaxSlider::pitch(float inset) const
{
    if (_keyCount < 2)
        return 0.0f;
    // Width 300, handle 22, inset 6 and 72 keys give (300 − 22 − 6) / 71 ≈ 3.83 points per key.
    const float p = (_frame.w - _handleWidth - inset) / float(_keyCount - 1);
    return p > 0.0f ? p : 0.0f;
}

void MinMaxSlider::commit(int first, int end)
{
    if (ScaleSlider* kb = keyboard()) {
        // The slider's own fields are left alone here: their new values arrive only through the
        // keyboard.
        kb->setKeyRange(first, end);
        return;
    }
    // No keyboard: keep the slider's own range sound.
    end = std::clamp(end, 4, std::max(4, _keyCount - 1));
    // end is clamped first so that end − 4 is never negative; with 72 keys end stays in 4..71 and
    // first in 0..end − 4, at least four keys apart.
    _firstKey = std::clamp(first, 0, end - 4);
    _endKey = end;
}

void MinMaxSlider::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    const float p = pitch(6.0f);
    const float h = _handleWidth;
    _lastX = local.x;
    _dragRemainder = 0.0f;
    // The range at touch begin lets onTouchEnd tell a tap from a drag.
    _firstAtBegin = _firstKey;
    _endAtBegin = _endKey;
    // A handle is hit when the touch, shifted left by half a handle, lies within one handle width
    // of its key position; the first handle is tested first and wins where both overlap.
    if (std::fabs(p * float(_firstKey) - (local.x - h * 0.5f)) < h)
        _draggedHandle = 0;
    else if (std::fabs(p * float(_endKey) - (local.x - h * 0.5f)) < h)
        _draggedHandle = 1;
    else
        _draggedHandle = -1;
}

void MinMaxSlider::onTouchMove(int, double, Point local, const TouchInfo&)
{
    const float p = pitch(12.0f);
    if (p <= 0.0f)
        return;
    // The remainder carries part-keys over: with a pitch of 4, moves of 3 and 3 points give 0
    // steps, then 1 step with 2 points left.
    const float travel = local.x - _lastX + _dragRemainder;
    const int steps = int(travel / p);
    _dragRemainder = travel - float(steps) * p;
    _lastX = local.x;

    ScaleSlider* kb = keyboard();
    const float wk = kb ? kb->_frame.w : 0.0f;
    const float mk = kb ? kb->_minKeyWidth : 1.0f;
    const int k = _keyCount;
    int first = _firstKey;
    int end = _endKey;
    if (_draggedHandle == 1) {
        int e = end + steps;
        // Keeps each shown key at least the keyboard's minimum width: with wk 600 and mk 20, 31
        // keys would give 19, so e is pulled back to first + 30.
        if (kb && e > first && std::trunc(wk / float(e - first)) < mk)
            e = first + int(wk / mk);
        end = clampKeys(e, first + 4, k - 1);
    } else if (_draggedHandle == 0) {
        int f = first + steps;
        if (kb && f < end && std::trunc(wk / float(end - f)) < mk)
            f = end - int(wk / mk);
        first = clampKeys(f, 0, end - 4);
    } else if ((steps < 0 && first > 0) || (steps > 0 && end < k - 1)) {
        first += steps;
        end += steps;
        first = clampKeys(first, 0, end - 4);
        end = clampKeys(end, first + 4, k - 1);
    }
    commit(first, end);
}

void MinMaxSlider::onTouchEnd(int, double, Point local, const TouchInfo&)
{
    // Only a tap on the range as a whole pages it; a handle touch or a drag that changed the range
    // ends here.
    if (_draggedHandle != -1 || _firstKey != _firstAtBegin || _endKey != _endAtBegin)
        return;
    const float p = pitch(12.0f);
    const float h = _handleWidth;
    // left and right are both negative for a tap left of the range, both positive right of it,
    // mixed inside it, where nothing pages.
    const float left = local.x - h - p * float(_firstKey);
    const float right = local.x + h - p * float(_endKey);
    ScaleSlider* kb = keyboard();
    // With an empty scale every note is listed and there is no octave size, so the tap does
    // nothing; the same without a keyboard.
    const int j = kb ? kb->_keys.pitchClassCount() : 0;
    if (j == 0)
        return;
    int shift = 0;
    if (left < 0.0f && right < 0.0f)
        shift = -std::min(_firstKey, j);
    else if (left > 0.0f && right > 0.0f)
        shift = _endKey + j >= _keyCount ? _keyCount - 1 - _endKey : j;
    if (shift != 0)
        commit(_firstKey + shift, _endKey + shift);
}

void MinMaxSlider::draw(double)
{
    if (!mainGraphics || !_handle || !_fill)
        return;
    // Touches before the first draw use the 22-point default width.
    _handleWidth = float(_handle->width());
    const float h = _handleWidth;
    const float pd = _keyCount > 1 ? (_frame.w - h) / float(_keyCount - 1) : 0.0f;
    DrawState& state = mainGraphics->state();
    state.r = state.g = state.b = 1.0f;
    // The middle of the fill picture, stretched between the handles.
    mainGraphics->drawImage(Point{h * 0.5f + pd * float(_firstKey), 8.0f}, float(_endKey - _firstKey) * pd,
                            float(_fill->height()) * 0.5f, _fill->texture(),
                            Point{_fill->u() + 0.2f * _fill->du(), _fill->v()}, 0.3f * _fill->du(),
                            0.8f * _fill->dv());
    // The handles go on after the fill so they cover its ends.
    _handle->draw(Point{pd * float(_firstKey), 3.0f});
    _handle->draw(Point{pd * float(_endKey), 3.0f});
}
