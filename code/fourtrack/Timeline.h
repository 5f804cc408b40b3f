// Timeline: the bar ruler of the four-track page; it holds the song position.
//
// Threads: the audio thread advances the song position while the four-track mixes; the main
// thread seeks (under the engine lock) and reads it to draw.
#pragma once

#include "ui/View.h"

#include <atomic>

class FourTrack;

class Timeline : public View {
public:
    explicit Timeline(FourTrack* owner) : View(ViewRect{}), _owner(owner) {}

    double time() const { return _time.load(std::memory_order_relaxed); }
    void setTime(double bars) { _time.store(bars, std::memory_order_relaxed); }

    // Main thread: moves the song position and every track playhead to t bars (snapped to a
    // quarter bar when the snap toggle is on) and seeks each track's clip under it.
    void seek(double t);

private:
    FourTrack* _owner;
    std::atomic<double> _time{0.0};
};
