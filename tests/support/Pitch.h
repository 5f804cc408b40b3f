// Test helper: the pitch of recorded sound, and the left channel of the 16-bit stereo WAV files
// the app writes (a 44-byte header).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The left channel of a 16-bit stereo WAV file written by the app (44-byte header), -1..1.
inline std::vector<float> leftChannel(const std::string& wav) {
  std::vector<float> left;
  for (size_t i = 44; i + 3 < wav.size(); i += 4)
    left.push_back(float(int16_t(uint8_t(wav[i]) | (uint8_t(wav[i + 1]) << 8))) / 32768.0f);
  return left;
}

// The fundamental of samples [start, start + length) by normalised autocorrelation: the first
// lag, between 80 Hz and 2 kHz, whose correlation comes within 90 % of the best, refined by a
// parabola through its neighbours. Robust to the timbre's harmonics, which a spectrum peak is not.
// 0 when the samples do not reach that far or hold no pitch.
inline double pitchHz(const std::vector<float>& x, size_t start, size_t length, double rate) {
  const int minLag = int(rate / 2000.0), maxLag = int(rate / 80.0);
  if (start + length + size_t(maxLag) + 2 > x.size()) return 0;
  std::vector<double> r(size_t(maxLag + 2), 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double sum = 0, e0 = 0, e1 = 0;
    for (size_t i = start; i < start + length; ++i) {
      sum += double(x[i]) * x[i + size_t(lag)];
      e0 += double(x[i]) * x[i];
      e1 += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
    }
    r[size_t(lag)] = sum / std::sqrt(e0 * e1 + 1e-30);
  }
  double best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, r[size_t(lag)]);
  for (int lag = minLag; lag <= maxLag; ++lag) {
    if (r[size_t(lag)] < 0.9 * best || r[size_t(lag)] < r[size_t(lag + 1)]) continue;
    const double a = r[size_t(lag - 1)], b = r[size_t(lag)], c = r[size_t(lag + 1)];
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return rate / (lag + shift);
  }
  return 0;
}
