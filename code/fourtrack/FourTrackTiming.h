// The four-track's global timing and transport values: tempo and bar length, zoom and scroll
// of the bar grid, the master fade. Song time is counted in bars, clip files in frames.
//
// Threads: the tempo values change on the main thread (FourTrack::setTempo) and are read by
// the audio thread; the master fade target is set by the transport on the main thread and
// followed by the audio thread, which alone writes the fade's current value.
#pragma once

#include <atomic>

extern float fourTrackBpm;           // beats per minute, 120 at start
extern float samplesPerBar;          // (240 / fourTrackBpm) x SR
extern double invSamplesPerBar;      // 1 / samplesPerBar, computed in float: bars per frame
extern float pixelsPerBar;           // zoom of the bar grid, 6 to 256
extern float scrollOffset;           // bar at the left edge of the tracks
extern float masterGain;             // master fade of the playback: current value (audio thread)
extern std::atomic<float> masterGainTarget;
extern float masterGainCoeff;        // 1 - exp(-100 / SR) at load; 0.01 from the first block on
extern std::atomic<int> transportBlinkCounter;  // frames of the pause button's blink

// Tempo and bar length from bpm and the current SR.
void computeBarTiming(float bpm);
