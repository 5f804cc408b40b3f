// ClockTempo: tempo from MIDI clock time stamps (see the header).
#include "ui/ClockTempo.h"

#include <algorithm>
#include <cmath>

ClockTempo::ClockTempo()
{
    for (double& s : _stamps)
        s = 0.0;
    _first.coefficient = kSmoothing;
    _second.coefficient = kSmoothing;
}

bool ClockTempo::tick(double stamp, float currentTempo, float& tempo)
{
    if (!std::isfinite(stamp))
        return false;
    if (_count > 0) {
        const double newest = _stamps[_newest];
        if (stamp <= newest)
            return false; // repeated or backward stamps give no interval
        if (stamp - newest > kMaxGapSeconds)
            _count = 0;
    }
    if (_count == 0) {
        // A new series: the smoothers start where the tempo is, not at 0, so the first ticks
        // do not drag the tempo down to the bottom of the range.
        _first.value = _first.target = currentTempo;
        _second.value = _second.target = currentTempo;
    }

    _newest = (_newest + 1) % kCapacity;
    _stamps[_newest] = stamp;
    _count = std::min(_count + 1, kCapacity);
    if (_count < 2)
        return false;

    // The stamps rise strictly, so the mean distance of neighbours is the span over the gaps.
    const int oldest = (_newest - (_count - 1) + kCapacity) % kCapacity;
    const double interval = (_stamps[_newest] - _stamps[oldest]) / double(_count - 1);
    // 60 seconds / 24 ticks per quarter note.
    const float raw = std::clamp(float(2.5 / interval), 60.0f, 240.0f);
    _first.target = 0.5f * (raw + currentTempo);
    _first.step();
    _second.target = _first.value;
    _second.step();
    tempo = std::clamp(_second.value, 60.0f, 240.0f);
    return true;
}
