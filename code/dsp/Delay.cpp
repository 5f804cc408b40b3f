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
    _readIndex = 0;
    _fraction = 0.0f;
    _lastOutput = 0.0f;
    if (!std::isfinite(_stage1) || !std::isfinite(_stage2)) {
        _stage1 = 0.0f;
        _stage2 = 0.0f;
    }
}

float DelayLine::process(float input, float targetLength, float lengthCoefficient)
{
    // Position in single precision, as the line has always read it.
    const float position = static_cast<float>(_writeIndex) - _stage2 + static_cast<float>(kSize);
    const int whole = static_cast<int>(position);
    _readIndex = whole & kMask;
    _fraction = position - static_cast<float>(whole);

    const float stage1Before = _stage1;
    _stage1 += (targetLength - _stage1) * lengthCoefficient;
    _stage2 += (stage1Before - _stage2) * lengthCoefficient;

    _memory[_writeIndex] = input;
    _writeIndex = (_writeIndex + 1) & kMask;

    const float a = _memory[_readIndex];
    const float b = _memory[(_readIndex + 1) & kMask];
    _lastOutput = a + (b - a) * _fraction;
    return _lastOutput;
}

void StereoDelay::setSampleRate(float sampleRate)
{
    if (sampleRate == _sampleRate || !(sampleRate > 0.0f))
        return;
    _sampleRate = sampleRate;
    _invSampleRate = 1.0f / sampleRate;
    _lengthCoefficient = 1.0f - std::exp(-33.333f / sampleRate);
}

namespace {
// Length target in samples, kept on the line: at 88.2 and 96 kHz a long synced time asks for more
// than the line holds, and the masked read index would wrap to a wrong, shorter time.
float clampLength(float samples)
{
    if (!(samples > 0.0f))
        return 0.0f;
    return std::min(samples, DelayLine::kMaxLength);
}
} // namespace

void StereoDelay::process(float left, float right, float seconds, float feedback, float& outA, float& outB)
{
    const float z = feedback * _b.lastOutput();
    _feedbackLowPass += (z - _feedbackLowPass) * 520.0f * _invSampleRate;
    const float highPassed = z - _feedbackLowPass;

    const float lengthA = clampLength(seconds * _sampleRate);
    const float lengthB = clampLength(2.0f * seconds * _sampleRate);
    outA = _a.process(left + highPassed, lengthA, _lengthCoefficient);
    outB = _b.process(right + highPassed, lengthB, _lengthCoefficient);
}

void StereoDelay::reset()
{
    _a.reset();
    _b.reset();
    _feedbackLowPass = 0.0f;
}
