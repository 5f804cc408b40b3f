// Output effects of the engine, after the voices are summed: level, drive and folder, crusher,
// stereo delay with its cosine mix; plus the final output stage and a guard against non-finite values.
//
// Audio thread, per block of frames, inside the engine lock. All state lives from construction to
// the end of the process (delay tails carry across presets); reset() is the last-resort recovery
// after a non-finite sample.
//
// The block loop carries left and right side by side in one small vector, so the drive stage's
// sample-to-sample feedback (the longest chain of dependent operations here) is one chain for
// both channels. Whatever depends only on the parameters is worked out once per block when they
// stand still, and in a ramping block whenever they change, by the same code. DriveFolder and Crusher are the
// plain one-channel forms of the same stages; the block loop agrees with them up to float rounding.
#pragma once

#include "dsp/Crusher.h"
#include "dsp/Delay.h"
#include "dsp/Folder.h"

constexpr int kMixTableSize = 512;

// T[i] = 0.5 x (1 - cos(pi x i / 512)): a rising half cosine.
void buildCosineMixTable(float table[kMixTableSize]);

// Delay mix weight for m (clamped to 0..1; NaN counts as 0), interpolated in the table.
inline float cosineMixWeight(const float table[kMixTableSize], float m)
{
    const float mc = !(m > 0.0f) ? 0.0f : (m < 1.0f ? m : 1.0f);
    const float j = mc * 511.0f;
    const int i = static_cast<int>(j);
    const float upper = i < kMixTableSize - 1 ? table[i + 1] : table[kMixTableSize - 1];
    return table[i] + (upper - table[i]) * (j - static_cast<float>(i));
}

// Output stage: clamp to -1..1 and soft-clip y = x (1.5 - 0.5 x^2). A NaN becomes 0.
inline float outputStage(float x)
{
    if (x != x)  // NaN
        return 0.0f;
    const float c = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    return c * (1.5f - 0.5f * c * c);
}

// Lane-0 values of the effect parameters for one frame.
struct EffectParams {
    float drive = 0.0f;       // "amp:drive"
    float driveFeed = 0.0f;   // "amp:feed"
    float crush = 1.0f;       // "amp:crush"
    float delaySeconds = 0.0f; // "del:time"
    float delayFeedback = 0.0f; // "del:feed"
    float delayMix = 0.0f;     // "del:mix"
};

// The effect parameters of one block. Each pointer holds one value per frame (stride 1: the
// parameter ramps in this block) or one value for the whole block (stride 0: it stands still).
struct EffectBlockParams {
    const float* drive = nullptr;
    const float* driveFeed = nullptr;
    const float* crush = nullptr;
    const float* delaySeconds = nullptr;
    const float* delayFeedback = nullptr;
    const float* delayMix = nullptr;
    int stride = 0;
};

class OutputEffects {
public:
    static constexpr float kLevel = 0.3f;

    OutputEffects();

    // Once per block, before the frames (SR may change between blocks).
    void beginBlock(float sampleRate);
    // One frame, in place: level, drive and folder, crusher, delay and mix (a block of one frame).
    void processFrame(float& left, float& right, const EffectParams& p);
    // `frames` frames in place, the same samples as processFrame on each frame in turn, with
    // the effect state in registers for the whole loop. Allocates nothing.
    void processBlock(float* left, float* right, int frames, const EffectBlockParams& p);
    // After the block's frames. When any frame since beginBlock came out non-finite, zeroes the
    // delay lines and the effect state and returns true, so one bad value cannot silence the
    // engine until restart.
    bool endBlock();
    void reset();

    const float* mixTable() const { return _mixTable; }
    const StereoDelay& delay() const { return _delay; }

private:
    // Ramp: one parameter value per frame. Glide: the delay's length glide steps (it is skipped
    // when it has come to rest in float and the time stands still for the block).
    template <bool Ramp, bool Glide>
    void runBlock(float* left, float* right, int frames, const EffectBlockParams& p);

    // Per channel, left first: the drive stage's DC low-pass and last output, the crusher's
    // phase and held sample.
    float _lowPass[2] = {};
    float _previous[2] = {};
    float _crushPhase[2] = {};
    float _crushHeld[2] = {};
    StereoDelay _delay;
    float _mixTable[kMixTableSize];
    float _invSampleRate = 1.0f / 44100.0f;
    bool _sawNonFinite = false;
};
