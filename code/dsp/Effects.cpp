// Output effects chain: the block loop with left and right side by side.
#include "dsp/Effects.h"

#include <cmath>
#include <cstdint>

// Samples must not depend on the machine: fusing a x b + c into one operation where the
// processor offers it would round differently from the baseline build.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

void buildCosineMixTable(float table[kMixTableSize])
{
    for (int i = 0; i < kMixTableSize; ++i)
        table[i] = 0.5f * (1.0f - std::cos(3.14159265358979f * static_cast<float>(i) / 512.0f));
}

namespace {

// Left in lane 0, right in lane 1; lanes 2 and 3 carry zeros and are never stored.
typedef float Lanes __attribute__((vector_size(16)));
typedef std::int32_t LaneBits __attribute__((vector_size(16)));

#define EFFECTS_INLINE inline __attribute__((always_inline))

EFFECTS_INLINE Lanes splat(float x)
{
    return Lanes{x, x, x, x};
}

EFFECTS_INLINE Lanes magnitude(Lanes v)
{
    return (Lanes)((LaneBits)v & 0x7fffffff);
}

EFFECTS_INLINE Lanes select(LaneBits mask, Lanes ifSet, Lanes ifClear)
{
    return (Lanes)((mask & (LaneBits)ifSet) | (~mask & (LaneBits)ifClear));
}

// The fold of the drive stage, foldSine's parabola pair with its cubic correction multiplied
// out on the reduced argument u (a = |u|, valid for |u| <= 1):
//   4u (1 - a) (0.775 + 0.9 a (1 - a)) = 4u (0.775 + 0.125 a - 1.8 a^2 + 0.9 a^3).
constexpr float kFoldTerm[4] = {0.775f, 0.125f, -1.8f, 0.9f};

// What the drive stage needs of one frame's drive d and feed f (step = 520 / SR).
struct DriveTerms {
    Lanes gain;      // (1 - step) 2d / (1 - d): high-passed input to the fold's argument
    Lanes feedGain;  // f x gain: last output to the fold's argument
    Lanes feedStep;  // f x step: last output into the DC low-pass
    Lanes dry;       // 1 - d
    Lanes fold[4];   // 4d x kFoldTerm: the folded part blended in by d
};

EFFECTS_INLINE DriveTerms driveTerms(float drive, float feed, float step)
{
    const float gain = (1.0f - step) * (2.0f * drive / (1.0f - drive));
    DriveTerms t;
    t.gain = splat(gain);
    t.feedGain = splat(feed * gain);
    t.feedStep = splat(feed * step);
    t.dry = splat(1.0f - drive);
    for (int i = 0; i < 4; ++i)
        t.fold[i] = splat(4.0f * drive * kFoldTerm[i]);
    return t;
}

// The fold's argument c + feedGain x previous reduced by foldArgument, lane by lane: for what
// the quick reduction in driveFrame does not cover (huge or non-finite values).
__attribute__((noinline, cold)) Lanes reduceWide(Lanes c, Lanes feedGain, Lanes previous)
{
    Lanes v;
    for (int i = 0; i < 4; ++i)
        v[i] = foldArgument(c[i] + feedGain[i] * previous[i]);
    return v;
}

// One frame of the drive stage on both channels (DriveFolder::process, re-associated). The
// feedback is the one chain from frame to frame, so as little as possible sits on it: the
// argument's integer part k is taken from c, the part without the feedback, which is known a
// frame early; the feedback term feedGain x previous (below 0.5 for any sane signal) is added
// to c - k afterwards, which keeps the sum within -1..1 where the fold is exact. A frame where
// it is not (or c is huge) takes the full reduction.
EFFECTS_INLINE Lanes driveFrame(Lanes in, const DriveTerms& t, Lanes step, Lanes& lowPass, Lanes& previous)
{
    constexpr float kRoundingShift = 12582912.0f;   // 1.5 x 2^23: rounds to an integer below 2^22
    constexpr float kShiftExactBelow = 4194304.0f;  // 2^22
    const Lanes difference = in - lowPass;
    const Lanes c = difference * t.gain;
    const Lanes shifted = c + kRoundingShift;  // k in the low mantissa bits, parity in bit 0
    const LaneBits flip = (LaneBits)shifted << 31;
    const Lanes rest = (Lanes)((LaneBits)(c - (shifted - kRoundingShift)) ^ flip);
    Lanes v = rest + (Lanes)((LaneBits)t.feedGain ^ flip) * previous;  // (-1)^k (y - k)
    const LaneBits quick = (magnitude(v) <= 1.0f) & (magnitude(c) < kShiftExactBelow);
    if (__builtin_expect((quick[0] & quick[1]) == 0, 0))
        v = reduceWide(c, t.feedGain, previous);

    // out = in (1 - d) + d x fold(v); the four terms grouped so that the last ones computed
    // (the highest powers) join the sum last.
    const Lanes a = magnitude(v);
    const Lanes low = (in * t.dry + t.fold[0] * v) + (t.fold[1] * v) * a;
    const Lanes high = (v * (v * v)) * (t.fold[2] + t.fold[3] * a);
    const Lanes out = low + high;
    // The low-pass moves by the difference with this frame's feedback, x - low-pass.
    lowPass = (lowPass + difference * step) + t.feedStep * previous;
    previous = out;
    return out;
}

// One frame of the crusher on both channels (Crusher::process without its branch on the phase).
EFFECTS_INLINE Lanes crushFrame(Lanes x, float crush, Lanes& phase, Lanes& held)
{
    if (crush > Crusher::kBypassAbove)
        return x;
    const LaneBits take = phase > 1.0f;
    phase = select(take, phase - 1.0f, phase) + crush;
    held = select(take, x, held);
    return held;
}

}  // namespace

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
    const EffectBlockParams block{&p.drive, &p.driveFeed, &p.crush, &p.delaySeconds, &p.delayFeedback, &p.delayMix, 0};
    processBlock(&left, &right, 1, block);
}

void OutputEffects::processBlock(float* left, float* right, int frames, const EffectBlockParams& p)
{
    if (p.stride == 0)
        runBlock<false>(left, right, frames, p);
    else
        runBlock<true>(left, right, frames, p);
}

template <bool Ramp>
void OutputEffects::runBlock(float* left, float* right, int frames, const EffectBlockParams& p)
{
    // Working copies of every state: they stay in registers (the stores into the delay lines
    // could otherwise alias them). Parameters that stand still are read once.
    const float stepValue = 520.0f * _invSampleRate;
    const Lanes step = splat(stepValue);
    Lanes lowPass{_lowPass[0], _lowPass[1], 0.0f, 0.0f};
    Lanes previous{_previous[0], _previous[1], 0.0f, 0.0f};
    Lanes phase{_crushPhase[0], _crushPhase[1], 0.0f, 0.0f};
    Lanes held{_crushHeld[0], _crushHeld[1], 0.0f, 0.0f};
    StereoDelay::Frame delay = _delay.frameState();
    DriveTerms terms = driveTerms(p.drive[0], p.driveFeed[0], stepValue);
    float weight = cosineMixWeight(_mixTable, p.delayMix[0]);
    const float steadyCrush = p.crush[0];
    const float steadySeconds = p.delaySeconds[0];
    const float steadyFeedback = p.delayFeedback[0];
    bool finite = true;
    for (int i = 0; i < frames; ++i) {
        if constexpr (Ramp) {
            terms = driveTerms(p.drive[i], p.driveFeed[i], stepValue);
            weight = cosineMixWeight(_mixTable, p.delayMix[i]);
        }
        const Lanes in = Lanes{left[i], right[i], 0.0f, 0.0f} * kLevel;
        Lanes x = driveFrame(in, terms, step, lowPass, previous);
        x = crushFrame(x, Ramp ? p.crush[i] : steadyCrush, phase, held);
        float a = 0.0f;
        float b = 0.0f;
        _delay.stepFrame(delay, x[0], x[1], Ramp ? p.delaySeconds[i] : steadySeconds,
                         Ramp ? p.delayFeedback[i] : steadyFeedback, a, b);
        x += weight * (Lanes{a, b, 0.0f, 0.0f} - x);
        const float l = x[0];
        const float r = x[1];
        // One check per frame covers the whole chain: NaN and infinity both fail isfinite of the sum.
        finite &= std::isfinite(l + r);
        left[i] = l;
        right[i] = r;
    }
    for (int c = 0; c < 2; ++c) {
        _lowPass[c] = lowPass[c];
        _previous[c] = previous[c];
        _crushPhase[c] = phase[c];
        _crushHeld[c] = held[c];
    }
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
        _lowPass[c] = 0.0f;
        _previous[c] = 0.0f;
        _crushPhase[c] = 0.0f;
        _crushHeld[c] = 0.0f;
    }
    _delay.reset();
    _sawNonFinite = false;
}
