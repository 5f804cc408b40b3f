// Note-length captions of the tempo-syncable knobs. The rate knobs append " Wn" and the delay
// knob " Qn". Constant data: safe from any thread.
#pragma once

// The 22 sync steps, shortest first; the same steps, as bars, are the engine's and the XY
// pad's tempo-sync lengths.
inline constexpr int kNumSyncLabels = 22;
inline constexpr const char* syncLabels[kNumSyncLabels] = {
    "1/64", "1/48", "1/32", "1/24", "1/16", "1/12", "1/8", "1/6", "3/16", "1/4", "5/16",
    "1/3",  "3/8",  "1/2",  "3/4",  "1",    "1.5",  "2",   "3",   "4",    "6",   "8",
};

// The delay's tempo-sync multipliers (there is no 7).
inline constexpr int kNumDelayLabels = 7;
inline constexpr const char* delayLabels[kNumDelayLabels] = {"1", "2", "3", "4", "5", "6", "8"};
