// Static text widgets: a plain label, and the red caption of a MIDI-mappable parameter that has
// no widget of its own (shown only in MIDI-learn mode). Main thread.
#pragma once

#include "ui/View.h"

// The text at (0, 0) in the text colour, moved down by half its height; centred on x = 0 while
// it is shorter than kMaxCentredLength + 1 characters (a longer text starts at x = 0).
class Label : public View {
public:
    static constexpr std::size_t kMaxCentredLength = 128;

    using View::View;
    void draw(double frameTime) override;
    void load() override {}
};

// The text in red at size 15, centred above the view. The widget that creates it registers it
// with Window::addMidiLearnView and gives it alpha 0; its name is the parameter's, so the tree
// pass also draws its CC number.
class CCLabel : public View {
public:
    using View::View;
    void draw(double frameTime) override;
    void load() override {}
};
