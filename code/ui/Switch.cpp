// Picture switch.
#include "ui/Switch.h"

#include "gfx/Image.h"
#include "ui/CcOut.h"

void Switch::setValue(const float& value)
{
    storeValue(value);
    if (_callback)
        _callback(this, "");
    _currentImage = value > 0.0f ? _onImage : _offImage;
}

void Switch::onTouchBegin(int, double, Point, const TouchInfo&, unsigned)
{
    if (_pressSetsOne)
        storeValue(1.0f);
}

void Switch::onTouchEnd(int, double, Point, const TouchInfo&)
{
    if (_toggleOnRelease)
        storeValue(1.0f - value());
    if (_callback)
        _callback(this, "");
    sendCcForParam(_name, value());
}

void Switch::draw(double)
{
    _currentImage = value() > 0.0f ? _onImage : _offImage;
    if (_currentImage)
        _currentImage->draw({0.0f, 0.0f});
}
