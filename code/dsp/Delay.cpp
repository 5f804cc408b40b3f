// Stereo delay lines.
#include "dsp/Delay.h"

#include <algorithm>
#include <cmath>

// Allocates each delay line's zero-filled memory once; reset clears that memory and the last
// output, and StereoDelay derives its feedback and glide coefficients from the sample rate.
DelayLine::DelayLine() : _memory(new float[kMemorySize]())
{
}

void DelayLine::reset()
{
    std::fill(_memory.get(), _memory.get() + kMemorySize, 0.0f);
    _head.lastOutput = 0.0f;
    // The length glide survives a reset unless a stage has become NaN or infinite.
    if (!std::isfinite(_head.stage1) || !std::isfinite(_head.stage2)) {
        _head.stage1 = 0.0f;
        _head.stage2 = 0.0f;
    }
}

void StereoDelay::setSampleRate(float sampleRate)
{
    // A repeated rate, or a zero, negative or NaN rate, leaves the coefficients unchanged.
    if (sampleRate == _sampleRate || !(sampleRate > 0.0f))
        return;
    _sampleRate = sampleRate;
    _feedbackStep = 520.0f / sampleRate;
    _lengthCoefficient = 1.0f - std::exp(-33.333f / sampleRate);
}

void StereoDelay::reset()
{
    _a.reset();
    _b.reset();
    _feedbackLowPass = 0.0f;
}
