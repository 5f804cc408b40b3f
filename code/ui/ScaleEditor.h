// ScaleEditor: the scale page's row of twelve note switches "0".."11" (C to B, laid out like
// one octave of keys, sharps raised). Switching a note changes the keyboard's scale mask, rebuilds
// its key list and resets its shown range. The editor itself draws nothing: its switches do, and
// they take the touches.
//
// Main thread only.
#pragma once

#include <string>

#include "ui/View.h"

class Switch;

class ScaleEditor : public View {
public:
    static constexpr int kOnPictureId = 129;
    static constexpr int kOffPictureId = 130;

    explicit ScaleEditor(const ViewRect& frame);

    // The switches take the touches.
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    // The editor's own picture, scaled to its size (not called while the draw-self flag is clear).
    void draw(double frameTime) override;
    // Clears the draw-self flag and makes the twelve switches, once.
    void load() override;

    // The switch of pitch class 0..11, or null (before load, or out of range).
    View* noteSwitch(int pitchClass) const;

    Switch* _noteSwitches[12] = {};
};

// The note switches' callback: sets the keyboard's mask byte for the switch's pitch class from
// its value, rebuilds the key list and resets the shown range.
void onScaleNoteSwitch(View* view, const std::string& arg);
