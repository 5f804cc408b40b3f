// Engine side of the four-row modulation matrix: resolved rows, per-voice inputs and routing
// into per-lane offsets of the destination parameters.
//
// Threads: the matrix widget calls ModMatrixCells::setCell / setAmounts on the main thread
// when a cell changes; the names are resolved to table positions there and stored as atomics.
// The audio thread reads the rows once per block (readRows) and routes them (routeModMatrix)
// without touching a string.
#pragma once

#include "dsp/EngineBinding.h"
#include "dsp/ModNames.h"

#include <atomic>
#include <string_view>

constexpr int kNumModVoices = 4;

// Matrix cell columns: source, amount 1, control, amount 2, destination.
enum ModMatrixColumn { kModColumnSource = 0, kModColumnAmount1 = 1, kModColumnControl = 2,
                       kModColumnAmount2 = 3, kModColumnDestination = 4 };

// The four rows, resolved: the matrix widget writes them when a cell changes; the engine reads
// them through the binding (ModMatrixRows). ModMatrixRow: destination -1 = "off", source and
// control 0 = "off"; amounts 0..1 with 0.5 = no modulation.
class ModMatrixCells final : public ModMatrixRows {
public:
    // Main thread. column is kModColumnSource, kModColumnControl or kModColumnDestination;
    // a name not in the column's table counts as "off". Returns the resolved position (-1 = off
    // for destinations). Other columns or rows out of range are ignored (returns -1).
    int setCell(int row, int column, std::string_view name);
    // Main thread. The row's two amount controls, each 0..1.
    void setAmounts(int row, float amount1, float amount2);

    // Audio thread, once per block. Never blocks. An index out of range reads as an "off" row.
    ModMatrixRow row(int index) const override;

private:
    struct AtomicRow {
        std::atomic<int> source{kModSourceOff};
        std::atomic<int> control{kModControlOff};
        std::atomic<int> destination{-1};
        std::atomic<float> amount1{0.5f};
        std::atomic<float> amount2{0.5f};
    };
    AtomicRow _rows[kModMatrixRows];
};

// The inputs of one voice for one block, indexed by the source and control tables ([0] = "off" = 0).
struct ModVoiceInputs {
    float source[kNumModSources] = {};
    float control[kNumModControls] = {};
};

// Result of routing: an offset per destination slot and lane, and which slots were touched.
struct ModOffsets {
    float offset[kNumModDestinations][kNumModVoices] = {};
    bool modulated[kNumModDestinations] = {};
    void clear() { *this = ModOffsets{}; }
};

// Routes the rows for all voices and then the fixed pitch-bend route: each voice's bend (-1..1)
// goes to "pitch-x-semitone" whatever the rows say. Adds into offsets (clear it first).
void routeModMatrix(const ModMatrixRow rows[kModMatrixRows], const ModVoiceInputs inputs[kNumModVoices],
                    const float bend[kNumModVoices], ModOffsets& offsets);

// Value of one row for one voice with source value s and control value c.
float modRowValue(const ModMatrixRow& row, float s, float c);

// Control "key-pitch" for a (gliding) note number: 0.675 x (2^((note - 69) / 12) x 0.21022412)^0.4 (about 0.362 at 69).
float keyPitchControl(float note);
// Control "poly-pressure": (pressure smoother + touch smoother when no stylus) against the voice's
// controller pressure, the larger one, clamped to 0..1.
float polyPressureControl(float pressureSmoother, float touchSmoother, bool stylus, float voicePressure);
// Control "mod-wheel": the voice's modulation value plus, with a stylus, its touch smoother, clamped to 0..1.
float modWheelControl(float voiceMod, float touchSmoother, bool stylus);
