// The drawing colour from a view colour; the alpha (the view's own, set by the tree pass) stays.
#pragma once

#include "gfx/Graphics.h"
#include "ui/View.h"

inline void setDrawColor(const ViewColor& c)
{
    DrawState& s = mainGraphics->state();
    s.r = c.r;
    s.g = c.g;
    s.b = c.b;
}
