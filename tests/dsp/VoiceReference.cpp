// The scalar reference voice: the per-sample formulas one lane at a time, in float, in the
// order they are written.
#include "VoiceReference.h"

#include <cmath>
#include <initializer_list>

namespace voiceref {

namespace {

using Layout = TimbreTableLayout;

struct Crossfade {
    float weight[1024];
    Crossfade()
    {
        for (int i = 0; i < 1024; ++i)
            weight[i] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * M_PI * std::floor(i / 2.0) / 1023.0)));
    }
};
const Crossfade kCrossfade;

float clampf(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

}  // namespace

float crossfadeWeight(int i)
{
    return kCrossfade.weight[i];
}

float softClip(float x)
{
    const float y = clampf(x, -1.4142135f, 1.4142135f);
    return y - y * y * y / 6.0f;
}

void RefEnvelope::setCoefficients(const EnvelopeSettings& s, float sampleRate)
{
    const float a = s.attack, d = s.decay, r = s.release;
    attackRate = 1.0f - std::exp(-1.0f / (20.0f * a * a * a * a * sampleRate));
    decay = 1.0f - std::exp(-0.3f / (d * d * d * d * sampleRate));
    release = 1.0f - std::exp(-0.3f / (r * r * r * r * sampleRate));
    sustain = (1.0f - s.sustain) * (1.0f - s.sustain) * (1.0f - s.sustain);
}

void RefEnvelope::step(float scale)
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
    level = clampf(level, 0.0f, 1.0f);
}

void ReferenceVoice::prepareBlock(const VoiceBlockSettings& s, float rate)
{
    sampleRate = rate;
    const float d = s.unisonDetune;
    factor[0] = 1.0f + 1.0031399f * d;
    factor[1] = 1.0f + 2.0021973f * d;
    factor[2] = 1.0f + 3.0011361f * d;
    laneCount = s.unisonLanes;
    glideCoefficient = 1.0f - std::exp(-1000.0f / (s.glideMs * rate));
    amp.setCoefficients(s.amp, rate);
    filterEnv.setCoefficients(s.filter, rate);
    filterMode = s.filterMode;
    table = s.timbreTable;
}

void ReferenceVoice::start(int note, float detune, bool phaseReset)
{
    fadeLength = 0;
    fadePosition = 0;
    if (isRendering()) {
        const VoiceControls previous = lastArguments;
        for (int i = 0; i < 128; ++i) {
            renderSample(previous);
            fadeLeft[i] = left * (1.0f - static_cast<float>(i) / 129.0f);
            fadeRight[i] = right * (1.0f - static_cast<float>(i) / 129.0f);
        }
        fadeLength = 128;
    }
    slotPosition = targetSlotPosition;
    framePosition = targetFramePosition;
    detuneHz = detune;
    currentNote = targetNote = static_cast<float>(note);
    for (RefEnvelope* e : {&amp, &filterEnv}) {
        e->gate = true;
        e->attackPhase = true;
        e->level = 0.0f;
    }
    for (int k = 0; k < 4; ++k) {
        feedback[k] = stage1[k] = stage2[k] = stage3[k] = stage4[k] = 0.0f;
        if (phaseReset) {
            phaseIndex[k] = 0;
            phaseFraction[k] = 0.0f;
        }
    }
}

void ReferenceVoice::release()
{
    amp.gate = false;
    filterEnv.gate = false;
}

float ReferenceVoice::readTable(int level, int slot, int frame, int p, float u) const
{
    const std::int16_t* row =
        table + level * Layout::kLevelSize + (slot * Layout::kFrames + frame) * Layout::kRowLength;
    const float a = row[p];
    const float b = row[p + 1];
    return a + (b - a) * u;
}

void ReferenceVoice::renderSample(const VoiceControls& c)
{
    // 1. Restart fade: nothing else moves.
    if (fadePosition < fadeLength) {
        left = fadeLeft[fadePosition];
        right = fadeRight[fadePosition];
        ++fadePosition;
        return;
    }
    // 2.
    lastArguments = c;

    // 3. Read positions, used before their advance.
    const int slotFixed = static_cast<int>(slotPosition);
    const int frameFixed = static_cast<int>(framePosition);
    slotPosition += slotIncrement;
    framePosition += frameIncrement;
    const int s = slotFixed >> 10;
    const float wS = crossfadeWeight(slotFixed & 1023);
    const int r = frameFixed >> 10;
    const float wF = crossfadeWeight(frameFixed & 1023);
    // A neighbour past the last slot or frame reads the last one (its weight is 0 there).
    const int s1 = s + 1 <= Layout::kSlots - 1 ? s + 1 : Layout::kSlots - 1;
    const int r1 = r + 1 <= Layout::kFrames - 1 ? r + 1 : Layout::kFrames - 1;

    // 4. Frequency. The exponent is a product with 1/12 rather than a quotient: the two differ
    // in the last bit for some pitches, and a frequency one bit apart moves the phase apart by
    // about a thousandth of a sample per second, which would soon outgrow the tolerance.
    const float f = 440.0f * std::exp2((currentNote + c.bendSemitones - 69.0f) * (1.0f / 12.0f)) + detuneHz;
    const float laneFactor[4] = {1.0f, factor[0], factor[1], factor[2]};
    const float g = 0.9f * clampf(c.cutoff + filterEnv.level * c.filterAmount, 0.0f, 1.0f);

    float out[4];
    for (int k = 0; k < 4; ++k) {
        const float hz = f * c.pitchRatio * laneFactor[k];
        // 5. Band level from the float's exponent.
        const int L = std::ilogb(hz) - 5 < 0 ? 0 : (std::ilogb(hz) - 5 > 7 ? 7 : std::ilogb(hz) - 5);
        bandLevel[k] = L;

        // 6. Table read.
        float osc = 0.0f;
        if (table) {
            const int p = phaseIndex[k];
            const float u = phaseFraction[k];
            const float A = readTable(L, s, r, p, u);
            const float C2 = readTable(L, s, r1, p, u);
            const float B = readTable(L, s1, r, p, u);
            const float D = readTable(L, s1, r1, p, u);
            const float AC = A + (C2 - A) * wF;
            const float BD = B + (D - B) * wF;
            osc = (AC + (BD - AC) * wS) * (1.0f / 32767.0f);
        }
        oscillator[k] = osc;

        // 7. Phase.
        float u = phaseFraction[k] + hz * (1024.0f / sampleRate);
        phaseIndex[k] = (phaseIndex[k] + static_cast<int>(u)) & 1023;
        u -= static_cast<float>(static_cast<int>(u));
        phaseFraction[k] = u;

        // 8. Filter: feedback, then the four stages twice.
        const float fbNew = feedback[k] + 0.19036899f * (10.0f * c.resonance * stage4[k] - feedback[k]);
        const float input = osc * c.drive - 0.5f * (fbNew + softClip(feedback[k]));
        feedback[k] = fbNew;
        for (int pass = 0; pass < 2; ++pass) {
            stage1[k] = softClip(stage1[k] + g * (input - stage1[k]));
            stage2[k] += g * (stage1[k] - stage2[k]);
            stage3[k] += g * (stage2[k] - stage3[k]);
            stage4[k] += g * (stage3[k] - stage4[k]);
        }

        // 9. Output by the filter mode, times the amplitude level before its step.
        float y;
        if (filterMode == 1)
            y = (stage4[k] - stage1[k]) * 10.0f / 17.0f;
        else if (filterMode == 2)
            y = (input - stage4[k]) * 5.0f / 17.0f;
        else
            y = stage4[k];
        out[k] = y * amp.level * c.volume;
    }

    // 10. Lanes to stereo.
    if (laneCount == 4) {
        left = out[0] + out[2];
        right = out[1] + out[3];
    } else if (laneCount == 2) {
        left = out[0];
        right = out[1];
    } else {
        left = right = out[0];
    }

    // 11. Envelopes, amplitude then filter.
    amp.step();
    filterEnv.step();
    // 12. Glide.
    currentNote += (targetNote - currentNote) * glideCoefficient;
}

}  // namespace voiceref
