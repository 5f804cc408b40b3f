// Voice: note start, release and glide; the per-block coefficients and envelope settings.
// The frame loop that renders the voices is in VoiceRun.cpp.
#include "dsp/Voice.h"

#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "util/Clock.h"

#include <cmath>

namespace {

using Vec4f = VoiceVec4f;
using Vec4i = VoiceVec4i;

inline int levelFromBits(std::int32_t bits)
{
    // floor(log2(f)) - 5 from the exponent field; the sign bit is masked off, so a negative
    // frequency counts by its magnitude, zero lands on 0 and NaN or infinity on 7.
    const int level = ((bits >> 23) & 0xff) - 127 - 5;
    return level < 0 ? 0 : (level > 7 ? 7 : level);
}

}  // namespace

void VoiceEnvelope::setCoefficients(const EnvelopeSettings& s)
{
    if (s == settings && settingsRate == SR)
        return;
    settings = s;
    settingsRate = SR;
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
    const float ms = s.glideMs >= 1.0f ? s.glideMs : 1.0f;
    if (ms != glideMs || SR != glideRate) {
        glideMs = ms;
        glideRate = SR;
        glideCoefficient = 1.0f - std::exp(-1000.0f / (ms * SR));
    }

    amp.setCoefficients(s.amp);
    filterEnv.setCoefficients(s.filter);
    modEnv.setCoefficients(s.mod);

    runFilterMode = (s.filterMode >= 0 && s.filterMode <= 2) ? s.filterMode : 0;  // broken presets: low-pass
    runTable = s.timbreTable;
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
