// ScaleEditor: the scale page's row of twelve note switches "0".."11" (C to B, laid out like
// one octave of keys, sharps raised). Switching a note changes the keyboard's scale mask, rebuilds
// its key list and resets its shown range. The editor itself draws nothing: its switches do, and
// they take the touches.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "gfx/Layout.h"
#include "ui/View.h"

class Image;
class Switch;

class ScaleEditor : public View {
public:
    static constexpr int kOnPictureId = 129;
    static constexpr int kOffPictureId = 130;

    explicit ScaleEditor(const ViewRect& frame);
    ~ScaleEditor() override;

    // The switches take the touches.
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    // The editor's own picture, scaled to its size (not called while the draw-self flag is clear).
    void draw(double frameTime) override;
    // Clears the draw-self flag and makes the twelve switches, once (a later repaint of the
    // editor's picture keeps them). Builders that give the editor a picture file call it
    // themselves: the layout pass does not repaint pictures.
    void load() override;

    // The switch of pitch class 0..11, or null (before load, or out of range).
    Switch* noteSwitch(int pitchClass) const;

    // Where the switch of a pitch class goes: one octave of keys 63 points apart on the large
    // screen, 48 on the small one, sharps raised; shifted for high-density screens.
    static Point noteSwitchOrigin(int pitchClass, DeviceClass deviceClass, float scale);

    Switch* _noteSwitches[12] = {};
    // The switches' on and off pictures (layout 129 and 130): load() makes those not set already;
    // pictures set before it stay the setter's.
    Image* _onPicture = nullptr;
    Image* _offPicture = nullptr;

private:
    std::unique_ptr<Image> _ownedOn, _ownedOff;
    std::unique_ptr<Switch> _ownedSwitches[12];
};

// The note switches' callback: sets the keyboard's mask byte for the switch's pitch class from
// its value, rebuilds the key list and resets the shown range.
void onScaleNoteSwitch(View* view, const std::string& arg);
