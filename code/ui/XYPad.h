// XYPad ("pad:xy"): the origin the player drags, the path the voices follow, and the per-block
// modulation that turns both (plus each voice's orbit) into the voices' timbre read positions.
//
// Touches (main thread):
//   path edit off | begin: origin CCs sent, origin unchanged | move: origin += finger motion,
//                 |   clamped s/2 inside the pad, CCs sent   | end: nothing
//   path edit on  | begin, tap count 2: first point within reach deleted (unless the only one)
//                 | begin, other: first point within reach selected, else a point appended
//                 | move: selected point follows the finger; none selected: a point appended
//                 |   every 40 points of travel (30 with a stylus)
// Reach: 32 points for a finger, 16 for a stylus.
//
// Threads: updateModulation runs on the audio thread inside the engine lock; the origin, the
// path mode, the edit flag and the engine's path are relaxed atomics that the touch handlers
// (and the incoming-CC path, through setValue) write without a lock. Everything the audio
// thread reads is resolved once by bindEngine, on the main thread.
#pragma once

#include "dsp/EngineBinding.h"
#include "ui/Trail.h"
#include "ui/View.h"

#include <atomic>

class Image;
class Synth;
class Window;

class XYPad : public View, public XyPadModulator {
public:
    static constexpr int kVoices = 4;
    static constexpr int kTrailPeriod = 5;  // audio blocks per trail point

    explicit XYPad(const ViewRect& frame);
    ~XYPad() override;

    // The origin from a pair of 0..1 values (clamped s/2 inside the pad). Fires no callback.
    // Any thread (the incoming-CC path calls it from the audio thread).
    using View::setValue;
    void setValue(float vx, float vy);

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override;

    // Main thread, before the engine calls updateModulation: the engine whose voices and path
    // the pad drives, the tempo-sync switches of the orbit and the path (null = free), the
    // oscilloscope switch (null = off) and the pad's place on the screen (trail points).
    void bindEngine(Synth* synth, const std::atomic<float>* orbitSync, const std::atomic<float>* pathSync,
                    const std::atomic<float>* scopeSwitch, Point screenOrigin);
    // The same, resolving "bpm:orbit", "bpm:path" and "setup:scope" in the window and the
    // pad's place from the layout.
    void bindEngine(Synth* synth, Window& window);

    // Audio thread, engine lock held, once per block. Allocates nothing, takes no lock.
    void updateModulation() override;

    // Main thread, engine lock held (or before audio runs): the origin and the smoothed
    // origin at (x, y) pad points as given; no callback, the normalised origin stays.
    void placeOrigin(float x, float y);

    // "pth:ping": 0 loop, 1 back and forth, other values stop at the end.
    void setPathMode(int mode) { _pathMode.store(mode, std::memory_order_relaxed); }
    int pathMode() const { return _pathMode.load(std::memory_order_relaxed); }
    // "pth:edit": while set, touches edit the path.
    void setPathEdit(bool on) { _pathEdit.store(on, std::memory_order_relaxed); }
    bool pathEdit() const { return _pathEdit.load(std::memory_order_relaxed); }

    float originX() const { return _originX.load(std::memory_order_relaxed); }
    float originY() const { return _originY.load(std::memory_order_relaxed); }
    float normalisedOriginX() const { return _normX.load(std::memory_order_relaxed); }
    float normalisedOriginY() const { return _normY.load(std::memory_order_relaxed); }
    float margin() const { return _margin.load(std::memory_order_relaxed); }
    int selectedPoint() const { return _selected; }

    // The origin in pad points, jumping there without gliding (a preset's origin): the
    // smoothed origin follows at the next block. Main thread.
    void jumpOrigin(float x, float y);

    // The trail of engine voice v (0..3).
    Trail& trail(int v) { return _trails[v]; }

    // Sends the origin as the CCs of "cc:ox" and "cc:oy" (normalised x, y). Null until the CC
    // mapping installs it.
    using OriginCcSender = void (*)(float normX, float normY);
    static OriginCcSender sendPadOriginCcs;

private:
    void storeOrigin(float x, float y);
    void sendOrigin() const;
    int pointWithin(float dx, float dy, float radius) const;
    void drawPath(float w, float h);
    void drawScope(float w, float h);

    Image* _finger = nullptr;     // owned, made by the first load
    Image* _pathPoint = nullptr;  // owned, made by the first load
    std::atomic<float> _originX{0.0f};
    std::atomic<float> _originY{0.0f};
    std::atomic<float> _normY{0.0f};
    std::atomic<float> _normX{0.0f};
    std::atomic<float> _margin{16.0f};
    std::atomic<int> _pathMode{1};
    std::atomic<bool> _pathEdit{false};
    std::atomic<bool> _originJumped{false};
    Point _lastTouch;
    int _selected = -1;
    bool _labelsMade = false;

    // Audio thread only (inside the engine lock).
    float _smoothX = 0.0f;
    float _smoothY = 0.0f;
    int _trailTick = 0;
    Trail _trails[kVoices];

    // Resolved by bindEngine.
    Synth* _synth = nullptr;
    const std::atomic<float>* _orbitSync = nullptr;
    const std::atomic<float>* _pathSync = nullptr;
    const std::atomic<float>* _scopeSwitch = nullptr;
    Point _screenOrigin;
};

// Clips the segment (x0, y0)-(x1, y1) to the rectangle [left, right] x [top, bottom] in place
// (Liang-Barsky). False when nothing of it lies inside.
bool clipSegment(float& x0, float& y0, float& x1, float& y1, float left, float top, float right, float bottom);

// Raised by the XY pad when it draws; the app consumes it when it draws the voice trails.
extern bool xyPadDrawn;
