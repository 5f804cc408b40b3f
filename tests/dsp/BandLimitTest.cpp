// One call of bandLimitOctave: which harmonics survive each level, with the roll-off gains.
#include "dsp/BandLimit.h"
#include "support/SignalLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kN = 1024;
const double kPi = std::acos(-1.0);

std::vector<float> harmonic(int bin, double phase)
{
    std::vector<float> x(kN);
    for (int j = 0; j < kN; ++j)
        x[j] = float(0.8 * std::cos(2 * kPi * bin * j / kN + phase));
    return x;
}

// Amplitude of harmonic `bin` in x, relative to 0.8 (projection onto cos and sin).
double relativeAmplitude(const std::vector<float>& x, int bin)
{
    double c = 0.0, s = 0.0;
    for (int j = 0; j < kN; ++j) {
        c += x[j] * std::cos(2 * kPi * bin * j / kN);
        s += x[j] * std::sin(2 * kPi * bin * j / kN);
    }
    return std::sqrt(c * c + s * s) * 2.0 / kN / 0.8;
}

} // namespace

TEST(BandLimit, HarmonicsSurviveOrRollOffPerLevel)
{
    struct Case {
        int level;
        int bin;
        double gain;
    };
    // last = 512 >> level; the eight bins below last roll off, last and above vanish.
    const Case cases[] = {
        {1, 1, 1.0},    {1, 200, 1.0},  {1, 248, 1.0},  {1, 249, 0.962}, {1, 252, 0.5},
        {1, 255, 0.038}, {1, 256, 0.0}, {1, 300, 0.0},  {1, 511, 0.0},
        {2, 120, 1.0},  {2, 121, 0.962}, {2, 124, 0.5}, {2, 128, 0.0},
        {3, 56, 1.0},   {3, 58, 0.854}, {3, 62, 0.146}, {3, 64, 0.0},
        {4, 24, 1.0},   {4, 26, 0.854}, {4, 31, 0.038}, {4, 32, 0.0},
        {5, 8, 1.0},    {5, 9, 0.962},  {5, 12, 0.5},   {5, 16, 0.0},
        {6, 1, 0.962},  {6, 2, 0.854},  {6, 4, 0.5},    {6, 7, 0.038}, {6, 8, 0.0},
        {7, 1, 0.962},  {7, 2, 0.854},  {7, 3, 0.691},  {7, 4, 0.0},   {7, 5, 0.0},
    };
    for (const Case& c : cases) {
        std::vector<float> x = harmonic(c.bin, 0.3 * c.bin);
        bandLimitOctave(x.data(), kN, c.level);
        EXPECT_NEAR(relativeAmplitude(x, c.bin), c.gain, 1e-3)
            << "level " << c.level << " bin " << c.bin;
        EXPECT_NEAR(bandLimitGain(kN, c.level, c.bin), c.gain, 1e-3);
        // Nothing else appears: the output is the one harmonic at that gain.
        EXPECT_NEAR(rmsOf(x), 0.8 / std::sqrt(2.0) * c.gain, 1e-3);
    }
}

TEST(BandLimit, RemovesDcAndNyquist)
{
    for (int level = 1; level <= 7; ++level) {
        std::vector<float> x(kN);
        for (int j = 0; j < kN; ++j)
            x[j] = 0.4f + ((j & 1) ? -0.3f : 0.3f);
        bandLimitOctave(x.data(), kN, level);
        EXPECT_LT(*std::max_element(x.begin(), x.end(), [](float a, float b) {
            return std::fabs(a) < std::fabs(b);
        }), 1e-5f) << "level " << level;
    }
}

TEST(BandLimit, MixOfHarmonicsKeepsOnlyThePassBand)
{
    // Harmonics 1..511 at equal amplitude: after level 4 (last = 32) the energy is the
    // sum of the squared gains of bins 1..31.
    std::vector<float> x(kN, 0.0f);
    for (int k = 1; k < 512; ++k)
        for (int j = 0; j < kN; ++j)
            x[j] += float(0.01 * std::cos(2 * kPi * k * j / kN + 0.7 * k));
    bandLimitOctave(x.data(), kN, 4);
    double expected = 0.0;
    for (int k = 1; k < 512; ++k)
        expected += std::pow(bandLimitGain(kN, 4, k), 2.0) * 0.01 * 0.01 / 2.0;
    EXPECT_NEAR(rmsOf(x), std::sqrt(expected), 1e-4);
    EXPECT_LT(relativeAmplitude(x, 32), 1e-5);
    EXPECT_LT(relativeAmplitude(x, 100), 1e-5);
}
