// Output effects chain: the block loop with left and right side by side.
#include "dsp/Effects.h"

#include <bit>
#include <cassert>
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
typedef std::uint32_t LaneIndices __attribute__((vector_size(16)));
typedef float SamplePair __attribute__((vector_size(8)));

#define EFFECTS_INLINE inline __attribute__((always_inline))

EFFECTS_INLINE Lanes splat(float x)
{
    return Lanes{x, x, x, x};
}

EFFECTS_INLINE Lanes magnitude(Lanes v)
{
    return (Lanes)((LaneBits)v & 0x7fffffff);
}

// True when the mask is set in both lane 0 and lane 1.
EFFECTS_INLINE bool leftAndRight(LaneBits mask)
{
#if defined(__SSE__)
    return (__builtin_ia32_movmskps((Lanes)mask) & 3) == 3;
#else
    return mask[0] && mask[1];
#endif
}

// True when two parameter values differ in any bit (NaN included, and -0 from +0).
EFFECTS_INLINE bool changed(float before, float now)
{
    return std::bit_cast<std::uint32_t>(before) != std::bit_cast<std::uint32_t>(now);
}

// True when every value of a ramp equals the first one.
bool standsStill(const float* values, int frames)
{
    for (int i = 1; i < frames; ++i) {
        if (changed(values[0], values[i]))
            return false;
    }
    return true;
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
    if (__builtin_expect(!leftAndRight(quick), 0))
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
    // phase - 0 is phase exactly, so taking one off as (phase - 1 or 0) keeps Crusher's sums.
    const LaneBits take = phase > 1.0f;
    phase = (phase - (Lanes)(take & (LaneBits)splat(1.0f))) + crush;
    held = select(take, x, held);
    return held;
}

// The stereo delay's per-frame state with line A (left) in lane 0 and line B (right) in lane 1.
// Both lines always step together, so they share one write index.
struct DelayLanes {
    Lanes stage1;  // the two one-pole stages of each length glide
    Lanes stage2;
    Lanes last;    // each line's last output
    int writeIndex;
    Lanes feedbackLowPass;  // the same value in every lane
};

EFFECTS_INLINE DelayLanes delayLanes(const StereoDelay::Frame& f)
{
    assert(f.a.writeIndex == f.b.writeIndex);
    return DelayLanes{Lanes{f.a.stage1, f.b.stage1, 0.0f, 0.0f}, Lanes{f.a.stage2, f.b.stage2, 0.0f, 0.0f},
                      Lanes{f.a.lastOutput, f.b.lastOutput, 0.0f, 0.0f}, f.a.writeIndex, splat(f.feedbackLowPass)};
}

EFFECTS_INLINE StereoDelay::Frame delayFrameState(const DelayLanes& s)
{
    return StereoDelay::Frame{DelayLine::Head{s.writeIndex, s.last[0], s.stage1[0], s.stage2[0]},
                              DelayLine::Head{s.writeIndex, s.last[1], s.stage1[1], s.stage2[1]}, s.feedbackLowPass[0]};
}

// True when one more step of both length glides toward `target` changes neither stage: the
// glide has come to rest in float, and while the target stands still skipping it changes nothing.
bool glideAtRest(const DelayLanes& s, Lanes target, float coefficient)
{
    const Lanes stage1 = s.stage1 + (target - s.stage1) * coefficient;
    const Lanes stage2 = s.stage2 + (s.stage1 - s.stage2) * coefficient;
    return leftAndRight(((LaneBits)stage1 == (LaneBits)s.stage1) & ((LaneBits)stage2 == (LaneBits)s.stage2));
}

// One frame of the stereo delay on both lines (StereoDelay::process, the same arithmetic):
// the right line's output fed back high-passed into both, each line written, then read at its
// glided length (as it stood before this frame's glide step) with linear interpolation.
template <bool Glide>
EFFECTS_INLINE Lanes delayFrame(Lanes x, Lanes target, float feedback, float feedbackStep, float lengthCoefficient,
                                DelayLanes& s, float* memoryA, float* memoryB)
{
    // The feedback filter in every lane (the same value in each), from line B's last output.
    const Lanes z = feedback * __builtin_shufflevector(s.last, s.last, 1, 1, 1, 1);
    s.feedbackLowPass += (z - s.feedbackLowPass) * feedbackStep;
    const Lanes in = x + (z - s.feedbackLowPass);

    const Lanes position = (splat(static_cast<float>(s.writeIndex)) - s.stage2) + static_cast<float>(DelayLine::kSize);
    const LaneBits whole = __builtin_convertvector(position, LaneBits);
    const Lanes fraction = position - __builtin_convertvector(whole, Lanes);
    const LaneIndices first = (LaneIndices)whole & DelayLine::kMask;
    if constexpr (Glide) {
        const Lanes before = s.stage1;
        s.stage1 += (target - s.stage1) * lengthCoefficient;
        s.stage2 += (before - s.stage2) * lengthCoefficient;
    }

    DelayLine::write(memoryA, s.writeIndex, in[0]);
    DelayLine::write(memoryB, s.writeIndex, in[1]);
    s.writeIndex = (s.writeIndex + 1) & DelayLine::kMask;
    // Each line's two neighbouring samples in one load (the memory repeats its first sample
    // past the end): lanes hold a of A, a of B, b of A, b of B.
    SamplePair pairA;
    SamplePair pairB;
    __builtin_memcpy(&pairA, memoryA + first[0], sizeof pairA);
    __builtin_memcpy(&pairB, memoryB + first[1], sizeof pairB);
    const Lanes a = __builtin_shufflevector(pairA, pairB, 0, 2, 1, 3);
    const Lanes b = __builtin_shufflevector(a, a, 2, 3, 2, 3);
    s.last = a + (b - a) * fraction;
    return s.last;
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
    // The delay's length glide is skipped for the block when it has come to rest and the
    // time stands still (in a ramping block, another parameter may be the one that moves).
    const bool ramp = p.stride != 0;
    bool glide = true;
    if (!ramp || standsStill(p.delaySeconds, frames)) {
        const Lanes target{_delay.lengthA(p.delaySeconds[0]), _delay.lengthB(p.delaySeconds[0]), 0.0f, 0.0f};
        glide = !glideAtRest(delayLanes(_delay.frameState()), target, _delay.lengthCoefficient());
    }
    if (ramp)
        glide ? runBlock<true, true>(left, right, frames, p) : runBlock<true, false>(left, right, frames, p);
    else
        glide ? runBlock<false, true>(left, right, frames, p) : runBlock<false, false>(left, right, frames, p);
}

template <bool Ramp, bool Glide>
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
    DelayLanes delay = delayLanes(_delay.frameState());
    float* const memoryA = _delay.memoryA();
    float* const memoryB = _delay.memoryB();
    const float feedbackStep = _delay.feedbackStep();
    const float lengthCoefficient = _delay.lengthCoefficient();
    // In a ramping block each derived value is worked out again only when its parameters
    // changed from the frame before (the same values give the same bits).
    float drive = p.drive[0];
    float feed = p.driveFeed[0];
    float mix = p.delayMix[0];
    float seconds = p.delaySeconds[0];
    DriveTerms terms = driveTerms(drive, feed, stepValue);
    float weight = cosineMixWeight(_mixTable, mix);
    Lanes target{_delay.lengthA(seconds), _delay.lengthB(seconds), 0.0f, 0.0f};
    const float steadyCrush = p.crush[0];
    const float steadyFeedback = p.delayFeedback[0];
    bool finite = true;
    for (int i = 0; i < frames; ++i) {
        if constexpr (Ramp) {
            if (changed(drive, p.drive[i]) || changed(feed, p.driveFeed[i])) {
                drive = p.drive[i];
                feed = p.driveFeed[i];
                terms = driveTerms(drive, feed, stepValue);
            }
            if (changed(mix, p.delayMix[i])) {
                mix = p.delayMix[i];
                weight = cosineMixWeight(_mixTable, mix);
            }
            if (Glide && changed(seconds, p.delaySeconds[i])) {
                seconds = p.delaySeconds[i];
                target = Lanes{_delay.lengthA(seconds), _delay.lengthB(seconds), 0.0f, 0.0f};
            }
        }
        const Lanes in = Lanes{left[i], right[i], 0.0f, 0.0f} * kLevel;
        Lanes x = driveFrame(in, terms, step, lowPass, previous);
        x = crushFrame(x, Ramp ? p.crush[i] : steadyCrush, phase, held);
        const Lanes wet = delayFrame<Glide>(x, target, Ramp ? p.delayFeedback[i] : steadyFeedback, feedbackStep,
                                            lengthCoefficient, delay, memoryA, memoryB);
        x += weight * (wet - x);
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
    _delay.setFrameState(delayFrameState(delay));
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
