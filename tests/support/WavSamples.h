// Test helper: the samples of a WAV file the app wrote (16-bit PCM after the 44-byte header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file's samples in order, channels interleaved, in 16-bit units (not scaled to +-1).
inline std::vector<float> wavSamples16(const std::string& wav)
{
    std::vector<float> samples;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
        samples.push_back(float(int16_t(uint16_t(uint8_t(wav[i]) | (uint8_t(wav[i + 1]) << 8)))));
    return samples;
}
