// Per-voice modulation LFO.
#include "dsp/ModLfo.h"

#include <cmath>

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPhaseScale = 268435456.0f;        // 2^28: one cycle
constexpr float kInvHalfCycle = 1.0f / 134217728.0f; // 2^-27
constexpr float kInvSigned32 = 1.0f / 2147483648.0f; // 2^-31
} // namespace

float ModLfo::tick(float advance, float shape, float sampleRate)
{
    const float p = static_cast<float>(_phase);
    const float q = p / kPhaseScale;

    // The phase sum is computed in single precision, as the LFO always has. A non-finite or
    // huge advance (broken rate) must not reach the float-to-int conversion, which would be undefined.
    float next = p + advance * kPhaseScale / sampleRate;
    if (!std::isfinite(next))
        next = 0.0f;
    next = std::fmod(next, 4294967296.0f);
    const int64_t whole = static_cast<int64_t>(next);
    const bool wrapped = (static_cast<uint64_t>(whole) & ~static_cast<uint64_t>(kPhaseMask)) != 0;
    _phase = static_cast<uint32_t>(static_cast<uint64_t>(whole) & kPhaseMask);

    const float rampUp = p * kInvHalfCycle - 1.0f;
    if (shape <= 0.25f) {
        const float sine = std::sin(kTwoPi * q);
        return sine + 4.0f * shape * (rampUp - sine);
    }
    const float rampDown = 1.0f - p * kInvHalfCycle;
    if (shape <= 0.5f)
        return rampUp + 4.0f * (shape - 0.25f) * (rampDown - rampUp);
    const float square = q < 0.5f ? 1.0f : 0.0f;
    if (shape <= 0.75f)
        return rampDown + 4.0f * (shape - 0.5f) * (square - rampDown);

    const uint32_t before = _b;
    _a ^= _b;
    _b += _a;
    if (wrapped)
        _held = static_cast<float>(static_cast<int32_t>(before)) * kInvSigned32;
    return square + 4.0f * (shape - 0.75f) * (_held - square);
}
