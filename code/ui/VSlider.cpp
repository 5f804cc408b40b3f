// VSlider and its caret (see the header).
#include "ui/VSlider.h"

#include <algorithm>

#include "gfx/Image.h"

VSlider::VSlider(const ViewRect& frame) : View(frame, 1.0f)
{
    _backgroundColor = ViewColor{7.0f / 30.0f, 7.0f / 30.0f, 7.0f / 30.0f};
    const float size = Caret::kSize;
    // The caret starts centred in the slider and is added as a child view, so the caret, not the
    // slider, takes the drag.
    _caret = new Caret(ViewRect{(frame.w - size) * 0.5f, (frame.h - size) * 0.5f, size, size});
    _caret->_backgroundColor = ViewColor{0.0f, 0.7f, 0.0f};
    _caret->_cornerRadius = size * 0.5f;
    addChild(_caret);
}

void VSlider::load()
{
    if (!_image || !_image->beginRender(true))
        return;
    // The track line runs down the middle, 3 units short of each end, 6 wide, in the slider's
    // grey.
    if (_drawTrack) {
        _image->setStrokeColor(_backgroundColor.r, _backgroundColor.g, _backgroundColor.b, 1.0f);
        _image->setLineWidth(6.0f);
        _image->drawLine(Point{_frame.w * 0.5f, 3.0f}, Point{_frame.w * 0.5f, _frame.h - 3.0f});
    }
    _image->endRender();
}

void VSlider::Caret::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    _touchStart = local;
}

void VSlider::Caret::onTouchMove(int, double, Point local, const TouchInfo&)
{
    View* slider = _parent;
    if (!slider)
        return;
    const float r = _cornerRadius;
    // The caret's top edge may move from r to H - 3r, a span of H - 4r. Example: H = 100 and r = 8
    // give a travel of 68 and a range of 8 to 76.
    const float travel = slider->_frame.h - 4.0f * r;
    if (travel <= 0.0f)
        return; // a slider too short for its caret has no travel
    const float y = std::clamp(_frame.y + (local.y - _touchStart.y), r, slider->_frame.h - 3.0f * r);
    // t runs from 0 at the top to 1 at the bottom, so the value is 1 - t. Example: y = 42 gives t
    // = 0.5 and a value of 0.5; y = 8 gives a value of 1.
    const float t = (y - r) / travel;
    _frame.y = r + travel * t;
    // The slider's setValue stores the value and calls its callback.
    slider->setValue(1.0f - t);
}

void VSlider::Caret::load()
{
    if (!_image || !_image->beginRender(true))
        return;
    const float r = _cornerRadius;
    _image->setFillColor(_backgroundColor.r, _backgroundColor.g, _backgroundColor.b, 1.0f);
    // A dot of radius r centred at (r, r) fills the caret's square, 16 by 16 for the default size.
    _image->drawDot(Point{r, r}, r);
    _image->endRender();
}
