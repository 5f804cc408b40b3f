// What Graphics draws text with: the interface's font set (font/FontSet) implements it, so the
// drawing context stands below the fonts. Main thread only.
#pragma once

#include "gfx/Point.h"

#include <string>
#include <string_view>

class TextFace {
public:
    virtual ~TextFace() = default;
    // Picks the size in points the next text is measured and drawn at.
    virtual void selectSize(int size) = 0;
    // Queues the text's glyphs with `p` the left end of the first line's baseline (points).
    virtual void drawText(Point p, const std::string& text) = 0;
    // Pixels from one baseline to the next at the selected size.
    virtual int lineHeight() const = 0;
    // Pixels, at the selected size.
    virtual int textWidth(std::string_view text) const = 0;
    // One value per drawn unit of the UTF-8 text, at the selected size: two texts give the same
    // values exactly when they are drawn alike.
    virtual std::u32string drawnForm(std::string_view text) const = 0;
};

// The one font set, created by App::init after Graphics with screenScale (null: text is
// measured as 0 wide and not drawn).
extern TextFace* mainFontSet;
