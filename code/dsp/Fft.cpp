// Real-input FFT: radix-2 complex transform of the half-length sequence plus a split pass.
#include "dsp/Fft.h"

#include <cassert>
#include <cmath>

namespace {

[[maybe_unused]] bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

RealFft::RealFft(int n) : _n(n), _half(n / 2)
{
    assert(isPowerOfTwo(n) && n >= 4);
    const double pi = std::acos(-1.0);

    _bitReverse.resize(_half);
    int bits = 0;
    while ((1 << bits) < _half)
        ++bits;
    for (int i = 0; i < _half; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b))
                r |= 1 << (bits - 1 - b);
        _bitReverse[i] = r;
    }

    // Twiddles are computed in double and rounded once, which keeps the transform's
    // error at the level of float rounding in the butterflies alone.
    const int quarter = _half / 2;
    _twiddleCos.resize(quarter > 0 ? quarter : 1);
    _twiddleSin.resize(quarter > 0 ? quarter : 1);
    for (int k = 0; k < quarter; ++k) {
        _twiddleCos[k] = float(std::cos(2.0 * pi * k / _half));
        _twiddleSin[k] = float(std::sin(2.0 * pi * k / _half));
    }
    _splitCos.resize(quarter + 1);
    _splitSin.resize(quarter + 1);
    for (int k = 0; k <= quarter; ++k) {
        _splitCos[k] = float(std::cos(2.0 * pi * k / _n));
        _splitSin[k] = float(std::sin(2.0 * pi * k / _n));
    }
}

void RealFft::transform(float* data, int direction) const
{
    if (direction >= 0) {
        complexFft(data, false);
        splitSpectrum(data);
    } else {
        joinSpectrum(data);
        complexFft(data, true);
    }
}

// Unnormalised complex FFT of _half interleaved points; forward uses e^(-i...).
void RealFft::complexFft(float* data, bool inverse) const
{
    for (int i = 0; i < _half; ++i) {
        const int r = _bitReverse[i];
        if (r > i) {
            std::swap(data[2 * i], data[2 * r]);
            std::swap(data[2 * i + 1], data[2 * r + 1]);
        }
    }
    const float sign = inverse ? 1.0f : -1.0f;
    // First stage (len 2): the twiddle is 1.
    for (int i = 0; i < _half; i += 2) {
        float* a = data + 2 * i;
        const float br = a[2], bi = a[3];
        a[2] = a[0] - br;
        a[3] = a[1] - bi;
        a[0] += br;
        a[1] += bi;
    }
    for (int len = 4; len <= _half; len <<= 1) {
        const int span = len / 2;
        const int step = _half / len;
        // Twiddle outside, butterflies of every group inside: one table read per twiddle.
        for (int j = 0; j < span; ++j) {
            const float wr = _twiddleCos[j * step];
            const float wi = sign * _twiddleSin[j * step];
            for (int start = j; start < _half; start += len) {
                float* a = data + 2 * start;
                float* b = data + 2 * (start + span);
                const float vr = b[0] * wr - b[1] * wi;
                const float vi = b[0] * wi + b[1] * wr;
                b[0] = a[0] - vr;
                b[1] = a[1] - vi;
                a[0] += vr;
                a[1] += vi;
            }
        }
    }
}

// Z = FFT of z[j] = x[2j] + i x[2j+1]. With E = (Z[k] + conj Z[m-k]) / 2 (even samples'
// spectrum) and O = (Z[k] - conj Z[m-k]) / 2i (odd samples'), X[k] = E + W^k O and
// X[m-k] = conj(E - W^k O), W = e^(-2 pi i / n), m = n/2.
void RealFft::splitSpectrum(float* data) const
{
    const int m = _half;
    const float z0r = data[0], z0i = data[1];
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
    for (int k = 1; k <= m / 2; ++k) {
        float* p = data + 2 * k;
        float* q = data + 2 * (m - k);
        const float er = 0.5f * (p[0] + q[0]);
        const float ei = 0.5f * (p[1] - q[1]);
        const float orr = 0.5f * (p[1] + q[1]);
        const float oi = -0.5f * (p[0] - q[0]);
        const float wr = _splitCos[k], wi = -_splitSin[k];
        const float tr = wr * orr - wi * oi;
        const float ti = wr * oi + wi * orr;
        p[0] = er + tr;
        p[1] = ei + ti;
        q[0] = er - tr;
        q[1] = -(ei - ti);
    }
}

// The reverse of splitSpectrum: Z[k] = E + i O with E = (X[k] + conj X[m-k]) / 2 and
// O = (X[k] - conj X[m-k]) / 2 x conj(W^k); Z[m-k] = conj(E) + i conj(O).
void RealFft::joinSpectrum(float* data) const
{
    const int m = _half;
    const float x0 = data[0], xm = data[1];
    data[0] = 0.5f * (x0 + xm);
    data[1] = 0.5f * (x0 - xm);
    for (int k = 1; k <= m / 2; ++k) {
        float* p = data + 2 * k;
        float* q = data + 2 * (m - k);
        const float er = 0.5f * (p[0] + q[0]);
        const float ei = 0.5f * (p[1] - q[1]);
        const float dr = 0.5f * (p[0] - q[0]);
        const float di = 0.5f * (p[1] + q[1]);
        const float wr = _splitCos[k], wi = _splitSin[k];
        const float orr = dr * wr - di * wi;
        const float oi = dr * wi + di * wr;
        p[0] = er - oi;
        p[1] = ei + orr;
        q[0] = er + oi;
        q[1] = -ei + orr;
    }
}

const RealFft& timbreFft()
{
    static const RealFft fft(1024);
    return fft;
}
