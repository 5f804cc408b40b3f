// Picture switch holding 0 or 1. Main thread (setValue also from incoming CC).
//
//   flags                       | begin     | end (wherever lifted)
//   toggle-on-release (default) | nothing   | flip, callback, CC
//   press-sets-one              | value 1   | callback, CC (the value stays 1)
//   both                        | value 1   | flip (back to 0), callback, CC
//   neither                     | nothing   | callback, CC (the value is kept)
//
// The picture follows the value on every draw; setValue calls back but sends no CC.
#pragma once

#include "ui/View.h"

class Image;

class Switch : public View {
public:
    using View::View;
    void setValue(const float& value) override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override {}

    // A switch a builder leaves alone toggles by touch; one that must keep its value on
    // release clears _toggleOnRelease.
    bool _pressSetsOne = false;
    bool _toggleOnRelease = true;
    Image* _onImage = nullptr; // shared, not owned; given by the builder
    Image* _offImage = nullptr;
    Image* _currentImage = nullptr;
};
