// Tempo clamp and the synced rate and delay tables.
#include "dsp/TempoSync.h"

#include <cmath>


const float kSyncBars[kNumSyncLengths] = {
    1.0f / 64, 1.0f / 48, 1.0f / 32, 1.0f / 24, 1.0f / 16, 1.0f / 12, 1.0f / 8, 1.0f / 6,
    3.0f / 16, 1.0f / 4, 5.0f / 16, 1.0f / 3, 3.0f / 8, 1.0f / 2, 3.0f / 4, 1.0f,
    3.0f / 2, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};

namespace {
// Sixteenth notes per synced delay step; the last entry only for a control value of exactly 1.
constexpr float kDelaySixteenths[7] = {1, 2, 3, 4, 5, 6, 8};

// Clamp that maps NaN to lo (std::clamp passes NaN through).
float clampOrLow(float v, float lo, float hi)
{
    if (!(v > lo))
        return lo;
    return v < hi ? v : hi;
}
} // namespace

float clampTempo(float bpm)
{
    if (std::isnan(bpm))
        return kDefaultTempo;
    return clampOrLow(bpm, kMinTempo, kMaxTempo);
}

float lfoFreeRateHz(float r)
{
    return r * 32.0f;
}

float lfoSyncRateHz(float r, float tempoBpm)
{
    const float rc = clampOrLow(r, 0.0f, 1.0f);
    int n = static_cast<int>(std::cbrt(rc) * 21.0f);
    n = n < 0 ? 0 : (n > kNumSyncLengths - 1 ? kNumSyncLengths - 1 : n);
    const float secondsPerBar = 240.0f / clampTempo(tempoBpm);
    return 1.0f / (secondsPerBar * kSyncBars[kNumSyncLengths - 1 - n]);
}

float delaySyncSeconds(float controlValue, float tempoBpm)
{
    const int i = static_cast<int>(clampOrLow(controlValue, 0.0f, 1.0f) * 6.0f);
    return (15.0f / clampTempo(tempoBpm)) * kDelaySixteenths[i];
}

