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
    // The delay outputs go through a small buffer on the stack, a chunk at a time.
    constexpr int kChunk = 256;
    const int stride = p.stride;
    const float invSampleRate = _invSampleRate;
    for (int start = 0; start < frames; start += kChunk) {
        const int n = frames - start < kChunk ? frames - start : kChunk;
        float* const l = left + start;
        float* const r = right + start;
        const int q = start * stride;  // this chunk's first parameter value

        // Level, then drive and folder, on working copies of the state. Left and right share
        // one loop: each is a long dependency chain through the folder's feedback, and the
        // two chains overlap.
        DriveFolder folderL = _folder[0];
        DriveFolder folderR = _folder[1];
        for (int i = 0; i < n; ++i) {
            const int k = q + i * stride;
            l[i] = folderL.process(l[i] * kLevel, p.drive[k], p.driveFeed[k], invSampleRate);
            r[i] = folderR.process(r[i] * kLevel, p.drive[k], p.driveFeed[k], invSampleRate);
        }
        _folder[0] = folderL;
        _folder[1] = folderR;

        // Crusher: a steady setting above the bypass threshold passes the block untouched.
        if (stride != 0 || !(p.crush[0] > Crusher::kBypassAbove)) {
            Crusher crusherL = _crusher[0];
            Crusher crusherR = _crusher[1];
            for (int i = 0; i < n; ++i) {
                const float c = p.crush[q + i * stride];
                l[i] = crusherL.process(l[i], c);
                r[i] = crusherR.process(r[i], c);
            }
            _crusher[0] = crusherL;
            _crusher[1] = crusherR;
        }

        // Delay, then the cosine mix (its weight worked out once when the mix stands still).
        float a[kChunk];
        float b[kChunk];
        _delay.processBlock(l, r, a, b, n, p.delaySeconds + q, p.delayFeedback + q, stride);
        bool finite = true;
        const float steadyWeight = cosineMixWeight(_mixTable, p.delayMix[q]);
        for (int i = 0; i < n; ++i) {
            const float w = stride == 0 ? steadyWeight : cosineMixWeight(_mixTable, p.delayMix[q + i * stride]);
            const float lo = l[i] + w * (a[i] - l[i]);
            const float ro = r[i] + w * (b[i] - r[i]);
            // As processFrame: NaN and infinity both fail isfinite of the sum.
            finite &= std::isfinite(lo + ro);
            l[i] = lo;
            r[i] = ro;
        }
        if (!finite)
            _sawNonFinite = true;
    }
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
