// Drive stage with a sine wave folder and output feedback, one channel.
//
// Audio thread, per frame. d = "amp:drive" (0..0.4) blends the folded signal in; f = "amp:feed"
// (0..0.15) feeds the previous output back. A one-pole high-pass at 520 Hz removes DC before folding.
// DriveFolder is the plain one-channel form; the output effects run the same stage on both
// channels at once in their block loop (see Effects.cpp), equal to it up to float rounding.
#pragma once

#include <cmath>
#include <cstdint>

// The folder's argument y reduced to one period: returns (-1)^k (y - k) for an integer k near y,
// within -1..1 (sin(pi y) = sin(pi of the result), the curve being odd). Below 2^22 k is the
// nearest integer, found by adding and subtracting 1.5 x 2^23 (exact there in the default
// rounding mode, and shorter than an int round trip). Above that k is trunc(y) through an int
// while it fits; every float from 2^23 up is already an even integer, so a huge y cannot overflow
// an int (it reduces to 0 instead); infinity and NaN give NaN. The sign is applied by flipping the
// sign bit: a data-dependent branch here would be mispredicted about every other sample.
inline float foldArgument(float y)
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
    std::uint32_t uBits;
    __builtin_memcpy(&uBits, &u, sizeof uBits);
    uBits ^= odd << 31;
    float reduced;
    __builtin_memcpy(&reduced, &uBits, sizeof reduced);
    return reduced;
}

// sin(pi y) approximated by a parabola pair with a cubic correction on the reduced argument u
// (the curve is the same on -1..1 whichever k the reduction took, so only rounding depends on it).
inline float foldSine(float y)
{
    const float u = foldArgument(y);
    const float p = 4.0f * u * (1.0f - std::fabs(u));
    return p + 0.225f * (p * std::fabs(p) - p);
}

class DriveFolder {
public:
    float process(float input, float drive, float feedback, float invSampleRate)
    {
        // The high-passed value is (x - low-pass) x (1 - step): x minus the updated low-pass
        // up to float rounding.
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
