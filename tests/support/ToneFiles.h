// Sound files written by libsndfile for the import tests, and what a test reads back: a sine
// in any format, rate and channel count (channel c at amplitude 0.5 / (c + 1)), and the
// frequency of a 16-bit stereo result by its zero crossings.
#pragma once

#include "dsp/wavFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

inline void writeToneFile(const std::string& path, int format, int rate, int channels, int frames,
                          double hz = 1000.0) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> buffer(size_t(frames) * size_t(channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      buffer[size_t(i) * channels + c] =
          float(0.5 / (c + 1) * std::sin(2.0 * 3.14159265358979323846 * hz * i / rate));
  ASSERT_EQ(sf_writef_float(f, buffer.data(), frames), frames);
  sf_close(f);
}

// A WAV file as the app's own reader sees it (what the four-track reads).
struct DecodedWav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
  int frames() const { return channels ? int(samples.size()) / channels : 0; }

  explicit DecodedWav(const std::string& path) {
    WavReadFile in(path);
    rate = in.sampleRate();
    channels = in.channelCount();
    bits = in.bitsPerSample();
    samples.resize(size_t(in.frameCount()) * size_t(channels));
    samples.resize(size_t(in.read(samples.data(), int(samples.size()))));
  }

  // Frequency of one channel by upward zero crossings over the middle three quarters.
  double frequency(int channel) const {
    const int n = frames();
    int crossings = 0, first = -1, last = -1;
    for (int i = n / 8 + 1; i < n - n / 8; ++i) {
      const int16_t a = samples[size_t(i - 1) * channels + channel];
      const int16_t b = samples[size_t(i) * channels + channel];
      if (a < 0 && b >= 0) {
        if (first < 0) first = i;
        last = i;
        ++crossings;
      }
    }
    return crossings > 1 ? double(crossings - 1) * rate / double(last - first) : 0.0;
  }

  double peak(int channel) const {
    int most = 0;
    for (int i = 0; i < frames(); ++i)
      most = std::max(most, std::abs(int(samples[size_t(i) * channels + channel])));
    return most / 32768.0;
  }
};
