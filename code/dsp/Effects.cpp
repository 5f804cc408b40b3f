// Output effects chain.
#include "dsp/Effects.h"

#include <cmath>

void buildCosineMixTable(float table[kMixTableSize])
{
    for (int i = 0; i < kMixTableSize; ++i)
        table[i] = 0.5f * (1.0f - std::cos(3.14159265358979f * static_cast<float>(i) / 512.0f));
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

void OutputEffects::processBlock(float* left, float* right, int frames, const EffectBlockParams& p)
{
    // The whole chain in one loop, on working copies of every state (they stay in registers:
    // the stores into the delay lines could otherwise alias them). Each stage is a chain of
    // dependent operations from one frame to the next (the folder's feedback, the delay's
    // feedback low-pass and length glide), and in one loop the processor overlaps them.
    const int stride = p.stride;
    const float invSampleRate = _invSampleRate;
    DriveFolder folderL = _folder[0];
    DriveFolder folderR = _folder[1];
    Crusher crusherL = _crusher[0];
    Crusher crusherR = _crusher[1];
    StereoDelay::Frame delay = _delay.frameState();
    const float steadyWeight = cosineMixWeight(_mixTable, p.delayMix[0]);
    bool finite = true;
    for (int i = 0; i < frames; ++i) {
        const int k = i * stride;
        const float drive = p.drive[k];
        const float feed = p.driveFeed[k];
        float l = folderL.process(left[i] * kLevel, drive, feed, invSampleRate);
        float r = folderR.process(right[i] * kLevel, drive, feed, invSampleRate);
        const float crush = p.crush[k];
        l = crusherL.process(l, crush);
        r = crusherR.process(r, crush);
        float a = 0.0f;
        float b = 0.0f;
        _delay.stepFrame(delay, l, r, p.delaySeconds[k], p.delayFeedback[k], a, b);
        // The mix weight is worked out once when the mix stands still.
        const float w = stride == 0 ? steadyWeight : cosineMixWeight(_mixTable, p.delayMix[k]);
        l += w * (a - l);
        r += w * (b - r);
        // As processFrame: NaN and infinity both fail isfinite of the sum.
        finite &= std::isfinite(l + r);
        left[i] = l;
        right[i] = r;
    }
    _folder[0] = folderL;
    _folder[1] = folderR;
    _crusher[0] = crusherL;
    _crusher[1] = crusherR;
    _delay.setFrameState(delay);
    if (!finite)
        _sawNonFinite = true;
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
