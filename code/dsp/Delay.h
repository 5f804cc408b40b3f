// Stereo delay: two lines of 262144 samples with glided lengths, the right line twice as long
// as the left, and the right line's output fed back (high-passed) into both.
//
// Audio thread, per frame, inside the engine lock. The memory (2 x 1 MB) is allocated once
// at construction; process() allocates nothing.
#pragma once

#include <memory>

class DelayLine {
public:
    static constexpr int kSize = 262144;
    static constexpr int kMask = kSize - 1;
    static constexpr float kMaxLength = static_cast<float>(kSize - 1); // samples

    DelayLine();

    // One frame: writes input, returns the output read targetLength samples back (glided).
    float process(float input, float targetLength, float lengthCoefficient);
    void reset();

    float lastOutput() const { return _lastOutput; }
    float lengthValue() const { return _stage2; }

private:
    std::unique_ptr<float[]> _memory;
    int _readIndex = 0;
    int _writeIndex = 0;
    float _fraction = 0.0f;
    float _lastOutput = 0.0f;
    // Two cascaded one-pole stages that glide the length (value; target is the argument).
    float _stage1 = 0.0f;
    float _stage2 = 0.0f;
};

class StereoDelay {
public:
    // Sets the rate-dependent coefficients; cheap when the rate did not change.
    void setSampleRate(float sampleRate);

    // One frame. seconds = "del:time" (left length; the right is twice it), feedback = "del:feed".
    // Returns the two line outputs in outA and outB. Lengths are clamped to the line.
    void process(float left, float right, float seconds, float feedback, float& outA, float& outB);
    void reset();

    const DelayLine& lineA() const { return _a; }
    const DelayLine& lineB() const { return _b; }

private:
    DelayLine _a;
    DelayLine _b;
    float _feedbackLowPass = 0.0f;
    float _sampleRate = 0.0f;
    float _invSampleRate = 0.0f;
    float _lengthCoefficient = 0.0f;
};
