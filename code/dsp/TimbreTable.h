// The process-wide timbre table: eight band levels of ten slots of 17 single-cycle frames.
//
// Layout [level 0..7][slot 0..9][frame 0..16][sample 0..1024], 16-bit signed:
// - sample 1024 repeats sample 0, so interpolation between 1023 and 1024 wraps;
// - frame 16 repeats frame 15 (band-limited once more above level 0), so the
//   interpolation toward the next frame stays defined;
// - slots 0-7 are the eight timbres, slot 8 the preview (else a copy of slot 7),
//   slot 9 is never written and stays silent.
// Level L serves notes from 2^(L+5) Hz (level 0 below 64 Hz, level 7 from 4096 Hz).
//
// Threads: written only by the timbre loader on the main thread; the audio thread reads
// it without a lock, so a voice may briefly hear a slot while it is being replaced.
#pragma once

#include <cstdint>

constexpr int kTimbreLevels = 8;
constexpr int kTimbreSlots = 10;
constexpr int kTimbreLoadedSlots = 8;     // slots 0-7 hold the patch's timbres
constexpr int kTimbrePreviewSlot = 8;
constexpr int kTimbreSilentSlot = 9;
constexpr int kTimbreSourceFrames = 16;   // frames in a timbre file
constexpr int kTimbreFrames = 17;         // frames per slot in the table (last repeats 15)
constexpr int kTimbreCycle = 1024;        // samples per single cycle
constexpr int kTimbreFrameSamples = 1025; // stored samples per frame (last repeats 0)

// One slot at one level: 17 x 1025 samples (17425).
constexpr int kTimbreLevelSamples = kTimbreFrames * kTimbreFrameSamples;
// One slot at all eight levels, the layout of a cache file: 139400 samples, 278800 bytes.
constexpr int kTimbreSlotSamples = kTimbreLevels * kTimbreLevelSamples;
constexpr long kTimbreCacheBytes = long(kTimbreSlotSamples) * 2;

using TimbreTable = int16_t[kTimbreLevels][kTimbreSlots][kTimbreFrames][kTimbreFrameSamples];

// Zero at start; lives for the process.
extern TimbreTable sharedTimbreTable;

// Copies one slot's eight levels (kTimbreSlotSamples samples in level, frame, sample
// order) into the table. Main thread only.
void storeTimbreSlot(int slot, const int16_t* levels);

// Fills `levels` (kTimbreSlotSamples) with one slot of the table.
void fetchTimbreSlot(int slot, int16_t* levels);

// Zeroes a slot at every level. Main thread only.
void clearTimbreSlot(int slot);

// Counts the changes to the table: each store, clear or copy adds one once its samples are
// written, so that what the voices work out from the samples is worked out again. Any thread.
std::uint32_t timbreTableGeneration();
// For tables written by other means (tests): counts one change.
void markTimbreTableChanged();

// Copies slot `from` to slot `to` at every level, frame by frame, with sample 1024 =
// sample 0. Main thread only.
void copyTimbreSlot(int from, int to);
