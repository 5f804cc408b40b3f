// Stereo delay: two lines of 262144 samples with glided lengths, the right line twice as long
// as the left, and the right line's output fed back (high-passed) into both.
//
// Audio thread, per frame, inside the engine lock. The memory (2 x 1 MB) is allocated once
// at construction; nothing here allocates afterwards.
#pragma once

#include <algorithm>
#include <memory>

class DelayLine {
public:
    static constexpr int kSize = 262144;
    static constexpr int kMask = kSize - 1;
    static constexpr float kMaxLength = static_cast<float>(kSize - 1); // samples
    // The memory holds kSize + 1 samples: the last one repeats the first, so that the two
    // samples an interpolated read needs are always side by side (see write()).
    static constexpr int kMemorySize = kSize + 1;

    // Everything of a line but its memory. The block loop works on a local copy of it, which
    // stays in registers: the stores into the line memory could otherwise alias the members
    // and force a reload of every one of them per frame.
    struct Head {
        int writeIndex = 0;
        float lastOutput = 0.0f;
        // Two cascaded one-pole stages that glide the length (value; target is the argument).
        float stage1 = 0.0f;
        float stage2 = 0.0f;
    };

    DelayLine();

    // One frame: writes input, returns the output read targetLength samples back (glided).
    float process(float input, float targetLength, float lengthCoefficient)
    {
        return step(_head, _memory.get(), input, targetLength, lengthCoefficient);
    }
    static float step(Head& h, float* memory, float input, float targetLength, float lengthCoefficient)
    {
        // Position in single precision, as the line has always read it.
        const float position = static_cast<float>(h.writeIndex) - h.stage2 + static_cast<float>(kSize);
        const int whole = static_cast<int>(position);
        const int readIndex = whole & kMask;
        const float fraction = position - static_cast<float>(whole);

        const float stage1Before = h.stage1;
        h.stage1 += (targetLength - h.stage1) * lengthCoefficient;
        h.stage2 += (stage1Before - h.stage2) * lengthCoefficient;

        write(memory, h.writeIndex, input);
        h.writeIndex = (h.writeIndex + 1) & kMask;

        const float a = memory[readIndex];
        const float b = memory[(readIndex + 1) & kMask];
        h.lastOutput = a + (b - a) * fraction;
        return h.lastOutput;
    }
    // Stores one sample at index (0..kMask), and its copy past the end for index 0.
    static void write(float* memory, int index, float input)
    {
        memory[index] = input;
        if (index == 0)
            memory[kSize] = input;
    }
    void reset();

    float lastOutput() const { return _head.lastOutput; }
    float lengthValue() const { return _head.stage2; }

private:
    friend class StereoDelay;
    std::unique_ptr<float[]> _memory;
    Head _head;
};

class StereoDelay {
public:
    // Sets the rate-dependent coefficients; cheap when the rate did not change.
    void setSampleRate(float sampleRate);

    // One frame. seconds = "del:time" (left length; the right is twice it), feedback = "del:feed".
    // Returns the two line outputs in outA and outB. Lengths are clamped to the line.
    void process(float left, float right, float seconds, float feedback, float& outA, float& outB)
    {
        Frame s{_a._head, _b._head, _feedbackLowPass};
        step(s, _a._memory.get(), _b._memory.get(), left, right, seconds, feedback, outA, outB);
        _a._head = s.a;
        _b._head = s.b;
        _feedbackLowPass = s.feedbackLowPass;
    }

    void reset();

    const DelayLine& lineA() const { return _a; }
    const DelayLine& lineB() const { return _b; }

    // Length targets in samples for a "del:time" of `seconds`: the left line's and the right's
    // (twice as long), each clamped to the line.
    float lengthA(float seconds) const { return clampLength(seconds * _sampleRate); }
    float lengthB(float seconds) const { return clampLength(2.0f * seconds * _sampleRate); }
    // How far each length glide stage moves per frame, and the feedback high-pass's low-pass step.
    float lengthCoefficient() const { return _lengthCoefficient; }
    float feedbackStep() const { return _feedbackStep; }

    // For a caller's own block loop, which does per frame what process() does: the state of
    // both lines and of the feedback filter taken out (to keep in registers) and put back,
    // and the lines' memory (DelayLine::kMemorySize samples each, written by DelayLine::write).
    struct Frame {
        DelayLine::Head a;
        DelayLine::Head b;
        float feedbackLowPass;
    };
    Frame frameState() const { return Frame{_a._head, _b._head, _feedbackLowPass}; }
    void setFrameState(const Frame& s)
    {
        _a._head = s.a;
        _b._head = s.b;
        _feedbackLowPass = s.feedbackLowPass;
    }
    float* memoryA() { return _a._memory.get(); }
    float* memoryB() { return _b._memory.get(); }

private:

    // Length target in samples, kept on the line: at 88.2 and 96 kHz a long synced time asks
    // for more than the line holds, and the masked read index would wrap to a wrong, shorter time.
    static float clampLength(float samples)
    {
        if (!(samples > 0.0f))
            return 0.0f;
        return std::min(samples, DelayLine::kMaxLength);
    }

    void step(Frame& s, float* memoryA, float* memoryB, float left, float right, float seconds, float feedback,
              float& outA, float& outB) const
    {
        const float z = feedback * s.b.lastOutput;
        s.feedbackLowPass += (z - s.feedbackLowPass) * _feedbackStep;
        const float highPassed = z - s.feedbackLowPass;

        outA = DelayLine::step(s.a, memoryA, left + highPassed, lengthA(seconds), _lengthCoefficient);
        outB = DelayLine::step(s.b, memoryB, right + highPassed, lengthB(seconds), _lengthCoefficient);
    }

    DelayLine _a;
    DelayLine _b;
    float _feedbackLowPass = 0.0f;
    float _sampleRate = 0.0f;
    float _feedbackStep = 0.0f;       // 520 Hz / SR
    float _lengthCoefficient = 0.0f;
};
