// Per-voice modulation LFO: sine, ramps, square and a held random step, blended by one shape value.
//
// Stepped once per block in the engine's preamble (audio thread, inside the engine lock).
// The phase is a 28-bit fixed-point cycle; the random generator is two 32-bit words.
#pragma once

#include <cstdint>

class ModLfo {
public:
    static constexpr uint32_t kPhaseBits = 28;
    static constexpr uint32_t kPhaseMask = (1u << kPhaseBits) - 1u;

    // Advances the LFO by one block. advance = rate in Hz x frames in the block; sampleRate in Hz.
    // shape 0..1: 0 sine, 0.25 rising ramp, 0.5 falling ramp, 0.75 square, 1 held random.
    // Returns the output for the phase before the advance.
    float tick(float advance, float shape, float sampleRate);

    // Restarts the cycle (the "mlfo:reset" option at a note start).
    void resetPhase() { _phase = 0; }

    uint32_t phase() const { return _phase; }
    float heldRandom() const { return _held; }

private:
    float _held = 0.0f;
    uint32_t _phase = 0;
    uint32_t _a = 0x67452301u;
    uint32_t _b = 0xEFCDAB89u;
};
