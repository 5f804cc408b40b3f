// LoopMarker: dragging a loop handle.
#include "fourtrack/LoopMarker.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "util/OptionalLock.h"

void LoopMarker::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    touchX = local.x;
    touchY = local.y;
}

void LoopMarker::onTouchMove(int, double, Point local, const TouchInfo&)
{
    // The negated test also catches NaN, so the drag is ignored at a zoom of zero, below zero or
    // NaN.
    if (!(pixelsPerBar > 0.0f))
        return;
    float p = position + (local.x - touchX) / pixelsPerBar;
    if (mainFourTrack && mainFourTrack->snapOn())
        p = float(int(p * 4.0f + 0.5f)) * 0.25f;
    // The frame moves by the snapped change, so the marker stays on its grid position and local.x
    // keeps being measured from the same point on the marker.
    const float moved = (p - position) * pixelsPerBar;
    {
        OptionalLock lock(mainFourTrackEngineLock());
        position = p;
    }
    // The frame follows at once (several moves may come in one frame).
    _frame.x += moved;
    _homeFrame.x += moved;
}

// If the end falls before the start, the dragged marker is moved onto its partner: dragging the
// start to 5 with the end at 3 leaves both at 3. Frames are not moved here.
void LoopMarker::onTouchEnd(int, double, Point, const TouchInfo&)
{
    OptionalLock lock(mainFourTrackEngineLock());
    if (partner) {
        LoopMarker* start = isStart ? this : partner;
        LoopMarker* end = isStart ? partner : this;
        if (end->position < start->position) {
            if (isStart)
                start->position = end->position;
            else
                end->position = start->position;
        }
    }
    if (position < 0.0f)
        position = 0.0f;
    if (partner && partner->position < 0.0f)
        partner->position = 0.0f;
}
