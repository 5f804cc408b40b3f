// Building blocks of the factory timbre generator: harmonic spectra and band-limited
// single cycles of 1024 samples, and the per-frame finishing (DC, level).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace timbregen {

constexpr int kCycle = 1024;
constexpr int kFrames = 16;
// Highest harmonic a factory cycle holds: at the lowest table level (notes below 64 Hz)
// harmonic 340 stays below 21.8 kHz.
constexpr int kMaxHarmonic = 340;

using Cycle = std::vector<float>; // kCycle samples

// Amplitude and phase per harmonic 1..kMaxHarmonic (index 0 unused).
// A harmonic k contributes amp[k] x sin(2 pi k p + phase[k]), p the cycle position 0..1.
struct Spectrum {
    Spectrum();
    std::vector<double> amp;
    std::vector<double> phase;
    // Adds a partial at a (possibly fractional) harmonic position: the energy goes to
    // the two nearest harmonics, weighted by nearness (folding an inharmonic partial
    // into a single cycle).
    void addFolded(double position, double amplitude, double phaseRadians);
};

// The cycle of a spectrum (harmonics above kMaxHarmonic ignored).
Cycle renderSpectrum(const Spectrum& spectrum);

// The spectrum of a waveform given as a function of the cycle position 0..1, evaluated
// 16 times oversampled so that its corners alias nothing into the kept harmonics.
Spectrum analyseShape(const std::function<double(double)>& shape);

// A waveform function rendered through analyseShape (band-limited, periodic, no DC).
Cycle renderShape(const std::function<double(double)>& shape);

// Removes DC, tapers harmonics from 240 up to kMaxHarmonic, so every cycle is a clean
// periodic band-limited signal.
void cleanCycle(Cycle& cycle);

// Scales a cycle so that its peak is at most `peak` and its RMS at most `rms`.
void levelCycle(Cycle& cycle, double peak, double rms);

// Small deterministic random source (same numbers on every machine and library).
class Random {
public:
    explicit Random(uint32_t seed) : _state(seed * 2654435761u + 12345u) {}
    // Uniform in [0, 1).
    double next()
    {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return double(_state) / 4294967296.0;
    }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    uint32_t _state;
};

// Elementary naive shapes of the position p (0..1); renderShape band-limits them.
double sawShape(double p);               // falling ramp 1 -> -1 (harmonics in phase)
double pulseShape(double p, double width); // +1 for p < width, else -1
double triangleShape(double p);
double sineShape(double p);

// Smooth interpolation helpers.
double lerp(double a, double b, double t);
double smoothStep(double t);

// A formant envelope: gain at harmonic k for formants (centre harmonic, width, gain).
struct Formant {
    double centre; // in harmonics
    double width;  // in harmonics
    double gain;
};
double formantGain(const std::vector<Formant>& formants, double k);

constexpr double kPi = 3.14159265358979323846;

} // namespace timbregen
