// ClockTempo: the tempo that incoming MIDI clock implies (24 ticks per quarter note).
//
// Keeps the time stamps of the latest ticks in a fixed ring (newest at the front, at most 128)
// and turns their mean interval into beats per minute, through two cascaded one-pole smoothers
// (0.07 per tick) so that a jittery clock moves the tempo gently. A run of ticks is one series:
// MIDI Start, MIDI Stop, or a gap of more than half a second (a clock that stopped and came
// back) empties the ring, so stamps of an old series never pull on the new one. A stamp that is
// not finite or not later than the newest kept one is ignored.
//
// Stamps are CLOCK_MONOTONIC seconds (headless: the run's frame clock).
//
// Threads: audio thread only (the engine's MIDI polling). Never allocates, never locks.
#pragma once

#include "dsp/OnePole.h"

class ClockTempo {
public:
    static constexpr int kCapacity = 128;
    static constexpr double kMaxGapSeconds = 0.5;
    static constexpr float kSmoothing = 0.07f;

    ClockTempo();

    // One tick. Returns true and sets tempo (60..240) when at least two ticks of the current
    // series are kept; currentTempo is the tempo now shown, which the estimate is averaged with.
    bool tick(double stamp, float currentTempo, float& tempo);
    // Starts a new series (MIDI Start and Stop).
    void clear() { _count = 0; }
    int count() const { return _count; }

private:
    double _stamps[kCapacity];
    int _newest = 0; // ring index of the newest stamp
    int _count = 0;
    OnePole _first;
    OnePole _second;
};
