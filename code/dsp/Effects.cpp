// Output effects chain.
#include "dsp/Effects.h"

#include <cmath>

void buildCosineMixTable(float table[kMixTableSize])
{
    for (int i = 0; i < kMixTableSize; ++i)
        table[i] = 0.5f * (1.0f - std::cos(3.14159265358979f * static_cast<float>(i) / 512.0f));
}

float cosineMixWeight(const float table[kMixTableSize], float m)
{
    const float mc = !(m > 0.0f) ? 0.0f : (m < 1.0f ? m : 1.0f);
    const float j = mc * 511.0f;
    const int i = static_cast<int>(j);
    const float upper = i < kMixTableSize - 1 ? table[i + 1] : table[kMixTableSize - 1];
    return table[i] + (upper - table[i]) * (j - static_cast<float>(i));
}

float outputStage(float x)
{
    if (std::isnan(x))
        return 0.0f;
    const float c = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    return c * (1.5f - 0.5f * c * c);
}

OutputEffects::OutputEffects()
{
    buildCosineMixTable(_mixTable);
    _delay.setSampleRate(44100.0f);
}

void OutputEffects::beginBlock(float sampleRate)
{
    if (sampleRate > 0.0f) {
        _invSampleRate = 1.0f / sampleRate;
        _delay.setSampleRate(sampleRate);
    }
}

void OutputEffects::processFrame(float& left, float& right, const EffectParams& p)
{
    float l = left * kLevel;
    float r = right * kLevel;

    l = _folder[0].process(l, p.drive, p.driveFeed, _invSampleRate);
    r = _folder[1].process(r, p.drive, p.driveFeed, _invSampleRate);

    l = _crusher[0].process(l, p.crush);
    r = _crusher[1].process(r, p.crush);

    float a = 0.0f;
    float b = 0.0f;
    _delay.process(l, r, p.delaySeconds, p.delayFeedback, a, b);
    const float w = cosineMixWeight(_mixTable, p.delayMix);
    l += w * (a - l);
    r += w * (b - r);

    // One check per frame covers the whole chain: NaN and infinity both fail isfinite of the sum.
    if (!std::isfinite(l + r))
        _sawNonFinite = true;
    left = l;
    right = r;
}

bool OutputEffects::endBlock()
{
    if (!_sawNonFinite)
        return false;
    reset();
    return true;
}

void OutputEffects::reset()
{
    for (int c = 0; c < 2; ++c) {
        _folder[c].reset();
        _crusher[c].reset();
    }
    _delay.reset();
    _sawNonFinite = false;
}
