// Drive stage with a sine wave folder and output feedback, one channel.
//
// Audio thread, per frame. d = "amp:drive" (0..0.4) blends the folded signal in; f = "amp:feed"
// (0..0.15) feeds the previous output back. A one-pole high-pass at 520 Hz removes DC before folding.
// Everything here is inline: the output effects run it in their block loop.
#pragma once

#include <cmath>
#include <cstdint>

// sin(pi y) approximated by a parabola pair with a cubic correction, on u = y - k for an
// integer k, the sign flipped for odd k. Below 2^22 k is the nearest integer, found by adding
// and subtracting 1.5 x 2^23 (exact there in the default rounding mode, and shorter than an
// int round trip; u stays within -0.5..0.5, where the curve is the same as on the other half
// by symmetry, so only rounding differs from taking k = trunc(y)). Above that k is trunc(y)
// through an int while it fits; every float from 2^23 up is already an even integer, so a huge
// y cannot overflow an int (it folds to 0 instead). The sign is applied by flipping the sign
// bit: a data-dependent branch here would be mispredicted about every other sample.
inline float foldSine(float y)
{
    constexpr float kRoundingShift = 12582912.0f;   // 1.5 x 2^23
    constexpr float kShiftExactBelow = 4194304.0f;  // 2^22
    constexpr float kAllIntegersFrom = 8388608.0f;  // 2^23
    float u = y - y;                  // huge: 0; infinite or NaN: NaN
    std::uint32_t odd = 0;
    const float magnitude = std::fabs(y);
    if (magnitude < kShiftExactBelow) {
        const float shifted = y + kRoundingShift;  // k in the low mantissa bits, parity in bit 0
        std::uint32_t bits;
        __builtin_memcpy(&bits, &shifted, sizeof bits);
        odd = bits & 1u;
        u = y - (shifted - kRoundingShift);        // -0.5..0.5
    } else if (magnitude < kAllIntegersFrom) {
        const std::int32_t whole = static_cast<std::int32_t>(y);  // truncates toward zero
        odd = static_cast<std::uint32_t>(whole) & 1u;
        u = y - static_cast<float>(whole);
    }
    const float p = 4.0f * u * (1.0f - std::fabs(u));
    const float s = p + 0.225f * (p * std::fabs(p) - p);
    std::uint32_t sBits;
    __builtin_memcpy(&sBits, &s, sizeof sBits);
    sBits ^= odd << 31;
    float folded;
    __builtin_memcpy(&folded, &sBits, sizeof folded);
    return folded;
}

class DriveFolder {
public:
    float process(float input, float drive, float feedback, float invSampleRate)
    {
        // The sample-to-sample feedback makes this one long chain of dependent operations, so
        // it is kept short: the high-passed value is (x - low-pass) x (1 - step) rather than x
        // minus the updated low-pass, and the drive gain 2d / (1 - d) is one factor worked out
        // beside the chain. Equal to the direct form up to float rounding.
        const float step = 520.0f * invSampleRate;
        const float x = input + feedback * _previous;
        const float difference = x - _lowPass;
        _lowPass += difference * step;
        const float h = difference * (1.0f - step);
        const float y = h * (2.0f * drive / (1.0f - drive));
        const float out = input + drive * (foldSine(y) - input);
        _previous = out;
        return out;
    }
    void reset() { _lowPass = 0.0f; _previous = 0.0f; }
    float lowPassState() const { return _lowPass; }

private:
    float _lowPass = 0.0f;
    float _previous = 0.0f;
};
