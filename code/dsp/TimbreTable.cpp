// The process-wide timbre table and the slot-wide copies the loader makes into it.
#include "dsp/TimbreTable.h"

#include <atomic>
#include <cassert>
#include <cstring>

// Zero-initialised in static storage, so every slot is silent until a store.
TimbreTable sharedTimbreTable = {};

namespace {
std::atomic<std::uint32_t> gGeneration{0};
}  // namespace

std::uint32_t timbreTableGeneration()
{
    // Acquire pairs with the release in markTimbreTableChanged: a reader that sees a new count
    // also sees the samples written before it.
    return gGeneration.load(std::memory_order_acquire);
}

void markTimbreTableChanged()
{
    gGeneration.fetch_add(1, std::memory_order_release);
}

void storeTimbreSlot(int slot, const int16_t* levels)
{
    assert(slot >= 0 && slot < kTimbreSlots);
    // Level L of the source starts at L x 17425 samples; e.g. level 3 starts at 52275.
    for (int level = 0; level < kTimbreLevels; ++level)
        std::memcpy(sharedTimbreTable[level][slot], levels + level * kTimbreLevelSamples,
                    sizeof(int16_t) * kTimbreLevelSamples);
    // Counted once, after all eight levels are written, not once per level.
    markTimbreTableChanged();
}

void fetchTimbreSlot(int slot, int16_t* levels)
{
    assert(slot >= 0 && slot < kTimbreSlots);
    // Only reads, so the generation is left as it is.
    for (int level = 0; level < kTimbreLevels; ++level)
        std::memcpy(levels + level * kTimbreLevelSamples, sharedTimbreTable[level][slot],
                    sizeof(int16_t) * kTimbreLevelSamples);
}

void clearTimbreSlot(int slot)
{
    assert(slot >= 0 && slot < kTimbreSlots);
    for (int level = 0; level < kTimbreLevels; ++level)
        std::memset(sharedTimbreTable[level][slot], 0, sizeof(int16_t) * kTimbreLevelSamples);
    markTimbreTableChanged();
}

void copyTimbreSlot(int from, int to)
{
    assert(from >= 0 && from < kTimbreSlots && to >= 0 && to < kTimbreSlots);
    for (int level = 0; level < kTimbreLevels; ++level) {
        // Each of the 17 frames gets 1024 samples and then has its wrap sample rebuilt from sample
        // 0; frame 16 is included.
        for (int frame = 0; frame < kTimbreFrames; ++frame) {
            int16_t* dst = sharedTimbreTable[level][to][frame];
            std::memcpy(dst, sharedTimbreTable[level][from][frame], sizeof(int16_t) * kTimbreCycle);
            dst[kTimbreCycle] = dst[0];
        }
    }
    markTimbreTableChanged();
}
