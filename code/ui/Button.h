// Push buttons: a rectangle with centred text that turns green while held (SimpleButton), and a
// picture button that shows its pressed picture while held (Button). Both call back when the
// touch ends, wherever the finger is lifted. Main thread.
//
//   SimpleButton | begin: background green   | end: background restored, callback
//   Button       | begin: value 1 (pressed)  | end: callback (value still 1), value 0
#pragma once

#include "ui/View.h"

class Image;

class SimpleButton : public View {
public:
    using View::View;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    // The canvas (a rounded rectangle in the background colour) tinted with the background
    // colour, then the text centred in the text colour.
    void draw(double frameTime) override;

    ViewColor _savedBackgroundColor;
};

class Button : public View {
public:
    using View::View;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override {}

    // The shared black pair; the button takes the pressed picture's size.
    void setBlackImages();

    Image* _pressedImage = nullptr; // shared, not owned
    Image* _normalImage = nullptr;  // shared, not owned
    bool _picturesShown = true;
};
