// Two-state picture buttons.
#include "ui/Toggle.h"

#include "gfx/Image.h"
#include "ui/CcOut.h"
#include "ui/WidgetImages.h"

void Toggle::setValue(const float& value)
{
    // Stores the value, calls back and updates the picture, but sends no CC.
    storeValue(value);
    if (_callback)
        _callback(this, "");
    showState();
}

void Toggle::showState()
{
    // Any value above 0 shows the on picture; 0 or below shows the off picture.
    _currentImage = value() > 0.0f ? _onImage : _offImage;
}

void Toggle::flip()
{
    // Swaps 0 and 1; any other stored value v becomes 1 - v.
    storeValue(1.0f - value());
    if (_callback)
        _callback(this, "");
    showState();
}

void Toggle::onTouchBegin(int, double, Point, const TouchInfo&, unsigned)
{
    if (!_toggleOnPress) {
        // Without toggle-on-press the touch only shows the pressed picture of the current state;
        // the value changes on release.
        _currentImage = value() > 0.0f ? _pressedOnImage : _pressedOffImage;
        return;
    }
    flip();
    sendCcForParam(_name, value());
}

void Toggle::onTouchEnd(int, double, Point, const TouchInfo&)
{
    if (_toggleOnPress)
        return;
    flip();
    sendCcForParam(_name, value());
}

void Toggle::draw(double)
{
    if (_currentImage)
        _currentImage->draw({0.0f, 0.0f});
}

void Toggle::takeImages(const ToggleImageSet& set)
{
    // The frame takes the pressed-on picture's size when there is one; _currentImage is not
    // touched, so the new set shows only after the next showState.
    _pressedOnImage = set.pressedOn;
    _pressedOffImage = set.pressedOff;
    _onImage = set.on;
    _offImage = set.off;
    if (_pressedOnImage) {
        _frame.w = float(_pressedOnImage->width());
        _frame.h = float(_pressedOnImage->height());
    }
}

void Toggle::setImageSet(int style)
{
    takeImages(style == 1 ? widgetImages.green : widgetImages.red);
}

void RecToggle::onTouchBegin(int, double, Point, const TouchInfo&, unsigned)
{
    // Flips at once on touch begin and sends no CC, unlike Toggle.
    flip();
}

void RecToggle::onTouchEnd(int, double, Point, const TouchInfo&) {}

void RecToggle::setImages()
{
    takeImages(widgetImages.red);
}
