// Tempo handling shared by the tempo-synced modulation LFO and the synced delay.
#pragma once

// The tempo button's own range; every tempo the engine reads passes through clampTempo.
constexpr float kMinTempo = 60.0f;
constexpr float kMaxTempo = 240.0f;
constexpr float kDefaultTempo = 120.0f;

// Number of note lengths a synced rate knob selects from ("1/64" .. "8").
constexpr int kNumSyncLengths = 22;

// Period of each synced note length, in bars of four beats, shortest first.
extern const float kSyncBars[kNumSyncLengths];

// Clamps a tempo to 60..240 BPM. A broken preset can carry 0, a negative or a NaN tempo,
// which would divide by zero in the synced lengths; NaN gives the default 120.
float clampTempo(float bpm);

// Free-running LFO rate in Hz from the "mlfo:rate" lane value r (0..1 gives 0..32 Hz).
float lfoFreeRateHz(float r);

// Tempo-synced LFO rate in Hz: r = 1 gives a 1/64 bar period, r = 0 gives 8 bars.
// r is clamped to 0..1 (smoothing overshoot and negative modulation push it outside)
// and the table index to 0..21.
float lfoSyncRateHz(float r, float tempoBpm);

// Synced delay time in seconds: one to eight sixteenth notes chosen by the
// normalised "del:time" control value (0..1).
float delaySyncSeconds(float controlValue, float tempoBpm);

