// Octave band-limiting of one frame: forward FFT, half-cosine roll-off, inverse FFT.
#include "dsp/BandLimit.h"

#include "dsp/Fft.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

constexpr int kRollOffBins = 8;

int bandEdge(int count, int level)
{
    // The clamp keeps the shift defined; with count 1024, level 1 gives last 256 and level 7 gives
    // last 4.
    const int shift = std::clamp(level, 0, 30);
    return (count / 2) >> shift;
}

} // namespace

float bandLimitGain(int count, int level, int bin)
{
    const int last = bandEdge(count, level);
    // Example with count 1024 and level 1: last 256 and start 248, so bins 248 to 255 roll off; at
    // bin = start the cosine is −1, giving gain 1.
    const int start = std::max(0, last - kRollOffBins);
    if (bin < start)
        return 1.0f;
    if (bin >= last)
        return 0.0f;
    const double pi = std::acos(-1.0);
    return float(0.5 * (1.0 - std::cos(pi + pi * (bin - start) / kRollOffBins)));
}

void bandLimitOctave(const RealFft& fft, float* data, int count, int level)
{
    assert(count == fft.size());
    fft.forward(data);
    data[0] = 0.0f; // DC
    data[1] = 0.0f; // Nyquist
    const int half = count / 2;
    const int last = bandEdge(count, level);
    // Starts at bin 1 at the lowest, because data[0] and data[1] hold DC and Nyquist. At level 7
    // (last 4), bins 1 to 3 get 0.962, 0.854 and 0.691, since bandLimitGain counts its ramp from
    // 0.
    const int start = std::max(1, last - kRollOffBins);
    for (int k = start; k < half; ++k) {
        const float gain = bandLimitGain(count, level, k);
        data[2 * k] *= gain;
        data[2 * k + 1] *= gain;
    }
    fft.inverse(data);
    const float scale = 2.0f / float(count);
    for (int i = 0; i < count; ++i)
        data[i] *= scale;
}

void bandLimitOctave(float* data, int count, int level)
{
    bandLimitOctave(timbreFft(), data, count, level);
}
