// Drive stage with a sine wave folder and output feedback, one channel.
//
// Audio thread, per frame. d = "amp:drive" (0..0.4) blends the folded signal in; f = "amp:feed"
// (0..0.15) feeds the previous output back. A one-pole high-pass at 520 Hz removes DC before folding.
// Everything here is inline: the output effects run it in their block loop.
#pragma once

#include <cmath>
#include <cstdint>

// sin(pi y) approximated by a parabola pair with a cubic correction. The integer part k and
// its parity come from an int conversion only where |y| < 2^23; every float from 2^23 up is
// already an even integer, so a huge y cannot overflow an int (it folds to 0 instead). This is
// trunc() and fmod(k, 2) exactly, without the library calls.
inline float foldSine(float y)
{
    constexpr float kAllIntegersFrom = 8388608.0f;  // 2^23
    float k = y;                                    // huge, infinite or NaN: y itself
    bool odd = false;
    if (std::fabs(y) < kAllIntegersFrom) {
        const std::int32_t whole = static_cast<std::int32_t>(y);  // truncates toward zero
        k = static_cast<float>(whole);
        odd = (whole & 1) != 0;
    }
    const float u = y - k;  // -1..1
    const float p = 4.0f * u * (1.0f - std::fabs(u));
    const float s = p + 0.225f * (p * std::fabs(p) - p);
    return odd ? -s : s;
}

class DriveFolder {
public:
    float process(float input, float drive, float feedback, float invSampleRate)
    {
        const float x = input + feedback * _previous;
        _lowPass += (x - _lowPass) * 520.0f * invSampleRate;
        const float h = x - _lowPass;
        const float y = h * 2.0f * drive / (1.0f - drive);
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
