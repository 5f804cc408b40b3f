// The four-track's global timing values.
#include "fourtrack/FourTrackTiming.h"

#include "dsp/EngineRates.h"

#include <cmath>

float fourTrackBpm = 120.0f;
// 240 / 120 gives 2 s for a four-beat bar, times 44100 gives 88200 samples. These start values
// assume 44100 until computeBarTiming runs.
float samplesPerBar = 240.0f / 120.0f * 44100.0f;
double invSamplesPerBar = 1.0f / (240.0f / 120.0f * 44100.0f);
float pixelsPerBar = 32.0f;
float scrollOffset = 0.0f;
float masterGain = 0.0f;
std::atomic<float> masterGainTarget{0.0f};
float masterGainCoeff = 1.0f - std::exp(-100.0f / 44100.0f);
std::atomic<int> transportBlinkCounter{0};

void computeBarTiming(float bpm)
{
    fourTrackBpm = bpm;
    // Seconds per four-beat bar: 90 bpm gives 2.667 s.
    const float bar = 240.0f / bpm;
    samplesPerBar = bar * SR;
    invSamplesPerBar = 1.0f / (bar * SR);  // in float, then stored as double
}
