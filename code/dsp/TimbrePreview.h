// The timbre preview player: plays table slot 8 (level 0) on its own while the user holds
// a timbre in the list, sweeping its frames 0 -> 15 -> 0 and shaped by a voice-style
// envelope (fast attack, sustain 1, release on stop).
//
// Threads: start() and stop() on the main thread; render() on the audio thread. The two
// meet only in atomics: the main thread posts the gate and a restart, and the audio
// thread applies them at its next frame (the envelope itself is the audio thread's).
#pragma once

#include <atomic>

class TimbrePreview {
public:
    // Main thread: gate and attack on, level from 0, playback from frame 0; rates for
    // the given sample rate (attack 1 - exp(-500 / SR), release 1 - exp(-3000 / SR)).
    void start(float sampleRate);
    // Main thread: gate off; the release fades the sound.
    void stop();

    // Audio thread: adds one frame of the preview to left and right. mixTable: the
    // engine's 512-entry rising half cosine. Allocates nothing.
    void render(float& left, float& right, const float* mixTable);

    // Audio thread view, for tests and the engine.
    float level() const { return _level; }
    float framePosition() const { return _framePosition; }
    int readIndex() const { return _readIndex; }

private:
    std::atomic<bool> _gateRequest{false};
    std::atomic<bool> _restartRequest{false};
    std::atomic<float> _attackRequest{0.0f};
    std::atomic<float> _releaseRequest{0.0f};

    // Audio thread state.
    bool _gate = false;
    bool _attack = false;
    float _level = 0.0f;
    float _attackRate = 0.0f;
    float _decay = 1.0f;
    float _release = 0.0f;
    float _sustain = 1.0f;
    int _readIndex = 0;         // 0..1023, two table samples per frame
    float _framePosition = 0.0f; // 0..15
    float _direction = 1.0f;     // +1 or -1
};
