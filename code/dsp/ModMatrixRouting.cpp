// Engine side of the modulation matrix.
#include "dsp/ModMatrixRouting.h"

#include <algorithm>
#include <cmath>

float modRowValue(const ModMatrixRow& row, float s, float c)
{
    // The amounts map 0..1 to -1..1, so 0.5 gives zero weight. Example: s 0.8, c 0.5, amount1 1
    // (a1 = 1), amount2 1 (a2 = 1) gives 0.8 x 1 x (1 + (0.5 - 1)) = 0.4; with amount2 0.5 (a2 =
    // 0) the control drops out and the result is 0.8.
    const float a1 = 2.0f * row.amount1 - 1.0f;
    const float a2 = 2.0f * row.amount2 - 1.0f;
    const bool hasSource = row.source != kModSourceOff;
    const bool hasControl = row.control != kModControlOff;
    if (hasSource && hasControl)
        return s * a1 * (1.0f + a2 * (c - 1.0f)); // a2 blends the plain source toward source x control
    if (hasSource)
        return s * a1;
    // With only a control, amount2 alone scales it and amount1 is ignored.
    if (hasControl)
        return c * a2;
    return 0.0f;
}

// Rows add into their slot, so two rows with the same destination sum. A row whose destination is
// outside 0..15 is skipped and leaves that slot's flag as it was.
void routeModMatrix(const ModMatrixRow rows[kNumModRows], const ModVoiceInputs inputs[kNumModVoices],
                    const float bend[kNumModVoices], ModOffsets& offsets)
{
    for (int r = 0; r < kNumModRows; ++r) {
        const ModMatrixRow& row = rows[r];
        const int d = row.destination;
        if (d < 0 || d >= kNumModDestinations)
            continue;
        // Positions come from the tables, but guard against a corrupted cell all the same.
        const int s = (row.source >= 0 && row.source < kNumModSources) ? row.source : kModSourceOff;
        const int c = (row.control >= 0 && row.control < kNumModControls) ? row.control : kModControlOff;
        // The copy carries the checked positions, so modRowValue's "off" tests match the indexes
        // used for the inputs.
        ModMatrixRow safe = row;
        safe.source = s;
        safe.control = c;
        for (int v = 0; v < kNumModVoices; ++v)
            offsets.offset[d][v] += modRowValue(safe, inputs[v].source[s], inputs[v].control[c]);
        offsets.modulated[d] = true;
    }
    // The bend is added after the rows and always flags slot 15, even when no row targets it.
    for (int v = 0; v < kNumModVoices; ++v)
        offsets.offset[kModDestPitchX][v] += bend[v];
    offsets.modulated[kModDestPitchX] = true;
}

float keyPitchControl(float note)
{
    // Example: note 69 gives ratio 1 and 0.675 x 0.21022412^0.4, about 0.362. Note 81 gives ratio
    // 2 and about 0.477: each octave multiplies the control by 2^0.4, about 1.32.
    const float ratio = std::exp2((note - 69.0f) / 12.0f);
    return 0.675f * std::pow(ratio * 0.21022412f, 0.4f);
}

float polyPressureControl(float pressureSmoother, float touchSmoother, bool stylus, float voicePressure)
{
    // With a stylus, the touch smoother is left out here; modWheelControl adds it instead.
    const float p = pressureSmoother + (stylus ? 0.0f : touchSmoother);
    return std::clamp(std::max(p, voicePressure), 0.0f, 1.0f);
}

float modWheelControl(float voiceMod, float touchSmoother, bool stylus)
{
    return std::clamp(voiceMod + (stylus ? touchSmoother : 0.0f), 0.0f, 1.0f);
}
