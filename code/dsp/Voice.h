// Voice: one note of the four-voice engine.
//
// A voice owns four unison oscillator lanes reading the band-limited timbre table (slot and
// frame crossfaded in two dimensions), a four-stage saturating low-pass filter per lane run
// twice per sample, and three envelopes (amplitude, filter, modulation). The voices that
// sound are rendered together over runs of frames (renderRun): the sixteen lanes of four
// voices are computed as vectors of 4, 8 or 16 floats, the widest the machine supports
// (chosen at load time), with every state kept in registers for the run; all widths give the
// same samples.
//
// Threads: everything runs on the audio thread. start/release/retarget come from the event
// step or MIDI input before the engine lock; prepareBlock, the control steps and renderSample
// run inside the locked part of the block. Per block: envelope, glide and unison
// coefficients, the modulation envelope and the per-voice control smoothers. Per sample:
// table read, filter, amplitude and filter envelopes, glide.
#pragma once

#include "dsp/ModLfo.h"
#include "dsp/OnePole.h"

#include <cstdint>

class Synth;

using VoiceVec4f = float __attribute__((vector_size(16)));
using VoiceVec4i = std::int32_t __attribute__((vector_size(16)));

// Layout of the band-limited timbre table the voices read: [level][slot][frame][sample],
// int16. Sample 1024 repeats sample 0 and frame 16 follows frame 15, so interpolation never
// leaves a row. Slot 8 is the preview (or a copy of slot 7); slot 9 stays silent.
struct TimbreTableLayout {
    static constexpr int kLevels = 8;
    static constexpr int kSlots = 10;
    static constexpr int kFrames = 17;
    static constexpr int kRowLength = 1025;
    static constexpr int kLevelSize = kSlots * kFrames * kRowLength;
    static constexpr int kTotalSize = kLevels * kLevelSize;
};

// Arguments of one note start, named (the order of the event fields differs).
struct NoteStart {
    int noteId = 0;
    int note = 0;
    int channel = -1;  // -1 = any
    float touch = 0.0f;
    float pressure = 0.0f;
    float velocity = 0.0f;
    float inclination = 0.0f;
    bool stylus = false;
};

// Moves a sounding note without a new attack: the pitch glides, the controls are targets.
struct NoteRetarget {
    int note = 0;
    int channel = -1;
    float pitch = 0.0f;  // note number, may be fractional
    float touch = 0.0f;
    float pressure = 0.0f;
    float inclination = 0.0f;
    bool stylus = false;
};

// Per-frame inputs of renderSample: each parameter's lane value for this voice.
struct VoiceControls {
    float cutoff = 0.0f;      // "fil:cutoff" 0..1
    float resonance = 0.0f;   // "fil:res" 0..1
    float filterAmount = 0.0f;// "fil:amt" -1..1
    float drive = 0.0f;       // "fil:drive" 0..8
    float pitchRatio = 1.0f;  // 1 + "vco:pitch1" + "vco:pitch5" + noise
    float bendSemitones = 0.0f;
    float volume = 0.0f;      // "vol"
};

// The controls of up to four voices for one frame, side by side: column k for the k-th voice
// of a run.
struct alignas(16) VoiceControlFrame {
    float cutoff[4] = {};
    float resonance[4] = {};
    float filterAmount[4] = {};
    float drive[4] = {};
    float pitchRatio[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float bendSemitones[4] = {};
    float volume[4] = {};

    void set(int k, const VoiceControls& c)
    {
        cutoff[k] = c.cutoff;
        resonance[k] = c.resonance;
        filterAmount[k] = c.filterAmount;
        drive[k] = c.drive;
        pitchRatio[k] = c.pitchRatio;
        bendSemitones[k] = c.bendSemitones;
        volume[k] = c.volume;
    }
    VoiceControls column(int k) const
    {
        VoiceControls c;
        c.cutoff = cutoff[k];
        c.resonance = resonance[k];
        c.filterAmount = filterAmount[k];
        c.drive = drive[k];
        c.pitchRatio = pitchRatio[k];
        c.bendSemitones = bendSemitones[k];
        c.volume = volume[k];
        return c;
    }
};

// The four-stage filter's state, one value per unison lane.
struct VoiceFilterState {
    VoiceVec4f feedback = {};
    VoiceVec4f stage1 = {};
    VoiceVec4f stage2 = {};
    VoiceVec4f stage3 = {};
    VoiceVec4f stage4 = {};
};

// Attack, decay, sustain, release settings, each 0..1 (the envelope widgets' values).
struct EnvelopeSettings {
    float attack = 0.1f;
    float decay = 0.1f;
    float sustain = 0.0f;
    float release = 0.1f;
    bool operator==(const EnvelopeSettings&) const = default;
};

struct VoiceEnvelope {
    bool gate = false;
    bool attackPhase = false;
    float level = 0.0f;
    float attackRate = 0.0f;
    float decay = 0.0f;
    float release = 0.0f;
    float sustain = 0.0f;

    // Per-block coefficients from the settings at the current SR (worked out again only when
    // the settings or the rate have changed).
    void setCoefficients(const EnvelopeSettings& settings);
    EnvelopeSettings settings;  // what the coefficients were worked out from
    float settingsRate = 0.0f;  // and at which rate (0: not yet)
    // One step with every rate multiplied by `scale` (1 per sample, NStep per block).
    void step(float scale = 1.0f)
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
        level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    }
};

// What the engine hands every voice once per block.
struct VoiceBlockSettings {
    float unisonDetune = 0.0f;  // "uni:detune" lane value of this voice
    int unisonLanes = 1;        // 1, 2 or 4
    float glideMs = 1.0f;       // "scl:glide" lane 0
    int filterMode = 0;         // "fil:hp": 0 low-pass, 1 band, 2 high-pass
    EnvelopeSettings amp;
    EnvelopeSettings filter;
    EnvelopeSettings mod;
    const std::int16_t* timbreTable = nullptr;  // TimbreTableLayout; null = silent
};

class Voice {
public:
    static constexpr int kLanes = 4;
    static constexpr int kFadeFrames = 128;

    Voice();

    // Trail colour of the engine's voice number 0..3 (each voice its own hue).
    void assignTrailColour(int voiceNumber);

    // --- notes ---
    void start(const NoteStart& n, Synth& synth);
    void release();
    void retarget(const NoteRetarget& r);

    // Sounding or still releasing: the engine renders it.
    bool isRendering() const { return amp.gate || amp.level > 0.00001f || amp.level < -0.00001f; }

    // --- per block (inside the engine lock) ---
    void prepareBlock(const VoiceBlockSettings& settings);
    // The modulation envelope's block step and the four control smoothers (only while the
    // mod matrix is bound).
    void stepBlockControls();

    // --- per frame ---
    // One stereo frame into lastLeft/lastRight.
    void renderSample(const VoiceControls& c)
    {
        Voice* self = this;
        renderFrame(&self, &c, 1);
    }
    // One frame of several voices at once (controls[i] for voices[i]), side by side; the same
    // samples as renderSample on each. A voice in its restart fade plays the fade instead.
    static constexpr int kMaxPack = 4;
    static void renderFrame(Voice* const* voices, const VoiceControls* controls, int count);

    // A run of frames of up to four voices side by side, in voice order. Voice k reads its
    // controls for frame f in column k of controls[f x controlStride] (a stride of 0 holds
    // them for the run). Each frame draws one pitch-noise value per voice from *noiseSeed, in voice order,
    // onto the pitch ratio (null: none); adds the voices' frames into left[f] and right[f]
    // (null: not wanted) and leaves each voice's last frame in lastLeft/lastRight. Ends early,
    // after the frame at whose end a voice has fallen silent, so that the caller can leave it
    // out. Returns the frames rendered: 0 when the voices read different tables. No voice may
    // be in its restart fade.
    static int renderRun(Voice* const* voices, int count, const VoiceControlFrame* controls, int controlStride,
                         std::uint32_t* noiseSeed, float* left, float* right, int frames);

    // Voices per vector (1, 2 or 4: vectors of 4, 8 or 16 floats), the widest the machine
    // supports unless set lower. setPackWidth is for tests and benchmarks, never while the
    // engine renders; it never goes beyond widestPackWidth. Every width gives the same samples.
    static int packWidth();
    static int widestPackWidth();
    static void setPackWidth(int voicesPerPack);

    // Band level 0..7 for a frequency: floor(log2(f)) - 5 from the float's exponent bits
    // (0 below 64 Hz, 7 from 4096 Hz; zero, negative and NaN frequencies stay in range).
    static int bandLevel(float hz);
    static VoiceVec4i bandLevels(VoiceVec4f hz);

    // --- state (fields read and written by the engine, the pad and the matrix) ---
    // Filter state per unison lane.
    VoiceFilterState filter;
    float detuneOffsetHz = 0.0f;  // -0.3..0.3
    float currentNote = 69.0f;
    float targetNote = 69.0f;
    float glideCoefficient;
    float glideMs = 0.0f;       // what the coefficient was worked out from (0: not yet)
    float glideRate = 0.0f;
    VoiceEnvelope amp;
    VoiceEnvelope filterEnv;
    VoiceEnvelope modEnv;

    // ---- modulation LFO state (modulation unit adds its ModLfo here) ----
    ModLfo lfo;

    // Timbre read positions, in 1/1024 of a slot (0..8192) or frame (0..16384).
    float slotPosition = 0.0f;
    float framePosition = 0.0f;
    float padY = 0.0f;  // normalised pad position, matrix "position-y"
    float padX = 0.0f;  // matrix "position-x"
    float targetSlotPosition = 0.0f;
    float targetFramePosition = 0.0f;
    float slotIncrement = 0.0f;   // per sample
    float frameIncrement = 0.0f;  // per sample

    int noteId = 0;  // 0 = no note
    double startTime = 0.0;
    float trailRed = 1.0f, trailGreen = 1.0f, trailBlue = 1.0f;
    int note = 0;
    int channel = -1;

    // XY pad orbit and path state.
    float orbitPhase = 0.0f;
    float pathPosition = 0.0f;
    float pathDirection = 1.0f;
    float padPositionX = 0.0f;
    float padPositionY = 0.0f;
    OnePole pathZ;

    OnePole touch;
    OnePole pressure;
    OnePole inclination;
    float velocity = 0.0f;
    bool stylus = false;

    float unisonFactor[3] = {1.0f, 1.0f, 1.0f};  // lanes 1..3 (lane 0 is 1)
    int unisonLanes = 1;

    // Set by start: the pad's trail for this voice begins a new stroke (the pad owns the
    // trail and empties it under the engine lock when it sees this).
    bool trailNewStroke = false;

    bool freshNote = false;
    VoiceControls lastControls;

    float fadeLeft[kFadeFrames] = {};
    float fadeRight[kFadeFrames] = {};
    int fadeLength = 0;
    int fadePosition = 0;

    float lastLeft = 0.0f;
    float lastRight = 0.0f;

    VoiceVec4i phaseIndex = {};  // 0..1023 per lane
    VoiceVec4f phaseFraction = {};

    // Kept by the frame loop: the last note pitch (bend included) and its frequency before
    // detune, reused while the pitch does not move (not a number: the first frame computes).
    float runCachedPitch = __builtin_nanf("");
    float runCachedHz = 0.0f;
    // From the block settings: filter mode 0..2 and the timbre table (null = silent).
    int runFilterMode = 0;
    const std::int16_t* runTable = nullptr;
    // Also kept by the frame loop: while the read position stands still, the four rows around
    // it mixed into one row per band level, and what they were mixed from.
    struct MixedRows {
        std::int16_t samples[TimbreTableLayout::kLevels][TimbreTableLayout::kRowLength] = {};
        const std::int16_t* table = nullptr;
        std::uint32_t generation = 0;
        float slotPosition = -1.0f;
        float framePosition = -1.0f;
    };
    MixedRows runMixed;
    // And while it moves within one pair of slots and frames: for each band level and sample
    // p, the samples p and p + 1 of the four rows around it side by side (row A, the next
    // frame's C, the next slot's B, both next D), one 16-byte read per lane and frame.
    struct CornerRows {
        std::int16_t samples[TimbreTableLayout::kLevels][1024][8] = {};
        const std::int16_t* table = nullptr;
        std::uint32_t generation = 0;
        int slot = -1;
        int frame = -1;
    };
    CornerRows runCorners;
};
