// A scalar voice written straight from the voice's per-sample formulas, one statement per
// formula and one unison lane at a time, for the tests to hold the engine's vector kernels
// against. It reads the same int16 timbre table layout but interpolates with a float
// fraction and reads all four rows around the read position on every sample, where the engine
// uses 14-bit fixed-point weights and, while the position stands still, one premixed row.
//
// Only what a voice does per sample and at a note start is here: the per-block coefficients
// come from the same envelope, glide and unison formulas, worked out in this file too.
#pragma once

#include "dsp/Voice.h"

#include <cstdint>

namespace voiceref {

// The crossfade weight C[i] = 0.5 (1 - cos(2 pi floor(i / 2) / 1023)), i = 0..1023.
float crossfadeWeight(int i);

// sc(x) = y - y^3 / 6 with y = x held to +-sqrt(2).
float softClip(float x);

struct RefEnvelope {
    bool gate = false;
    bool attackPhase = false;
    float level = 0.0f;
    float attackRate = 0.0f;
    float decay = 0.0f;
    float release = 0.0f;
    float sustain = 0.0f;

    // Attack rate 1 - exp(-1 / (20 A^4 SR)), decay and release 1 - exp(-0.3 / (x^4 SR)),
    // sustain level (1 - S)^3, in float.
    void setCoefficients(const EnvelopeSettings& s, float sampleRate);
    // One step with every rate times `scale` (1 per sample; the modulation envelope steps
    // once per block with NStep).
    void step(float scale = 1.0f);
};

class ReferenceVoice {
public:
    // Per block: what the engine's preamble hands the voice.
    void prepareBlock(const VoiceBlockSettings& s, float sampleRate);

    // A note start: a sounding voice first renders 128 frames of its old note into the fade
    // buffers with its last arguments, scaled by 1 - i / 129. `phaseReset` zeroes the lanes'
    // phases. The read positions jump to their targets.
    void start(int note, float detuneHz, bool phaseReset);
    void release();
    bool isRendering() const { return amp.gate || amp.level > 0.00001f || amp.level < -0.00001f; }

    // One stereo frame into left/right.
    void renderSample(const VoiceControls& c);

    // --- state ---
    const std::int16_t* table = nullptr;
    float sampleRate = 44100.0f;

    float feedback[4] = {}, stage1[4] = {}, stage2[4] = {}, stage3[4] = {}, stage4[4] = {};
    float detuneHz = 0.0f;
    float currentNote = 69.0f, targetNote = 69.0f, glideCoefficient = 0.0f;
    RefEnvelope amp, filterEnv;

    float slotPosition = 0.0f, framePosition = 0.0f;
    float targetSlotPosition = 0.0f, targetFramePosition = 0.0f;
    float slotIncrement = 0.0f, frameIncrement = 0.0f;

    float factor[3] = {1.0f, 1.0f, 1.0f};
    int laneCount = 1;
    int filterMode = 0;

    int phaseIndex[4] = {};
    float phaseFraction[4] = {};

    VoiceControls lastArguments;
    float fadeLeft[128] = {}, fadeRight[128] = {};
    int fadeLength = 0, fadePosition = 0;

    float left = 0.0f, right = 0.0f;
    // Of the last frame that was rendered (not faded): each lane's oscillator value and band
    // level.
    float oscillator[4] = {};
    int bandLevel[4] = {};

private:
    float readTable(int level, int slot, int frame, int p, float u) const;
};

}  // namespace voiceref
