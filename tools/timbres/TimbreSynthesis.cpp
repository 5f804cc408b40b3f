// Spectra, band-limited shapes and cycle finishing for the factory timbre generator.
#include "TimbreSynthesis.h"

#include "dsp/Fft.h"

#include <algorithm>
#include <cmath>

namespace timbregen {

namespace {

// Factor by which analyseShape samples the shape: 1024 × 16 = 16384 points per cycle.
constexpr int kOversample = 16;
constexpr int kTaperStart = 240;

// Raised-cosine weight per harmonic: 1 up to 240, 0 above kMaxHarmonic, and in between
// 0.5(1+cos(πx)) with x = (k−240)/101. For example, k = 290 gives about 0.51, and k = 340 gives
// about 0.0002, so the top harmonic is nearly but not exactly silent.
double taper(int k)
{
    if (k <= kTaperStart)
        return 1.0;
    if (k > kMaxHarmonic)
        return 0.0;
    const double x = double(k - kTaperStart) / double(kMaxHarmonic + 1 - kTaperStart);
    return 0.5 * (1.0 + std::cos(kPi * x));
}

} // namespace

Spectrum::Spectrum() : amp(kMaxHarmonic + 1, 0.0), phase(kMaxHarmonic + 1, 0.0) {}

void Spectrum::addFolded(double position, double amplitude, double phaseRadians)
{
    // A partial at position 3.25 puts amplitude·√0.75 ≈ 0.87a on harmonic 3 and amplitude·√0.25 =
    // 0.5a on harmonic 4. The squares sum to a², so energy is kept.
    const int below = int(std::floor(position));
    const double frac = position - below;
    const auto add = [&](int k, double a) {
        if (k < 1 || k > kMaxHarmonic || a == 0.0)
            return;
        // Add as phasors so that partials landing on one harmonic combine properly.
        const double re = amp[k] * std::cos(phase[k]) + a * std::cos(phaseRadians);
        const double im = amp[k] * std::sin(phase[k]) + a * std::sin(phaseRadians);
        amp[k] = std::hypot(re, im);
        phase[k] = std::atan2(im, re);
    };
    add(below, amplitude * std::sqrt(1.0 - frac));
    add(below + 1, amplitude * std::sqrt(frac));
}

Cycle renderSpectrum(const Spectrum& spectrum)
{
    // sin(theta + phi) = cos(theta + phi - pi/2); the inverse of a packed spectrum with
    // bin k = A e^(i psi) gives sum A cos(2 pi k j / n + psi) (see RealFft's scaling).
    static const RealFft fft(kCycle);
    std::vector<float> data(kCycle, 0.0f);
    // The loop stops at whichever is lower, Nyquist (512) or kMaxHarmonic. Each kept harmonic is
    // weighted by the same taper that cleanCycle applies.
    for (int k = 1; k < kCycle / 2 && k <= kMaxHarmonic; ++k) {
        const double a = spectrum.amp[k] * taper(k);
        const double psi = spectrum.phase[k] - kPi / 2;
        data[2 * k] = float(a * std::cos(psi));
        data[2 * k + 1] = float(a * std::sin(psi));
    }
    fft.inverse(data.data());
    return data;
}

Spectrum analyseShape(const std::function<double(double)>& shape)
{
    const int n = kCycle * kOversample;
    static const RealFft fft(n);
    std::vector<float> data(n);
    for (int j = 0; j < n; ++j)
        data[j] = float(shape(double(j) / n));
    // The forward bins are n/2 times the harmonic amplitude, so they are scaled by 2/n. Adding π/2
    // undoes the −π/2 that renderSpectrum subtracts.
    fft.forward(data.data());
    Spectrum s;
    for (int k = 1; k <= kMaxHarmonic; ++k) {
        const double re = data[2 * k] * 2.0 / n;
        const double im = data[2 * k + 1] * 2.0 / n;
        s.amp[k] = std::hypot(re, im);
        s.phase[k] = std::atan2(im, re) + kPi / 2;
    }
    return s;
}

Cycle renderShape(const std::function<double(double)>& shape)
{
    return renderSpectrum(analyseShape(shape));
}

void cleanCycle(Cycle& cycle)
{
    static const RealFft fft(kCycle);
    fft.forward(cycle.data());
    // This clears the first packed pair, which removes DC.
    cycle[0] = 0.0f;
    cycle[1] = 0.0f;
    for (int k = 1; k < kCycle / 2; ++k) {
        cycle[2 * k] *= float(taper(k));
        cycle[2 * k + 1] *= float(taper(k));
    }
    fft.inverse(cycle.data());
    for (float& v : cycle)
        v *= 2.0f / kCycle;
}

void levelCycle(Cycle& cycle, double peak, double rms)
{
    double maxAbs = 0.0, sum = 0.0;
    for (float v : cycle) {
        maxAbs = std::max(maxAbs, double(std::fabs(v)));
        sum += double(v) * v;
    }
    const double r = std::sqrt(sum / cycle.size());
    if (maxAbs <= 0.0 || r <= 0.0)
        return;
    // Taking the smaller gain keeps both limits, and the gain can also raise a quiet cycle. For
    // example, peak 0.9 and RMS 0.2 against 0.7 and 0.3 give min(0.78, 1.5) = 0.78.
    const double gain = std::min(peak / maxAbs, rms / r);
    for (float& v : cycle)
        v = float(v * gain);
}

double sawShape(double p) { return 1.0 - 2.0 * p; }
double pulseShape(double p, double width) { return p < width ? 1.0 : -1.0; }
double triangleShape(double p)
{
    const double q = p - std::floor(p);
    // The shape wraps p into 0..1 and then rises 0→1 up to q = 0.25, falls to −1 at 0.75, and
    // climbs back to 0.
    return q < 0.25 ? 4 * q : (q < 0.75 ? 2.0 - 4 * q : 4 * q - 4.0);
}
double sineShape(double p) { return std::sin(2 * kPi * p); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }
double smoothStep(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double formantGain(const std::vector<Formant>& formants, double k)
{
    double g = 0.0;
    for (const Formant& f : formants) {
        const double d = (k - f.centre) / f.width;
        // Each formant adds a Gaussian bump that equals its gain at the centre and about 0.61 ×
        // gain one width away.
        g += f.gain * std::exp(-0.5 * d * d);
    }
    return g;
}

} // namespace timbregen
