// Two-state picture buttons holding 0 (off) or 1 (on); a flip is value = 1 - value, so a value
// of 0.5 from a preset flips to 0.5 and shows on. Main thread (setValue also from incoming CC).
//
//   Toggle          | begin                    | end (wherever lifted)
//   flag cleared    | pressed look of the state| flip, callback, picture, CC
//   toggle-on-press | flip, callback, picture, CC | nothing
//   RecToggle       | flip, callback, picture  | nothing (never sends CC)
//
// setValue stores, calls back and picks the on or off picture; it sends no CC. Until the first
// setValue or touch no picture is shown.
#pragma once

#include "ui/View.h"

class Image;
struct ToggleImageSet;

class Toggle : public View {
public:
    using View::View;
    void setValue(const float& value) override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    // The current picture at its own size.
    void draw(double frameTime) override;
    void load() override {}

    // Style 1: the green record set; any other: the red set. The toggle takes the pressed-on
    // picture's size; the current picture is left as it is.
    void setImageSet(int style);

    Image* _pressedOnImage = nullptr; // shared, not owned
    Image* _pressedOffImage = nullptr;
    Image* _onImage = nullptr;
    Image* _offImage = nullptr;
    Image* _currentImage = nullptr;
    bool _toggleOnPress = false;

protected:
    // value = 1 - value, the callback, the on or off picture.
    void flip();
    void showState();
    void takeImages(const ToggleImageSet& set);
};

class RecToggle : public Toggle {
public:
    using Toggle::Toggle;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;

    // The red set, as Toggle::setImageSet with a style other than 1.
    void setImages();
};
