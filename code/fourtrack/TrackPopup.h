// TrackPopup: a track's floating window, opened by a touch on the track's narrow volume
// display: a large volume slider, a pan knob and two level meters over the page. The finger
// that opened it drags the slider at once; lifting it after a move closes the window again,
// and a tap leaves it open so the pan knob can be turned (a touch elsewhere then closes it).
// One per track, made by the track's load. Main thread.
#pragma once

#include "ui/View.h"

class GreenBiPolarKnob;
class Image;
class Track;
class VSlider;

class TrackPopup : public View {
public:
    // A finger that moves more than this (points) before it lifts closes the window.
    static constexpr float kMoveThreshold = 8.0f;

    // closed: the rectangle over the track's volume display.
    TrackPopup(Track* track, const ViewRect& closed);

    void close() override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    // The open window's picture and its two meters.
    void draw(double frameTime) override;
    // The window picture, the slider and the pan knob (once).
    void load() override;
    // The content alone (the track's load makes it at once, so the pan knob exists).
    void build();

    // The window meter frame for a meter value: value x 78, 0..25, truncated.
    static int meterIndex(float value);

    float leftMeter = 0.0f, rightMeter = 0.0f;
    GreenBiPolarKnob* panKnob = nullptr;
    Image* windowImage = nullptr;
    VSlider* slider = nullptr;
    bool isOpen = false;
    ViewRect closedFrame;
    float touchDY = 0.0f;
    Track* track;

    // The track's volume display (and through its callback the track's volume) takes the
    // window slider's value.
    void applyVolume();
};

// Slider callback: the track's volume display is set to the value and fires.
void onTrackVolumeSlider(View* slider, const std::string& arg);
// Knob callback: the track's pan = the knob's value.
void onTrackPanKnob(View* knob, const std::string& arg);
