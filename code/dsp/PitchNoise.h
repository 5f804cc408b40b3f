// Pitch noise: a 32-bit multiplicative generator whose output wanders each voice's pitch by up to 1 %.
//
// One seed for the process (starts at 1), advanced once per rendering voice and frame on the audio
// thread; the voice's random detune at a note start advances the same seed.
#pragma once

#include <cstdint>

// Advances the seed (seed x 16807, wrapping at 32 bits) and returns the new value.
inline uint32_t advanceNoiseSeed(uint32_t& seed)
{
    seed *= 16807u;
    return seed;
}

// Next pitch-noise value, -0.01..0.01.
inline float nextPitchNoise(uint32_t& seed)
{
    return static_cast<float>(static_cast<int32_t>(advanceNoiseSeed(seed))) * 4.6566128e-12f;
}
