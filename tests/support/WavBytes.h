// Builds WAV file images byte by byte, for tests that need well-formed or broken files.
#pragma once

#include <cstdint>
#include <string>

struct WavBytes {
    std::string bytes;

    WavBytes& text(const char* fourChars) { bytes.append(fourChars, 4); return *this; }
    WavBytes& u32(uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); return *this; }
    WavBytes& u16(uint16_t v) { bytes.push_back(static_cast<char>(v & 0xFF)); bytes.push_back(static_cast<char>(v >> 8)); return *this; }
    WavBytes& raw(const std::string& b) { bytes += b; return *this; }

    // "fmt " chunk of the given length (extra bytes past 16 are zero).
    WavBytes& fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t length = 16, int blockAlign = -1)
    {
        const uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : static_cast<uint16_t>(channels * bits / 8);
        text("fmt ").u32(length).u16(tag).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
        for (uint32_t i = 16; i < length; ++i)
            bytes.push_back(0);
        return *this;
    }
    WavBytes& riff() { return text("RIFF").u32(0).text("WAVE"); }
};
