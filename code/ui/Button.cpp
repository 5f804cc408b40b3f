// Push buttons.
#include "ui/Button.h"

#include "gfx/Image.h"
#include "ui/DrawColor.h"
#include "ui/WidgetImages.h"

void SimpleButton::onTouchBegin(int, double, Point, const TouchInfo&, unsigned)
{
    // The colour in use is kept so that onTouchEnd can put it back after the green highlight.
    _savedBackgroundColor = _backgroundColor;
    _backgroundColor = {0.0f, 1.0f, 0.0f};
}

void SimpleButton::onTouchEnd(int, double, Point, const TouchInfo&)
{
    _backgroundColor = _savedBackgroundColor;
    // The colour is restored before the callback runs, so a callback that sets a new background
    // colour keeps it.
    if (_callback)
        _callback(this, "");
}

void SimpleButton::draw(double)
{
    Graphics& g = *mainGraphics;
    setDrawColor(_backgroundColor);
    // The image is stretched to the frame: a 161x40 frame over an 80x20 image scales by about 2.01
    // across and 2 down.
    if (_image)
        _image->drawScaled({0.0f, 0.0f}, _frame.w / float(_image->width()), _frame.h / float(_image->height()));
    setDrawColor(_textColor);
    g.state().a = 1.0f;
    g.setFontSize(int(_fontSize));
    g.drawTextAligned({_frame.w * 0.5f, _frame.h * 0.5f}, _text, true, true);
}

void Button::onTouchBegin(int, double, Point, const TouchInfo&, unsigned)
{
    storeValue(1.0f);
}

void Button::onTouchEnd(int, double, Point, const TouchInfo&)
{
    if (_callback)
        _callback(this, "");
    storeValue(0.0f);
}

void Button::draw(double)
{
    if (!_picturesShown)
        return;
    // Any nonzero value shows the pressed picture; a null picture draws nothing.
    if (Image* picture = value() != 0.0f ? _pressedImage : _normalImage)
        picture->draw({0.0f, 0.0f});
}

void Button::setBlackImages()
{
    _pressedImage = widgetImages.blackButtonIn;
    _normalImage = widgetImages.blackButtonOut;
    // The frame takes the pressed picture's size only when that picture exists; the normal
    // picture's size is not checked.
    if (_pressedImage) {
        _frame.w = float(_pressedImage->width());
        _frame.h = float(_pressedImage->height());
    }
}
