// Source cycles to band-limited table levels: tanh at level 0, chained FFT roll-offs above.
#include "dsp/TimbreConverter.h"

#include "dsp/BandLimit.h"
#include "dsp/Fft.h"
#include "dsp/TimbreTable.h"

#include <algorithm>
#include <cmath>

int16_t timbreSampleFromFloat(float x)
{
    // tanh keeps the stored value inside +-32760 for any input; NaN from a broken
    // source is stored as silence instead of an undefined conversion.
    const float y = std::tanh(x) * 32760.0f;
    if (!(y == y))
        return 0;
    return int16_t(int(y));
}

namespace {

void storeFrame(const float* cycle, int16_t* frame)
{
    for (int i = 0; i < kTimbreCycle; ++i)
        frame[i] = timbreSampleFromFloat(cycle[i]);
    frame[kTimbreCycle] = frame[0];
}

} // namespace

void convertTimbreFrames(float* source, int16_t* levels)
{
    const RealFft& fft = timbreFft();
    for (int k = 0; k < kTimbreFrames; ++k) {
        const float* cycle = source + kTimbreCycle * std::min(k, kTimbreSourceFrames - 1);
        storeFrame(cycle, levels + k * kTimbreFrameSamples);
    }
    for (int level = 1; level < kTimbreLevels; ++level) {
        int16_t* out = levels + level * kTimbreLevelSamples;
        for (int k = 0; k < kTimbreFrames; ++k) {
            float* cycle = source + kTimbreCycle * std::min(k, kTimbreSourceFrames - 1);
            bandLimitOctave(fft, cycle, kTimbreCycle, level);
            storeFrame(cycle, out + k * kTimbreFrameSamples);
        }
    }
}
