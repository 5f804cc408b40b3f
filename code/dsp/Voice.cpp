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

inline Vec4f vmin(Vec4f a, Vec4f b)
{
#if defined(__SSE2__)
    return (Vec4f)_mm_min_ps((__m128)a, (__m128)b);
#else
    return Vec4f{std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2]), std::min(a[3], b[3])};
#endif
}

inline Vec4f vmax(Vec4f a, Vec4f b)
{
#if defined(__SSE2__)
    return (Vec4f)_mm_max_ps((__m128)a, (__m128)b);
#else
    return Vec4f{std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
#endif
}

// Soft saturation: y - y^3/6 on y clamped to +-sqrt(2) (where the curve flattens out).
inline Vec4f saturate(Vec4f x)
{
    const Vec4f y = vmin(vmax(x, splat(-kSqrt2)), splat(kSqrt2));
    return y - y * y * y * splat(1.0f / 6.0f);
}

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

    if (synth.lfoRestart.load(std::memory_order_relaxed))
        lfo.resetPhase();
    filterFeedback = Vec4f{};
    stage1 = stage2 = stage3 = stage4 = Vec4f{};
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

void Voice::renderSample(const VoiceControls& c)
{
    // 1. A restart fade plays the old note's last frames; the new note waits.
    if (static_cast<unsigned>(fadePosition) < static_cast<unsigned>(fadeLength)) {
        lastLeft = fadeLeft[fadePosition];
        lastRight = fadeRight[fadePosition];
        ++fadePosition;
        return;
    }
    lastControls = c;

    // 3. Read positions (this frame uses the values before the advance).
    int s, r;
    float wS, wF;
    splitPosition(slotPosition, Layout::kSlots - 1, s, wS);
    splitPosition(framePosition, Layout::kFrames - 1, r, wF);
    slotPosition += slotIncrement;
    framePosition += frameIncrement;
    const int s1 = std::min(s + 1, Layout::kSlots - 1);
    const int r1 = std::min(r + 1, Layout::kFrames - 1);

    // 4. Lane frequencies.
    const float f = 440.0f * std::exp2((currentNote + c.bendSemitones - 69.0f) * (1.0f / 12.0f)) + detuneOffsetHz;
    const float fr = f * c.pitchRatio;
    const Vec4f laneHz = Vec4f{fr, fr * unisonFactor[0], fr * unisonFactor[1], fr * unisonFactor[2]};

    // 5./6. Band level per lane from the exponent bits, then the bilinear table read.
    Vec4f osc = {};
    if (_table) {
        const Vec4i bits = (Vec4i)laneHz;
        const int rowA = (s * Layout::kFrames + r) * Layout::kRowLength;
        const int rowC = (s * Layout::kFrames + r1) * Layout::kRowLength;
        const int rowB = (s1 * Layout::kFrames + r) * Layout::kRowLength;
        const int rowD = (s1 * Layout::kFrames + r1) * Layout::kRowLength;
        Vec4f a0, a1, b0, b1, c0, c1, d0, d1;
        for (int k = 0; k < kLanes; ++k) {
            const std::int16_t* level = _table + levelFromBits(bits[k]) * Layout::kLevelSize;
            const int p = phaseIndex[k];
            a0[k] = level[rowA + p];
            a1[k] = level[rowA + p + 1];
            c0[k] = level[rowC + p];
            c1[k] = level[rowC + p + 1];
            b0[k] = level[rowB + p];
            b1[k] = level[rowB + p + 1];
            d0[k] = level[rowD + p];
            d1[k] = level[rowD + p + 1];
        }
        const Vec4f u = phaseFraction;
        const Vec4f A = a0 + (a1 - a0) * u;
        const Vec4f C2 = c0 + (c1 - c0) * u;
        const Vec4f B = b0 + (b1 - b0) * u;
        const Vec4f D = d0 + (d1 - d0) * u;
        const Vec4f AC = A + (C2 - A) * wF;
        const Vec4f BD = B + (D - B) * wF;
        osc = (AC + (BD - AC) * wS) * splat(3.0518509e-05f);  // 1 / 32767
    }

    // 7. Phase.
    {
        Vec4f u = phaseFraction + laneHz * splat(tablePhasePerHz);
        const Vec4i whole = __builtin_convertvector(u, Vec4i);
        phaseIndex = (phaseIndex + whole) & 1023;
        phaseFraction = u - __builtin_convertvector(whole, Vec4f);
    }

    // 8. Filter: resonance feedback, then the four stages twice per sample.
    const Vec4f fbOld = filterFeedback;
    filterFeedback = fbOld + splat(0.19036899f) * (splat(10.0f * c.resonance) * stage4 - fbOld);
    const Vec4f input = osc * c.drive - splat(0.5f) * (filterFeedback + saturate(fbOld));
    const float g = 0.9f * std::clamp(c.cutoff + filterEnv.level * c.filterAmount, 0.0f, 1.0f);
    const Vec4f gv = splat(g);
    for (int pass = 0; pass < 2; ++pass) {
        stage1 = saturate(stage1 + gv * (input - stage1));
        stage2 += gv * (stage1 - stage2);
        stage3 += gv * (stage2 - stage3);
        stage4 += gv * (stage3 - stage4);
    }

    // 9. Filter mode and amplitude.
    Vec4f lanes;
    switch (_filterMode) {
    case 1: lanes = (stage4 - stage1) * splat(10.0f / 17.0f); break;
    case 2: lanes = (input - stage4) * splat(5.0f / 17.0f); break;
    default: lanes = stage4; break;
    }
    lanes *= splat(amp.level * c.volume);

    // 10. Lanes to stereo.
    if (unisonLanes >= 4) {
        lastLeft = lanes[0] + lanes[2];
        lastRight = lanes[1] + lanes[3];
    } else if (unisonLanes == 2) {
        lastLeft = lanes[0];
        lastRight = lanes[1];
    } else {
        lastLeft = lastRight = lanes[0];
    }

    // 11. Envelopes, 12. glide.
    amp.step();
    filterEnv.step();
    currentNote += (targetNote - currentNote) * glideCoefficient;
}
