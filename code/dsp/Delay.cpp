// Stereo delay lines.
#include "dsp/Delay.h"

#include <algorithm>
#include <cmath>

DelayLine::DelayLine() : _memory(new float[kSize]())
{
}

void DelayLine::reset()
{
    std::fill(_memory.get(), _memory.get() + kSize, 0.0f);
    _head.readIndex = 0;
    _head.fraction = 0.0f;
    _head.lastOutput = 0.0f;
    if (!std::isfinite(_head.stage1) || !std::isfinite(_head.stage2)) {
        _head.stage1 = 0.0f;
        _head.stage2 = 0.0f;
    }
}

void StereoDelay::setSampleRate(float sampleRate)
{
    if (sampleRate == _sampleRate || !(sampleRate > 0.0f))
        return;
    _sampleRate = sampleRate;
    _invSampleRate = 1.0f / sampleRate;
    _lengthCoefficient = 1.0f - std::exp(-33.333f / sampleRate);
}

void StereoDelay::processBlock(const float* left, const float* right, float* outA, float* outB, int frames,
                               const float* seconds, const float* feedback, int paramStride)
{
    // The state lives in a local copy for the loop (see DelayLine::Head).
    Frame s{_a._head, _b._head, _feedbackLowPass};
    float* const memoryA = _a._memory.get();
    float* const memoryB = _b._memory.get();
    for (int i = 0; i < frames; ++i) {
        const int p = i * paramStride;
        step(s, memoryA, memoryB, left[i], right[i], seconds[p], feedback[p], outA[i], outB[i]);
    }
    _a._head = s.a;
    _b._head = s.b;
    _feedbackLowPass = s.feedbackLowPass;
}

void StereoDelay::reset()
{
    _a.reset();
    _b.reset();
    _feedbackLowPass = 0.0f;
}
