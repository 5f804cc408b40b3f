// Engine rate globals: sample rate, block sizes and the recorder capacity, derived from what
// the audio session grants.
#pragma once

class Mutex;

// Plain process-wide values read by the engine, the widgets' ramps, the recorders and the
// four-track. They change only in updateAudioRates (under the engine lock when one is given).
extern float SR;               // sample rate, Hz
extern float invSR;            // 1 / SR
extern float tablePhasePerHz;  // 1024 / SR: table phase advance per sample for 1 Hz
extern int N;                  // frames per hardware buffer
extern int ControlSteps;       // engine blocks per hardware buffer
extern int NStep;              // frames per engine block
extern int recorderFrames;     // phrase recorder capacity, frames
extern int preferredSampleRate;  // what the audio session is asked for, Hz
extern int preferredBufferSize;  // what the audio session is asked for, frames

// The engine renders at most this many frames per call (the render buffer's size).
constexpr int kMaxBlockFrames = 4096;

// Called after the rates changed (the application re-applies the tempo and re-allocates the
// phrase recorder). Runs on the thread that called updateAudioRates, outside the engine lock.
using AudioFormatChangedHandler = void (*)();
void setAudioFormatChangedHandler(AudioFormatChangedHandler handler);

// Recomputes the rate globals from the granted sample rate (Hz) and I/O buffer duration
// (seconds). A rate or a buffer length of 0 or less (or not a number) is ignored and the
// previous values stay. Returns true when the rates changed; then it prints
// "SR=%f N=%d ControlSteps=%d NStep=%d" and calls the format-changed handler.
// Any thread. When engineLock is given, the globals are swapped while it is held, so that
// no engine block sees half of the change.
bool updateAudioRates(double sampleRate, double ioBufferDuration, Mutex* engineLock = nullptr);

// Back to the load-time values (44100 Hz, 256 frames, ...). For tests and start-up.
void resetAudioRatesToDefaults();
