// LoopMarker: one of a track's two loop handles; its position (bars) bounds the loop. It is
// dragged along the bar grid (snapped to a quarter bar with snap on); on release the end never
// lies before the start and neither lies before bar 0.
//
// Threads: the main thread writes the position under the engine lock; the audio thread reads it.
#pragma once

#include "ui/View.h"

class Track;

class LoopMarker : public View {
public:
    explicit LoopMarker(float bars, Track* owner = nullptr) : View(ViewRect{}), position(bars), track(owner) {}

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;

    float position;
    Track* track;
    LoopMarker* partner = nullptr;
    bool isStart = false;
    float touchX = 0.0f, touchY = 0.0f;
};
