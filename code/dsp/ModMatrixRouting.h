// Engine side of the four-row modulation matrix: the resolved row, per-voice inputs and routing
// into per-lane offsets of the destination parameters.
//
// Threads: the rows are resolved from cell names on the main thread when a cell changes
// (ModMatrixCells); the audio thread reads them once per block and routes them
// (routeModMatrix) without touching a string.
#pragma once

#include "dsp/ModNames.h"

constexpr int kNumModRows = 4;
constexpr int kNumModVoices = 4;

// One row as the engine uses it. destination -1 = "off"; source and control 0 = "off".
struct ModMatrixRow {
    int source = kModSourceOff;
    int control = kModControlOff;
    int destination = -1;
    float amount1 = 0.5f; // w1, 0..1 (0.5 = no modulation)
    float amount2 = 0.5f; // w2, 0..1
};

// Matrix cell columns: source, amount 1, control, amount 2, destination.
enum ModMatrixColumn { kModColumnSource = 0, kModColumnAmount1 = 1, kModColumnControl = 2,
                       kModColumnAmount2 = 3, kModColumnDestination = 4 };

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
void routeModMatrix(const ModMatrixRow rows[kNumModRows], const ModVoiceInputs inputs[kNumModVoices],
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
