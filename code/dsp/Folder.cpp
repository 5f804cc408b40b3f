// Drive stage with a sine wave folder.
#include "dsp/Folder.h"

#include <cmath>

float foldSine(float y)
{
    // k = trunc(y), so u keeps y's sign within -1..1; y = 2.5 gives k = 2, u = 0.5, p = 1 and s =
    // 1.
    const float k = std::trunc(y);
    const float u = y - k; // -1..1
    const float p = 4.0f * u * (1.0f - std::fabs(u));
    float s = p + 0.225f * (p * std::fabs(p) - p);
    // An odd k flips the sign, so y = 1.5 gives -1.
    if (std::fmod(k, 2.0f) != 0.0f)
        s = -s;
    return s;
}

float DriveFolder::process(float input, float drive, float feedback, float invSampleRate)
{
    const float x = input + feedback * _previous;
    _lowPass += (x - _lowPass) * 520.0f * invSampleRate;
    const float h = x - _lowPass;
    const float y = h * 2.0f * drive / (1.0f - drive);
    const float out = input + drive * (foldSine(y) - input);
    _previous = out;
    return out;
}
