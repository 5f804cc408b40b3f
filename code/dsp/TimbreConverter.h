// Turns a timbre's 16 source cycles into the eight band-limited levels of one table slot.
//
// Level 0 is the source through tanh; each level 1..7 band-limits the work buffer left by
// the level before (so a stored level has passed every earlier roll-off) and stores it
// through tanh. Frame 16 repeats frame 15, band-limited once more at levels 1..7, and
// that twice-limited frame 15 is what the next level starts from.
#pragma once

#include <cstdint>

// source: the work buffer, at least 16 x 1024 floats (frame k = samples 1024k..1024k+1023),
//         changed in place;
// levels: kTimbreSlotSamples int16 in level, frame, sample order (the cache layout).
// Main thread (not reentrant with itself only through shared buffers; the transform is
// shared read-only). Allocates nothing.
void convertTimbreFrames(float* source, int16_t* levels);

// The stored value of one sample: int(tanh(x) x 32760), truncated toward zero.
int16_t timbreSampleFromFloat(float x);
