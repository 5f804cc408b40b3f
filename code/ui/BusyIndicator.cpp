// BusyIndicator: the recorder's progress arc (see the header).
#include "ui/BusyIndicator.h"

#include <algorithm>
#include <cmath>

#include "gfx/Graphics.h"
#include "gfx/Layout.h"

void BusyIndicator::draw(double)
{
    const Layout* layout = Layout::instance();
    if (!layout)
        return;
    Point centre;
    if (_name == "rec:busy")
        centre = layout->point(47);
    else if (_name == "rec:play")
        centre = layout->point(46);
    else
        return;
    const int n = int(std::clamp(value() * float(kPoints), 0.0f, float(kPoints)));
    if (n == 0)
        return;

    Graphics& g = *mainGraphics;
    DrawState& state = g.state();
    state.r = state.g = state.b = state.a = 1.0f;
    const float offsetY = _parent ? _parent->_contentOffsetY : 0.0f;
    constexpr float kTwoPi = 6.28318530718f;
    g.beginPath();
    // 64 points over 64/63 of a turn: at value 1 the ends overlap and the circle is closed.
    for (int i = 0; i < n; ++i) {
        const float a = kTwoPi - float(i) * kTwoPi / 63.0f;
        g.pathPoint(centre.x + kRadius * std::cos(a), centre.y + offsetY + kRadius * std::sin(a));
    }
}
