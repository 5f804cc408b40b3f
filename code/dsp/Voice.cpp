// Voice: note start, release and glide; the per-block coefficients; the four-lane wavetable
// oscillator, saturating filter and envelopes rendered one frame at a time.
#include "dsp/Voice.h"

#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "util/Clock.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Wide vectors only pass between always-inlined helpers, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using Vec4f = VoiceVec4f;
using Vec4i = VoiceVec4i;
using Layout = TimbreTableLayout;

// Crossfade weights between neighbouring slots or frames: a raised cosine from 0 to just
// below 1, each value twice (1024 entries over 512 steps).
struct CrossfadeTable {
    float weight[1024];
    CrossfadeTable()
    {
        for (int i = 0; i < 1024; ++i)
            weight[i] = 0.5f * (1.0f - std::cos(2.0f * static_cast<float>(M_PI) * static_cast<float>(i / 2) / 1023.0f));
    }
};
const CrossfadeTable kCrossfade;

constexpr float kSqrt2 = 1.4142135f;

inline Vec4f splat(float x) { return Vec4f{x, x, x, x}; }

inline int levelFromBits(std::int32_t bits)
{
    // floor(log2(f)) - 5 from the exponent field; the sign bit is masked off, so a negative
    // frequency counts by its magnitude, zero lands on 0 and NaN or infinity on 7.
    const int level = ((bits >> 23) & 0xff) - 127 - 5;
    return level < 0 ? 0 : (level > 7 ? 7 : level);
}

// Position in 1/1024 units to (index, crossfade weight), kept inside the table.
inline void splitPosition(float position, int maxIndex, int& index, float& weight)
{
    const float top = static_cast<float>(maxIndex * 1024);
    if (!(position > 0.0f))  // also catches NaN
        position = 0.0f;
    else if (position > top)
        position = top;
    const int fixed = static_cast<int>(position);
    index = fixed >> 10;
    weight = kCrossfade.weight[fixed & 1023];
}

}  // namespace

void VoiceEnvelope::setCoefficients(const EnvelopeSettings& s)
{
    // A setting of 0 divides by zero: exp(-inf) = 0 gives a coefficient of 1 (IEEE, never
    // -ffast-math), i.e. the stage completes within one step.
    const float a4 = s.attack * s.attack * s.attack * s.attack;
    const float d4 = s.decay * s.decay * s.decay * s.decay;
    const float r4 = s.release * s.release * s.release * s.release;
    attackRate = 1.0f - std::exp(-1.0f / (20.0f * a4 * SR));
    decay = 1.0f - std::exp(-0.3f / (d4 * SR));
    release = 1.0f - std::exp(-0.3f / (r4 * SR));
    const float inverse = 1.0f - s.sustain;
    sustain = inverse * inverse * inverse;
}

void VoiceEnvelope::step(float scale)
{
    if (!gate) {
        level -= level * release * scale;
    } else if (attackPhase) {
        level += attackRate * scale;
        if (level > 1.0f) {
            level = 1.0f;
            attackPhase = false;
        }
    } else {
        level += (sustain - level) * decay * scale;
    }
    level = std::clamp(level, 0.0f, 1.0f);
}

Voice::Voice()
{
    glideCoefficient = 1.0f - std::exp(-100.0f / SR);
    for (VoiceEnvelope* e : {&amp, &filterEnv, &modEnv}) {
        e->attackRate = 1.0f - std::exp(-500.0f / SR);
        e->decay = 1.0f - std::exp(-3000.0f / SR);
        e->release = 1.0f - std::exp(-3000.0f / SR);
        e->sustain = 0.0f;
    }
    pathZ.coefficient = 0.08f;
    touch.coefficient = 0.08f;
    pressure.coefficient = 0.08f;
    inclination.coefficient = 0.08f;
    assignTrailColour(0);
}

void Voice::assignTrailColour(int voiceNumber)
{
    const float h = voiceNumber == 0 ? 5.684163f
                                     : std::fmod(voiceNumber * 0.25f * 0.7f + 0.7f, 1.0f) * 5.98333f;
    const int k = static_cast<int>(std::floor(h));
    const float f = h - static_cast<float>(k);
    switch (k) {
    case 0: trailRed = 1.0f; trailGreen = 0.1f + 0.9f * f; trailBlue = 0.1f; break;
    case 1: trailRed = 1.0f - 0.9f * f; trailGreen = 1.0f; trailBlue = 0.1f; break;
    case 2: trailRed = 0.1f; trailGreen = 1.0f; trailBlue = 0.1f + 0.9f * f; break;
    case 3: trailRed = 0.1f; trailGreen = 1.0f - 0.9f * f; trailBlue = 1.0f; break;
    case 4: trailRed = 0.1f + 0.9f * f; trailGreen = 0.1f; trailBlue = 1.0f; break;
    default: trailRed = 1.0f; trailGreen = 0.1f; trailBlue = 1.0f - 0.9f * f; break;
    }
}

void Voice::start(const NoteStart& n, Synth& synth)
{
    freshNote = true;
    fadeLength = 0;
    fadePosition = 0;

    // A sounding voice plays 128 more frames of its old note, fading out, before the new one
    // begins: no click when a voice is stolen or restarted.
    if (isRendering()) {
        const VoiceControls previous = lastControls;
        for (int i = 0; i < kFadeFrames; ++i) {
            renderSample(previous);
            const float gain = 1.0f - static_cast<float>(i) / 129.0f;
            fadeLeft[i] = lastLeft * gain;
            fadeRight[i] = lastRight * gain;
        }
        fadeLength = kFadeFrames;
    }

    noteId = n.noteId;
    startTime = secondsSinceStart();
    note = n.note;
    channel = n.channel;
    slotPosition = targetSlotPosition;
    framePosition = targetFramePosition;

    // Random detune of up to +-0.3 Hz from the engine's generator.
    detuneOffsetHz = static_cast<float>(static_cast<std::int32_t>(synth.nextRandom())) * 0.3f * 4.656612873e-10f;

    currentNote = targetNote = static_cast<float>(n.note);  // no glide from the previous note
    touch.value = touch.target = n.touch;
    pressure.value = pressure.target = n.pressure;
    inclination.value = inclination.target = n.inclination;
    velocity = n.velocity;
    stylus = n.stylus;

    for (VoiceEnvelope* e : {&amp, &filterEnv, &modEnv}) {
        e->gate = true;
        e->attackPhase = true;
        e->level = 0.0f;
    }
    orbitPhase = 0.0f;
    pathPosition = 0.0f;
    pathDirection = 1.0f;

    // HOOK(modulation): when synth.lfoRestart is set, the voice's LFO phase becomes 0.
    filter = VoiceFilterState{};
    if (synth.phaseReset.load(std::memory_order_relaxed)) {
        phaseIndex = Vec4i{};
        phaseFraction = Vec4f{};
    }
    trailNewStroke = true;
}

void Voice::release()
{
    amp.gate = false;
    filterEnv.gate = false;
    modEnv.gate = false;
    noteId = 0;
}

void Voice::retarget(const NoteRetarget& r)
{
    note = r.note;
    channel = r.channel;
    targetNote = r.pitch;  // the pitch glides there
    touch.target = r.touch;
    pressure.target = r.pressure;
    inclination.target = r.inclination;
    stylus = r.stylus;
}

void Voice::prepareBlock(const VoiceBlockSettings& s)
{
    const float d = s.unisonDetune;
    unisonFactor[0] = 1.0f + 1.0031399f * d;
    unisonFactor[1] = 1.0f + 2.0021973f * d;
    unisonFactor[2] = 1.0f + 3.0011361f * d;
    unisonLanes = s.unisonLanes;

    // The smoothed glide time undershoots its 1 ms minimum (and may go below 0); a negative
    // coefficient would make the pitch diverge, so the time is held at 1 ms or more.
    const float glideMs = s.glideMs >= 1.0f ? s.glideMs : 1.0f;
    glideCoefficient = 1.0f - std::exp(-1000.0f / (glideMs * SR));

    amp.setCoefficients(s.amp);
    filterEnv.setCoefficients(s.filter);
    modEnv.setCoefficients(s.mod);

    _filterMode = (s.filterMode >= 0 && s.filterMode <= 2) ? s.filterMode : 0;  // broken presets: low-pass
    _table = s.timbreTable;
}

void Voice::stepBlockControls()
{
    pathZ.step();
    touch.step();
    pressure.step();
    inclination.step();
    modEnv.step(static_cast<float>(NStep));
}

int Voice::bandLevel(float hz)
{
    std::int32_t bits;
    static_assert(sizeof bits == sizeof hz);
    __builtin_memcpy(&bits, &hz, sizeof bits);
    return levelFromBits(bits);
}

VoiceVec4i Voice::bandLevels(VoiceVec4f hz)
{
    const Vec4i bits = (Vec4i)hz;
    return Vec4i{levelFromBits(bits[0]), levelFromBits(bits[1]), levelFromBits(bits[2]), levelFromBits(bits[3])};
}

// ---- per-frame rendering ----
//
// The oscillator part (positions, frequencies, table reads, phases) runs per voice on its four
// lanes. The filter is a long chain of dependent steps, so the voices that render in a frame
// go through it together: their lanes are joined side by side into one vector of 4, 8 or 16
// floats, which keeps several independent chains in flight (and uses wide registers where the
// machine has them). Every lane does the same arithmetic whatever the pack width, so the
// output does not depend on how many voices share a frame.

namespace {

// Float vectors of 4, 8 and 16 lanes (spelled out: an attribute on a dependent alias is lost).
template <int P>
struct Pack;

template <>
struct Pack<1> {
    typedef float V __attribute__((vector_size(16)));
    static V join(const Vec4f* x) { return x[0]; }
    static Vec4f part(V v, int) { return v; }
};

template <>
struct Pack<2> {
    typedef float V __attribute__((vector_size(32)));
    static V join(const Vec4f* x) { return __builtin_shufflevector(x[0], x[1], 0, 1, 2, 3, 4, 5, 6, 7); }
    static Vec4f part(V v, int j)
    {
        return j == 0 ? __builtin_shufflevector(v, v, 0, 1, 2, 3) : __builtin_shufflevector(v, v, 4, 5, 6, 7);
    }
};

template <>
struct Pack<4> {
    typedef float V __attribute__((vector_size(64)));
    typedef float V8 __attribute__((vector_size(32)));
    static V join(const Vec4f* x)
    {
        const V8 lo = __builtin_shufflevector(x[0], x[1], 0, 1, 2, 3, 4, 5, 6, 7);
        const V8 hi = __builtin_shufflevector(x[2], x[3], 0, 1, 2, 3, 4, 5, 6, 7);
        return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    static Vec4f part(V v, int j)
    {
        switch (j) {
        case 0: return __builtin_shufflevector(v, v, 0, 1, 2, 3);
        case 1: return __builtin_shufflevector(v, v, 4, 5, 6, 7);
        case 2: return __builtin_shufflevector(v, v, 8, 9, 10, 11);
        default: return __builtin_shufflevector(v, v, 12, 13, 14, 15);
        }
    }
};

// What the filter of one voice takes in a frame besides its state.
struct FilterInput {
    Vec4f osc;
    float g;             // 0.9 x clamp(cutoff + filter envelope x amount, 0, 1)
    float drive;
    float feedbackGain;  // 0.19036899 x 10 x resonance
};

template <typename V>
__attribute__((always_inline)) inline V saturatePack(V x)
{
    const V lo = V{} - kSqrt2;
    const V hi = V{} + kSqrt2;
    const V y = x < lo ? lo : (x > hi ? hi : x);
    return y - (y * y) * (y * (1.0f / 6.0f));
}

// The four-stage filter with resonance feedback, run twice, for P voices at once. Written as
// stage x (1 - g) + g x input so that one multiply and one add sit on the chain from one
// stage to the next. `filterInput` receives each voice's filter input (the high-pass mode
// needs it).
template <int P>
__attribute__((always_inline)) inline void runFilter(VoiceFilterState* const* states, const FilterInput* in,
                                                     Vec4f* filterInput)
{
    using K = Pack<P>;
    using V = typename K::V;
    static_assert(sizeof(V) == 16 * P);
    Vec4f t[P];
    auto gather = [&](Vec4f VoiceFilterState::*member) {
        for (int j = 0; j < P; ++j)
            t[j] = states[j]->*member;
        return K::join(t);
    };
    auto splatEach = [&](float FilterInput::*member) {
        for (int j = 0; j < P; ++j)
            t[j] = splat(in[j].*member);
        return K::join(t);
    };
    for (int j = 0; j < P; ++j)
        t[j] = in[j].osc;
    const V osc = K::join(t);
    const V g = splatEach(&FilterInput::g);
    const V drive = splatEach(&FilterInput::drive);
    const V feedbackGain = splatEach(&FilterInput::feedbackGain);
    const V fbOld = gather(&VoiceFilterState::feedback);
    V s1 = gather(&VoiceFilterState::stage1);
    V s2 = gather(&VoiceFilterState::stage2);
    V s3 = gather(&VoiceFilterState::stage3);
    V s4 = gather(&VoiceFilterState::stage4);

    const V keep = 1.0f - g;
    const V fbNew = fbOld * (1.0f - 0.19036899f) + feedbackGain * s4;
    const V input = osc * drive - 0.5f * saturatePack(fbOld) - 0.5f * fbNew;
    const V gIn = g * input;
    for (int pass = 0; pass < 2; ++pass) {
        s1 = saturatePack(s1 * keep + gIn);
        s2 = s2 * keep + g * s1;
        s3 = s3 * keep + g * s2;
        s4 = s4 * keep + g * s3;
    }
    for (int j = 0; j < P; ++j) {
        states[j]->feedback = K::part(fbNew, j);
        states[j]->stage1 = K::part(s1, j);
        states[j]->stage2 = K::part(s2, j);
        states[j]->stage3 = K::part(s3, j);
        states[j]->stage4 = K::part(s4, j);
        filterInput[j] = K::part(input, j);
    }
}

// Each width is compiled for the widest vectors the machine offers, chosen at load time.
// No variant fuses multiply and add, so all give the same samples.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define TESSARO_PACK_CLONES __attribute__((target_clones("avx512f", "avx2", "default"), noinline))
#else
#define TESSARO_PACK_CLONES __attribute__((noinline))
#endif

TESSARO_PACK_CLONES void filter1(VoiceFilterState* const* s, const FilterInput* in, Vec4f* out) { runFilter<1>(s, in, out); }
TESSARO_PACK_CLONES void filter2(VoiceFilterState* const* s, const FilterInput* in, Vec4f* out) { runFilter<2>(s, in, out); }
TESSARO_PACK_CLONES void filter4(VoiceFilterState* const* s, const FilterInput* in, Vec4f* out) { runFilter<4>(s, in, out); }

// Two neighbouring int16 samples from one 32-bit read: p in the low half, p + 1 in the high.
inline std::int32_t readPair(const std::int16_t* row)
{
    std::int32_t pair;
    __builtin_memcpy(&pair, row, sizeof pair);
    return pair;
}

}  // namespace

Vec4f Voice::oscillate(const VoiceControls& c)
{
    // Read positions (this frame uses the values before the advance).
    int s, r;
    float wS, wF;
    splitPosition(slotPosition, Layout::kSlots - 1, s, wS);
    splitPosition(framePosition, Layout::kFrames - 1, r, wF);
    slotPosition += slotIncrement;
    framePosition += frameIncrement;
    const int s1 = std::min(s + 1, Layout::kSlots - 1);
    const int r1 = std::min(r + 1, Layout::kFrames - 1);

    // Lane frequencies.
    const float f = 440.0f * std::exp2((currentNote + c.bendSemitones - 69.0f) * (1.0f / 12.0f)) + detuneOffsetHz;
    const float fr = f * c.pitchRatio;
    const Vec4f laneHz = Vec4f{fr, fr * unisonFactor[0], fr * unisonFactor[1], fr * unisonFactor[2]};

    // Band level per lane from the exponent bits, then the bilinear table read: samples p and
    // p + 1 of the four neighbouring (slot, frame) rows, interpolated by the phase fraction,
    // then across frames and slots.
    Vec4f osc = {};
    if (_table) {
        const Vec4i bits = (Vec4i)laneHz;
        const int rowA = (s * Layout::kFrames + r) * Layout::kRowLength;
        const int rowC = (s * Layout::kFrames + r1) * Layout::kRowLength;
        const int rowB = (s1 * Layout::kFrames + r) * Layout::kRowLength;
        const int rowD = (s1 * Layout::kFrames + r1) * Layout::kRowLength;
        const std::int16_t* l0 = _table + levelFromBits(bits[0]) * Layout::kLevelSize + phaseIndex[0];
        const std::int16_t* l1 = _table + levelFromBits(bits[1]) * Layout::kLevelSize + phaseIndex[1];
        const std::int16_t* l2 = _table + levelFromBits(bits[2]) * Layout::kLevelSize + phaseIndex[2];
        const std::int16_t* l3 = _table + levelFromBits(bits[3]) * Layout::kLevelSize + phaseIndex[3];
        const Vec4i pa = {readPair(l0 + rowA), readPair(l1 + rowA), readPair(l2 + rowA), readPair(l3 + rowA)};
        const Vec4i pb = {readPair(l0 + rowB), readPair(l1 + rowB), readPair(l2 + rowB), readPair(l3 + rowB)};
        const Vec4i pc = {readPair(l0 + rowC), readPair(l1 + rowC), readPair(l2 + rowC), readPair(l3 + rowC)};
        const Vec4i pd = {readPair(l0 + rowD), readPair(l1 + rowD), readPair(l2 + rowD), readPair(l3 + rowD)};
        const Vec4f u = phaseFraction;
        auto interpolate = [&u](Vec4i pair) {
            const Vec4f first = __builtin_convertvector((pair << 16) >> 16, Vec4f);  // sample p
            const Vec4f second = __builtin_convertvector(pair >> 16, Vec4f);         // sample p + 1
            return first + (second - first) * u;
        };
        const Vec4f A = interpolate(pa);
        const Vec4f B = interpolate(pb);
        const Vec4f C2 = interpolate(pc);
        const Vec4f D = interpolate(pd);
        const Vec4f AC = A + (C2 - A) * wF;
        const Vec4f BD = B + (D - B) * wF;
        osc = (AC + (BD - AC) * wS) * splat(3.0518509e-05f);  // 1 / 32767
    }

    // Phase.
    const Vec4f u = phaseFraction + laneHz * splat(tablePhasePerHz);
    const Vec4i whole = __builtin_convertvector(u, Vec4i);
    phaseIndex = (phaseIndex + whole) & 1023;
    phaseFraction = u - __builtin_convertvector(whole, Vec4f);
    return osc;
}

void Voice::finishFrame(Vec4f filterInput)
{
    Vec4f lanes;
    switch (_filterMode) {
    case 1: lanes = (filter.stage4 - filter.stage1) * splat(10.0f / 17.0f); break;
    case 2: lanes = (filterInput - filter.stage4) * splat(5.0f / 17.0f); break;
    default: lanes = filter.stage4; break;
    }
    lanes *= splat(amp.level * lastControls.volume);  // the level before this frame's step

    if (unisonLanes >= 4) {
        lastLeft = lanes[0] + lanes[2];
        lastRight = lanes[1] + lanes[3];
    } else if (unisonLanes == 2) {
        lastLeft = lanes[0];
        lastRight = lanes[1];
    } else {
        lastLeft = lastRight = lanes[0];
    }

    amp.step();
    filterEnv.step();
    currentNote += (targetNote - currentNote) * glideCoefficient;
}

void Voice::renderActive(Voice* const* voices, int count)
{
    FilterInput in[kMaxPack];
    VoiceFilterState* states[kMaxPack];
    VoiceFilterState spare;  // an unused slot of a pack of four computes on zeros
    Vec4f filterInput[kMaxPack];
    for (int j = 0; j < count; ++j) {
        Voice& v = *voices[j];
        const VoiceControls& c = v.lastControls;
        in[j].osc = v.oscillate(c);
        in[j].g = 0.9f * std::clamp(c.cutoff + v.filterEnv.level * c.filterAmount, 0.0f, 1.0f);
        in[j].drive = c.drive;
        in[j].feedbackGain = 0.19036899f * 10.0f * c.resonance;
        states[j] = &v.filter;
    }
    switch (count) {
    case 1: filter1(states, in, filterInput); break;
    case 2: filter2(states, in, filterInput); break;
    default:
        for (int j = count; j < kMaxPack; ++j) {
            in[j] = FilterInput{Vec4f{}, 0.0f, 0.0f, 0.0f};
            states[j] = &spare;
        }
        filter4(states, in, filterInput);
        break;
    }
    for (int j = 0; j < count; ++j)
        voices[j]->finishFrame(filterInput[j]);
}

void Voice::renderFrame(Voice* const* voices, const VoiceControls* controls, int count)
{
    Voice* active[kMaxPack];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        Voice& v = *voices[i];
        // A restart fade plays the old note's last frames; the new note waits.
        if (static_cast<unsigned>(v.fadePosition) < static_cast<unsigned>(v.fadeLength)) {
            v.lastLeft = v.fadeLeft[v.fadePosition];
            v.lastRight = v.fadeRight[v.fadePosition];
            ++v.fadePosition;
            continue;
        }
        v.lastControls = controls[i];
        active[n++] = &v;
        if (n == kMaxPack) {
            renderActive(active, n);
            n = 0;
        }
    }
    if (n > 0)
        renderActive(active, n);
}
