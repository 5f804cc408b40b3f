// The real FFT against a naive DFT: packing, scaling and round trip over several sizes.
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// X[k] = sum x[j] e^(-2 pi i j k / n), in double, packed like RealFft's output.
std::vector<double> naivePackedDft(const std::vector<float>& x)
{
    const int n = int(x.size());
    const double pi = std::acos(-1.0);
    std::vector<double> out(n);
    for (int k = 0; k <= n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j) {
            const double a = 2.0 * pi * double(j) * double(k) / n;
            re += x[j] * std::cos(a);
            im -= x[j] * std::sin(a);
        }
        if (k == 0)
            out[0] = re;
        else if (k == n / 2)
            out[1] = re;
        else {
            out[2 * k] = re;
            out[2 * k + 1] = im;
        }
    }
    return out;
}

std::vector<float> randomSignal(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = dist(rng);
    return x;
}

} // namespace

class RealFftSizes : public ::testing::TestWithParam<int> {};

TEST_P(RealFftSizes, ForwardMatchesNaiveDft)
{
    const int n = GetParam();
    const std::vector<float> x = randomSignal(n, 1234u + unsigned(n));
    const std::vector<double> expected = naivePackedDft(x);
    std::vector<float> data = x;
    RealFft(n).forward(data.data());
    // Float error grows like log2(n) roundings on values of size about sqrt(n).
    const double tolerance = 2e-6 * std::sqrt(double(n)) * std::log2(double(n)) + 1e-6;
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(data[i], expected[i], tolerance) << "n=" << n << " index " << i;
}

TEST_P(RealFftSizes, InverseReturnsSignalTimesHalfLength)
{
    const int n = GetParam();
    const std::vector<float> x = randomSignal(n, 99u + unsigned(n));
    std::vector<float> data = x;
    const RealFft fft(n);
    fft.forward(data.data());
    fft.inverse(data.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(data[i] * 2.0f / float(n), x[i], 2e-6 * std::log2(double(n)));
}

TEST_P(RealFftSizes, InverseOfSpectrumMatchesNaiveSynthesis)
{
    // A packed spectrum with every slot set; the inverse must give (n/2) x the signal
    // whose forward transform that spectrum is.
    const int n = GetParam();
    const std::vector<float> x = randomSignal(n, 7u + unsigned(n));
    const std::vector<double> spectrum = naivePackedDft(x);
    std::vector<float> data(spectrum.begin(), spectrum.end());
    RealFft(n).inverse(data.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(data[i], x[i] * n / 2.0, 4e-6 * n) << "n=" << n << " index " << i;
}

INSTANTIATE_TEST_SUITE_P(RealFft, RealFftSizes, ::testing::Values(4, 8, 16, 64, 256, 1024));

TEST(RealFft, PackingOfKnownSignals)
{
    // DC 0.5, a cosine at bin 3 of amplitude 1 and a sine at bin 5 of amplitude 2, and
    // the alternating Nyquist term of amplitude 0.25.
    const int n = 1024;
    const double pi = std::acos(-1.0);
    std::vector<float> data(n);
    for (int j = 0; j < n; ++j)
        data[j] = float(0.5 + std::cos(2 * pi * 3 * j / n) + 2.0 * std::sin(2 * pi * 5 * j / n) +
                        0.25 * ((j & 1) ? -1.0 : 1.0));
    timbreFft().forward(data.data());
    EXPECT_NEAR(data[0], 0.5 * n, 1e-2);
    EXPECT_NEAR(data[1], 0.25 * n, 1e-2);
    EXPECT_NEAR(data[6], n / 2.0, 1e-2);
    EXPECT_NEAR(data[7], 0.0, 1e-2);
    EXPECT_NEAR(data[10], 0.0, 1e-2);
    EXPECT_NEAR(data[11], -2.0 * n / 2.0, 1e-2); // sine: negative imaginary part
    EXPECT_EQ(timbreFft().size(), 1024);
}
