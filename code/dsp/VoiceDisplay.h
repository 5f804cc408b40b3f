// VoiceDisplay: what the interface shows of one engine voice (the keyboard's dots and glows,
// the XY pad's voice marks), copied out of the voice once per block.
//
// Threads: the audio thread writes it at the end of every block (Synth::publishVoiceDisplay);
// the main thread reads it while drawing. Each field is its own relaxed atomic, so a reader may
// see fields of two neighbouring blocks together: that only affects one frame's glow.
#pragma once

#include <atomic>

struct VoiceDisplay {
    std::atomic<int> note{0};
    std::atomic<bool> gate{false};     // the amplitude envelope's gate
    std::atomic<float> level{0.0f};    // the amplitude envelope's level
    std::atomic<float> red{1.0f}, green{1.0f}, blue{1.0f}; // the voice's trail colour
    std::atomic<bool> stylus{false};   // the note was started by a stylus
    std::atomic<float> touch{0.0f};    // current value of the vertical-touch smoother
    std::atomic<float> pressure{0.0f}; // current value of the pressure smoother

    // Main thread: the voice sounds or is still releasing (its level not yet below 1e-5).
    bool sounding() const
    {
        const float l = level.load(std::memory_order_relaxed);
        return gate.load(std::memory_order_relaxed) || l > 0.00001f || l < -0.00001f;
    }
};
