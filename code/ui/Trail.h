// Trail: the last 16 screen positions of one engine voice, drawn over the XY pad as fading
// dots and a tapered ribbon.
//
// Threads: push and clear run on the audio thread inside the engine lock (from
// XYPad::updateModulation); draw runs on the main thread and copies the points under the same
// lock first. The ring is fixed: nothing here allocates on the audio thread.
#pragma once

#include "gfx/Point.h"

class Image;
class Mutex;

class Trail {
public:
    static constexpr int kCapacity = 16;

    Trail() = default;
    ~Trail();
    Trail(const Trail&) = delete;
    Trail& operator=(const Trail&) = delete;

    // Audio thread, engine lock held. The newest point goes in front; beyond the capacity the
    // oldest is dropped.
    void push(Point p);
    void clear() { _count = 0; }

    // Engine lock held (or no other thread running): the points, newest first; returns the
    // count (0..kCapacity).
    int copyPoints(Point out[kCapacity]) const;
    int size() const { return _count; }

    // Main thread: copies the points under `engineLock`, then queues the dots (drawn by the
    // caller's additive image flush) and draws the ribbon at once, in colour (r, g, b).
    void draw(Mutex& engineLock, float r, float g, float b);
    // The drawing part of draw, on points already copied (newest first).
    void drawPoints(const Point* points, int n, float r, float g, float b);

    float lineWidth() const { return _lineWidth; }

private:
    Point _points[kCapacity];
    int _head = 0;  // index of the newest point
    int _count = 0;
    float _lineWidth = 8.0f;
    Image* _ribbon = nullptr;  // owned, made on first draw
    Image* _dot = nullptr;     // owned, made on first draw
    bool _fade = true;
};
