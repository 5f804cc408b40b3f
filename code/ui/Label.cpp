// Static text widgets.
#include "ui/Label.h"

#include "ui/DrawColor.h"

void Label::draw(double)
{
    Graphics& g = *mainGraphics;
    setDrawColor(_textColor);
    g.setFontSize(int(_fontSize));
    g.drawTextAligned({0.0f, 0.0f}, _text, _text.size() <= kMaxCentredLength, true);
}

void CCLabel::draw(double)
{
    Graphics& g = *mainGraphics;
    setDrawColor({1.0f, 0.0f, 0.0f});
    g.setFontSize(15);
    // Centred on the view's horizontal middle and 15 points above its top, over the area of the
    // parameter it names.
    g.drawTextAligned({_frame.w * 0.5f, -15.0f}, _text, true, true);
}
