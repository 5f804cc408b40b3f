// The four matrix rows resolved from the cell names: what the mod-matrix widget writes when a
// cell changes and the engine reads through its binding (ModMatrixRows).
//
// Threads: setCell / setAmounts on the main thread (names resolved there, never on the audio
// thread); readRows on the audio thread, once per block, without a lock (each field is atomic).
#pragma once

#include "dsp/EngineBinding.h"
#include "dsp/ModMatrixRouting.h"

#include <atomic>
#include <string_view>

class ModMatrixCells final : public ModMatrixRows {
public:
    // column is kModColumnSource, kModColumnControl or kModColumnDestination; a name not in the
    // column's table counts as "off". Returns the resolved position (-1 = off for destinations);
    // other columns or rows out of range are ignored and give -1.
    int setCell(int row, int column, std::string_view name);
    // The row's two amount controls, each 0..1.
    void setAmounts(int row, float amount1, float amount2);

    void readRows(ModMatrixRow out[kNumModRows]) const override;

private:
    struct AtomicRow {
        std::atomic<int> source{kModSourceOff};
        std::atomic<int> control{kModControlOff};
        std::atomic<int> destination{-1};
        std::atomic<float> amount1{0.5f};
        std::atomic<float> amount2{0.5f};
    };
    AtomicRow _rows[kNumModRows];
};
