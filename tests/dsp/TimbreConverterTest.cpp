// The level chain of the converter: each level band-limits what the level before left,
// and frame 15 (repeated as frame 16) passes each level's roll-off twice.
#include "dsp/BandLimit.h"
#include "dsp/TimbreConverter.h"
#include "dsp/TimbreTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const double kPi = std::acos(-1.0);

// Amplitude of harmonic `bin` in one stored frame, in units of full scale (32760).
double storedAmplitude(const std::vector<int16_t>& levels, int level, int frame, int bin)
{
    const int16_t* x = levels.data() + level * kTimbreLevelSamples + frame * kTimbreFrameSamples;
    double c = 0.0, s = 0.0;
    for (int j = 0; j < kTimbreCycle; ++j) {
        c += x[j] * std::cos(2 * kPi * bin * j / kTimbreCycle);
        s += x[j] * std::sin(2 * kPi * bin * j / kTimbreCycle);
    }
    return std::sqrt(c * c + s * s) * 2.0 / kTimbreCycle / 32760.0;
}

} // namespace

TEST(TimbreConverter, LevelsAreChainedAndFrameFifteenIsLimitedTwice)
{
    // A quiet sine (tanh is then linear to 0.1 %) at harmonic `bin` in every frame.
    const double amplitude = 0.05;
    for (int bin : {3, 7, 13, 20, 100}) {
        std::vector<float> work(32768, 0.0f);
        for (int f = 0; f < kTimbreSourceFrames; ++f)
            for (int j = 0; j < kTimbreCycle; ++j)
                work[f * kTimbreCycle + j] = float(amplitude * std::sin(2 * kPi * bin * j / kTimbreCycle + 0.4 * f));
        std::vector<int16_t> levels(kTimbreSlotSamples);
        convertTimbreFrames(work.data(), levels.data());

        double once = 1.0;  // frames 0..14: every level's gain once
        double twice = 1.0; // frame 16: every level's gain twice
        for (int level = 0; level < kTimbreLevels; ++level) {
            const double g = level == 0 ? 1.0 : bandLimitGain(kTimbreCycle, level, bin);
            const double frame15 = twice * g; // the levels before twice, this one once
            once *= g;
            twice *= g * g;
            const double tolerance = 2e-4 + 2e-3 * amplitude;
            EXPECT_NEAR(storedAmplitude(levels, level, 0, bin), amplitude * once, tolerance)
                << "bin " << bin << " level " << level;
            EXPECT_NEAR(storedAmplitude(levels, level, 9, bin), amplitude * once, tolerance)
                << "bin " << bin << " level " << level;
            EXPECT_NEAR(storedAmplitude(levels, level, 15, bin), amplitude * frame15, tolerance)
                << "bin " << bin << " level " << level;
            EXPECT_NEAR(storedAmplitude(levels, level, 16, bin), amplitude * twice, tolerance)
                << "bin " << bin << " level " << level;
        }
    }
}

TEST(TimbreConverter, StoredSamplesAreTanhScaledAndTruncated)
{
    struct Case {
        float x;
        int16_t stored;
    };
    const Case cases[] = {{0.0f, 0},         {0.5f, int16_t(int(std::tanh(0.5f) * 32760.0f))},
                          {-0.5f, int16_t(int(std::tanh(-0.5f) * 32760.0f))},
                          {1.0f, 24949},     {-1.0f, -24949},
                          {100.0f, 32760},   {-100.0f, -32760},
                          {INFINITY, 32760}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(timbreSampleFromFloat(c.x), c.stored) << c.x;
}
