// Voice: note start, release and glide; the per-block coefficients; the four-lane wavetable
// oscillator, saturating filter and envelopes rendered one frame at a time.
#include "dsp/Voice.h"

// Wide vectors only pass between always-inlined helpers, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "util/Clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The wide variants below are compiled for machines with fused multiply-add; contracting
// a x b + c there would make their samples differ from the baseline build's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("fp-contract=off")
#endif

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

    if (synth.lfoRestart.load(std::memory_order_relaxed))
        lfo.resetPhase();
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
// The voices that render in a frame are computed together: their four lanes each are joined
// side by side into one vector of 4, 8 or 16 floats (one, two or four voices), so every step
// (lane frequencies, band levels, table addresses, interpolation, phase, the filter) is one
// wide operation and several independent filter chains are in flight at once. Only what is
// one value per voice (read positions, pitch, envelopes) stays scalar. Every lane does the
// same arithmetic whatever the pack width, so the output does not depend on how many voices
// share a frame, nor on the vector width the machine offers.

namespace {

using VoiceVec8f = float __attribute__((vector_size(32)));
using VoiceVec8i = std::int32_t __attribute__((vector_size(32)));

// Vectors of 4, 8 and 16 lanes with join (P four-lane parts to one) and part (back).
// Spelled out per width: an attribute on a dependent alias would be lost.
template <int P>
struct Pack;

template <>
struct Pack<1> {
    typedef float V __attribute__((vector_size(16)));
    typedef std::int32_t VI __attribute__((vector_size(16)));
    template <typename T>
    __attribute__((always_inline)) static auto join(const T* x) { return x[0]; }
    template <typename T>
    __attribute__((always_inline)) static auto part(T v, int) { return v; }
};

template <>
struct Pack<2> {
    typedef float V __attribute__((vector_size(32)));
    typedef std::int32_t VI __attribute__((vector_size(32)));
    template <typename T>
    __attribute__((always_inline)) static auto join(const T* x) { return __builtin_shufflevector(x[0], x[1], 0, 1, 2, 3, 4, 5, 6, 7); }
    template <typename T>
    __attribute__((always_inline)) static auto part(T v, int j)
    {
        return j == 0 ? __builtin_shufflevector(v, v, 0, 1, 2, 3) : __builtin_shufflevector(v, v, 4, 5, 6, 7);
    }
};

template <>
struct Pack<4> {
    typedef float V __attribute__((vector_size(64)));
    typedef std::int32_t VI __attribute__((vector_size(64)));
    template <typename T>
    __attribute__((always_inline)) static auto join(const T* x)
    {
        const auto lo = __builtin_shufflevector(x[0], x[1], 0, 1, 2, 3, 4, 5, 6, 7);
        const auto hi = __builtin_shufflevector(x[2], x[3], 0, 1, 2, 3, 4, 5, 6, 7);
        return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    template <typename T>
    __attribute__((always_inline)) static auto part(T v, int j)
    {
        switch (j) {
        case 0: return __builtin_shufflevector(v, v, 0, 1, 2, 3);
        case 1: return __builtin_shufflevector(v, v, 4, 5, 6, 7);
        case 2: return __builtin_shufflevector(v, v, 8, 9, 10, 11);
        default: return __builtin_shufflevector(v, v, 12, 13, 14, 15);
        }
    }
};

template <typename V>
__attribute__((always_inline)) inline V saturatePack(V x)
{
    const V lo = V{} - kSqrt2;
    const V hi = V{} + kSqrt2;
    const V y = x < lo ? lo : (x > hi ? hi : x);
    return y - (y * y) * (y * (1.0f / 6.0f));
}

// Two neighbouring int16 samples from one 32-bit read: p in the low half, p + 1 in the high.
inline std::int32_t readPair(const std::int16_t* at)
{
    std::int32_t pair;
    __builtin_memcpy(&pair, at, sizeof pair);
    return pair;
}

// A vector built lane by lane from f(0), f(1), ... in registers.
template <typename VI, typename F, std::size_t... Is>
__attribute__((always_inline)) inline VI buildVector(F f, std::index_sequence<Is...>)
{
    return VI{f(std::integral_constant<std::size_t, Is>{})...};
}

// Where a voice without a table reads: two zero samples.
const std::int16_t kSilentPair[2] = {0, 0};

}  // namespace

// Per-voice values of one frame that the wide part needs.
struct Voice::FrameSetup {
    const std::int16_t* table;  // kSilentPair when the voice has no table
    int rows[4];                // the four (slot, frame) rows: A, B (next slot), C (next frame), D
    float slotWeight;
    float frameWeight;
    float laneBaseHz;           // (f + detune) x pitch ratio
    float g;                    // 0.9 x clamp(cutoff + filter envelope x amount, 0, 1)
    float drive;
    float feedbackGain;         // 0.19036899 x 10 x resonance
};

__attribute__((always_inline)) inline void Voice::setupFrame(FrameSetup& out)
{
    const VoiceControls& c = lastControls;
    int s, r;
    splitPosition(slotPosition, Layout::kSlots - 1, s, out.slotWeight);
    splitPosition(framePosition, Layout::kFrames - 1, r, out.frameWeight);
    slotPosition += slotIncrement;  // this frame uses the positions before the advance
    framePosition += frameIncrement;
    const int s1 = std::min(s + 1, Layout::kSlots - 1);
    const int r1 = std::min(r + 1, Layout::kFrames - 1);
    out.rows[0] = (s * Layout::kFrames + r) * Layout::kRowLength;
    out.rows[1] = (s1 * Layout::kFrames + r) * Layout::kRowLength;
    out.rows[2] = (s * Layout::kFrames + r1) * Layout::kRowLength;
    out.rows[3] = (s1 * Layout::kFrames + r1) * Layout::kRowLength;
    out.table = _table ? _table : kSilentPair;

    // The note's frequency changes only while gliding or bending: keep the last one.
    const float pitch = currentNote + c.bendSemitones;
    if (!(pitch == _cachedPitch)) {
        _cachedPitch = pitch;
        _cachedHz = 440.0f * std::exp2((pitch - 69.0f) * (1.0f / 12.0f));
    }
    out.laneBaseHz = (_cachedHz + detuneOffsetHz) * c.pitchRatio;
    out.g = 0.9f * std::clamp(c.cutoff + filterEnv.level * c.filterAmount, 0.0f, 1.0f);
    out.drive = c.drive;
    out.feedbackGain = 0.19036899f * 10.0f * c.resonance;
}

__attribute__((always_inline)) inline void Voice::finishFrame(Vec4f filterInput)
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

// P voices (slots past `count` repeat the last voice and are dropped).
template <int P>
__attribute__((always_inline)) inline void Voice::renderPackKernel(Voice* const* voices, int count)
{
    using K = Pack<P>;
    using V = typename K::V;
    using VI = typename K::VI;
    static_assert(sizeof(V) == 16 * P && sizeof(VI) == 16 * P);
    constexpr int W = 4 * P;
    if (count < 1)
        return;

    FrameSetup setup[P];
    Voice* v[P];
    for (int j = 0; j < P; ++j) {
        v[j] = voices[j < count ? j : count - 1];
        if (j < count)
            v[j]->setupFrame(setup[j]);
        else if (j > 0)
            setup[j] = setup[j - 1];
    }

    Vec4f f4[P];
    Vec4i i4[P];
    auto joinF = [&](auto get) __attribute__((always_inline)) {
        for (int j = 0; j < P; ++j)
            f4[j] = get(j);
        return K::join(f4);
    };
    auto joinI = [&](auto get) __attribute__((always_inline)) {
        for (int j = 0; j < P; ++j)
            i4[j] = get(j);
        return K::join(i4);
    };

    // Lane frequencies (lane 0 x 1, lanes 1-3 x the unison factors) and band levels from
    // the exponent bits.
    const V laneHz = joinF([&](int j) {
        const Voice& x = *v[j];
        return splat(setup[j].laneBaseHz) * Vec4f{1.0f, x.unisonFactor[0], x.unisonFactor[1], x.unisonFactor[2]};
    });
    const VI exponent = (((VI)laneHz >> 23) & 0xff) - (127 + 5);
    const VI level = exponent < 0 ? VI{} : (exponent > 7 ? VI{} + 7 : exponent);
    const VI phase = joinI([&](int j) { return v[j]->phaseIndex; });
    const VI silent = joinI([&](int j) { return setup[j].table == kSilentPair ? Vec4i{} : Vec4i{} - 1; });
    const VI base = (level * Layout::kLevelSize + phase) & silent;

    // The bilinear table read: samples p and p + 1 of the four neighbouring rows. The pairs
    // go straight into vector registers (a detour through memory would stall the load).
    alignas(64) std::int32_t offsets[4][W];
    for (int corner = 0; corner < 4; ++corner) {
        const VI at = base + (joinI([&](int j) { return Vec4i{} + setup[j].rows[corner]; }) & silent);
        __builtin_memcpy(offsets[corner], &at, sizeof at);
    }
    const V u = joinF([&](int j) { return v[j]->phaseFraction; });
    auto interpolate = [&](int corner) __attribute__((always_inline)) {
        const std::int32_t* at = offsets[corner];
        const VI pair = buildVector<VI>([&](auto k) __attribute__((always_inline)) {
            return readPair(setup[k / 4].table + at[k]);
        }, std::make_index_sequence<W>{});
        const V first = __builtin_convertvector((pair << 16) >> 16, V);  // sample p
        const V second = __builtin_convertvector(pair >> 16, V);         // sample p + 1
        return first + (second - first) * u;
    };
    const V A = interpolate(0);
    const V B = interpolate(1);
    const V C2 = interpolate(2);
    const V D = interpolate(3);
    const V wF = joinF([&](int j) { return splat(setup[j].frameWeight); });
    const V wS = joinF([&](int j) { return splat(setup[j].slotWeight); });
    const V AC = A + (C2 - A) * wF;
    const V BD = B + (D - B) * wF;
    const V osc = (AC + (BD - AC) * wS) * 3.0518509e-05f;  // 1 / 32767

    // Phase.
    const V uNext = u + laneHz * tablePhasePerHz;
    const VI whole = __builtin_convertvector(uNext, VI);
    const VI phaseNext = (phase + whole) & 1023;
    const V fractionNext = uNext - __builtin_convertvector(whole, V);

    // Filter: resonance feedback, then the four stages twice, written as
    // stage x (1 - g) + g x input so that one multiply and one add sit on the chain from one
    // stage to the next.
    const V g = joinF([&](int j) { return splat(setup[j].g); });
    const V drive = joinF([&](int j) { return splat(setup[j].drive); });
    const V feedbackGain = joinF([&](int j) { return splat(setup[j].feedbackGain); });
    const V fbOld = joinF([&](int j) { return v[j]->filter.feedback; });
    V s1 = joinF([&](int j) { return v[j]->filter.stage1; });
    V s2 = joinF([&](int j) { return v[j]->filter.stage2; });
    V s3 = joinF([&](int j) { return v[j]->filter.stage3; });
    V s4 = joinF([&](int j) { return v[j]->filter.stage4; });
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

    for (int j = 0; j < count; ++j) {
        Voice& x = *v[j];
        x.phaseIndex = K::part(phaseNext, j);
        x.phaseFraction = K::part(fractionNext, j);
        x.filter.feedback = K::part(fbNew, j);
        x.filter.stage1 = K::part(s1, j);
        x.filter.stage2 = K::part(s2, j);
        x.filter.stage3 = K::part(s3, j);
        x.filter.stage4 = K::part(s4, j);
        x.finishFrame(K::part(input, j));
    }
}

namespace {
// Each width is compiled for the widest vectors the machine offers, chosen at load time.
// No variant fuses multiply and add, so all give the same samples.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define TESSARO_PACK_CLONES __attribute__((target_clones("avx512f", "avx2", "default"), noinline))
#else
#define TESSARO_PACK_CLONES __attribute__((noinline))
#endif
}  // namespace

TESSARO_PACK_CLONES void Voice::renderPack1(Voice* const* voices, int count) { renderPackKernel<1>(voices, count); }
TESSARO_PACK_CLONES void Voice::renderPack2(Voice* const* voices, int count) { renderPackKernel<2>(voices, count); }
TESSARO_PACK_CLONES void Voice::renderPack4(Voice* const* voices, int count) { renderPackKernel<4>(voices, count); }

namespace {
// How many voices share one vector: as many as fill the widest registers the machine has
// (four voices of four lanes in 512 bits, two in 256, one in 128). A vector wider than the
// registers is not merely split: GCC lowers its compares (the filter's saturation and the
// band-level clamp) one lane at a time through scalar compares and branches, which made a
// pack of four slower per voice than a pack of two on AVX2 and than single voices on SSE2.
int choosePackWidth()
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
    __builtin_cpu_init();  // this runs before main, ahead of the clone resolvers' own call
    if (__builtin_cpu_supports("avx512f"))
        return 4;
    if (__builtin_cpu_supports("avx2"))
        return 2;
#endif
    return 1;
}
int gPackWidth = choosePackWidth();
}  // namespace

int Voice::packWidth()
{
    return gPackWidth;
}

void Voice::setPackWidth(int voicesPerPack)
{
    gPackWidth = voicesPerPack >= 4 ? 4 : (voicesPerPack >= 2 ? 2 : 1);
}

void Voice::renderFrame(Voice* const* voices, const VoiceControls* controls, int count)
{
    Voice* active[kMaxPack];
    const int width = gPackWidth;
    int n = 0;
    auto flush = [&]() {
        if (n == 1)
            renderPack1(active, n);
        else if (n == 2)
            renderPack2(active, n);
        else if (n > 2)
            renderPack4(active, n);
        n = 0;
    };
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
        if (n == width)
            flush();
    }
    flush();
}
