// Static text widgets.
#include "ui/Label.h"

#include "gfx/Graphics.h"

void Label::draw(double)
{
    Graphics& g = *mainGraphics;
    DrawState& s = g.state();
    s.r = _textColor.r;
    s.g = _textColor.g;
    s.b = _textColor.b;
    g.setFontSize(int(_fontSize));
    g.drawTextAligned({0.0f, 0.0f}, _text, _text.size() <= kMaxCentredLength, true);
}

void CCLabel::draw(double)
{
    Graphics& g = *mainGraphics;
    DrawState& s = g.state();
    s.r = 1.0f;
    s.g = 0.0f;
    s.b = 0.0f;
    g.setFontSize(15);
    g.drawTextAligned({_frame.w * 0.5f, -15.0f}, _text, true, true);
}
