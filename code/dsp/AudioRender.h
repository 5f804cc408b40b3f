// Audio render entry: cuts a device request into engine blocks of NStep frames and taps the
// output for the XY pad's oscilloscope.
#pragma once

#include <atomic>

// Renders one engine block of interleaved stereo frames (frames <= NStep). The application
// installs its render chain here (appRenderAudio -> App::renderAudio -> Synth::render).
using BlockRenderFunction = void (*)(void* context, float* interleaved, int frames);

// Main thread, before the audio device starts. Null renders silence.
void setBlockRenderFunction(BlockRenderFunction function, void* context);

// The output device's render callback. Audio thread only. Renders `frames` interleaved stereo
// frames into `output` (2 x frames floats): blocks of NStep frames and one shorter last block,
// in passes of at most kMaxBlockFrames. Returns 0 (success).
int audioRenderProc(int frames, float* output);

// The oscilloscope ring: 128 output samples, written by the audio thread, read by the XY pad.
// Each entry is one relaxed 32-bit value: a drawn frame may mix samples of two passes.
constexpr int kScopeSamples = 128;
extern std::atomic<float> scopeSamples[kScopeSamples];
void pushScopeSample(float sample);

// Back to the start state (scope ring and tap phase zeroed). For tests.
void resetAudioRenderState();
