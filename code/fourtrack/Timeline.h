// Timeline: the bar ruler of the four-track page; it holds the song position. Dragged sideways
// it scrolls the bar grid (and glides on after release), dragged up and down it zooms; a
// double tap moves the song position to the bar under the finger.
//
// Threads: the audio thread advances the song position while the four-track mixes; the main
// thread seeks (under the engine lock), draws and takes the touches.
#pragma once

#include "ui/View.h"

#include <atomic>

class FourTrack;
class Image;

// Frames until the clip pictures are repainted after a zoom; below 0 none is pending.
extern int trackRedrawCountdown;

class Timeline : public View {
public:
    static constexpr float kMinPixelsPerBar = 6.0f;
    static constexpr float kMaxPixelsPerBar = 256.0f;

    explicit Timeline(FourTrack* owner, const ViewRect& frame = ViewRect{}) : View(frame), _owner(owner) {}
    ~Timeline() override;

    double time() const { return _time.load(std::memory_order_relaxed); }
    void setTime(double bars) { _time.store(bars, std::memory_order_relaxed); }

    // Main thread: moves the song position and every track playhead to t bars (snapped to a
    // quarter bar when the snap toggle is on) and seeks each track's clip under it.
    void seek(double t);

    // The position picture and the tick picture.
    void load() override;
    // Position marker, the bar.beat text, bar numbers and ticks for the zoom, then one step of
    // the glide and of the zoom repaint countdown.
    void draw(double frameTime) override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;

    // The text of the song position as bar.beat, counted from 1 ("1.1" at 0, "2.3" at 1.5).
    static void positionText(double bars, char out[16]);
    // Bar numbers and tick pictures drawn for the visible bars (device class from Layout):
    // what draw emits, for the ruler's readers.
    static int labelMask(float pixelsPerBar) { return pixelsPerBar < 16.0f ? 3 : pixelsPerBar < 32.0f ? 1 : 0; }
    static int visibleBars();

    // One bar number of the ruler: the bar it names (counted from 1, as shown) and where its
    // text starts, in the ruler's points.
    struct RulerNumber {
        int bar = 0;
        float x = 0.0f;
    };
    static constexpr int kMaxRulerNumbers = 128; // more than visibleBars() on either screen
    static constexpr float kRulerNumberSize = 10.0f;
    // Where the numbers end on the right: the ruler's width, or the song position's readout
    // when that starts inside it (a gap of kReadoutGap points kept).
    static constexpr float kReadoutGap = 4.0f;
    float numbersRight() const;
    // The bar numbers shown at the current zoom and scroll: only those whose whole text (at
    // kRulerNumberSize, as the current font measures it) lies between 0 and numbersRight();
    // a number that would be cut is left out. Writes at most kMaxRulerNumbers; returns how many.
    // Allocates nothing (draw calls it every frame).
    int rulerNumbers(RulerNumber* out) const;

    View* positionMarker = nullptr;
    Image* tickImage = nullptr;  // owned
    float lastX = 0.0f, lastY = 0.0f;
    float prevX = 0.0f, prevY = 0.0f;
    float velocity = 0.0f;  // bars per frame
    float startPixelsPerBar = 32.0f;

private:
    FourTrack* _owner;
    std::atomic<double> _time{0.0};
};
