// Real-input FFT of a power-of-two length, in place, with a packed half spectrum.
//
// Layout of a transformed buffer of n floats (X[k] = sum x[j] e^(-2 pi i j k / n)):
//   data[0]       = Re X[0]     (DC)
//   data[1]       = Re X[n/2]   (Nyquist)
//   data[2k]      = Re X[k]     for 1 <= k < n/2
//   data[2k + 1]  = Im X[k]
// The inverse takes the same layout and returns the signal multiplied by n/2, so a
// forward/inverse pair needs a final scaling by 2/n.
//
// Method: the n real samples are read as n/2 complex values (even samples real, odd
// samples imaginary), transformed by an iterative radix-2 complex FFT, and split into
// the real spectrum by one post-processing pass (and the reverse for the inverse).
//
// A RealFft holds only its tables, built by the constructor; forward() and inverse()
// change nothing but the caller's buffer, so one instance may be shared by threads.
#pragma once

#include <vector>

class RealFft {
public:
    // n: a power of two, at least 4.
    explicit RealFft(int n);

    int size() const { return _n; }

    // direction +1: forward, -1: inverse (see the layout above).
    void transform(float* data, int direction) const;
    void forward(float* data) const { transform(data, +1); }
    void inverse(float* data) const { transform(data, -1); }

private:
    void complexFft(float* data, bool inverse) const;
    void splitSpectrum(float* data) const;
    void joinSpectrum(float* data) const;

    int _n = 0;
    int _half = 0;                    // complex points of the inner transform
    std::vector<int> _bitReverse;     // _half entries
    std::vector<float> _twiddleCos;   // cos(2 pi k / _half), k < _half / 2
    std::vector<float> _twiddleSin;   // sin(2 pi k / _half)
    std::vector<float> _splitCos;     // cos(2 pi k / n), k <= _half / 2
    std::vector<float> _splitSin;     // sin(2 pi k / n)
};

// The process-wide 1024-point transform the timbre code uses (built on first use; thread-safe).
const RealFft& timbreFft();
