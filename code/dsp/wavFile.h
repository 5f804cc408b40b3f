// PCM WAV files (RIFF/WAVE, 8- or 16-bit): WavReadFile reads the header and then samples
// as int16 or float; WavOutFile writes a 44-byte header first and fills in the sizes when
// it is destroyed. Failures throw std::runtime_error with fixed messages.
//
// An object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavReadFile {
public:
    // Opens and checks the header; throws on failure and then leaves no file open.
    explicit WavReadFile(const std::string& path);
    ~WavReadFile();
    WavReadFile(const WavReadFile&) = delete;
    WavReadFile& operator=(const WavReadFile&) = delete;

    // Reads up to count samples (one channel's value each, channels interleaved). For 16-bit
    // data a start >= 0 first seeks to that sample. Never reads past the data chunk.
    int read(int16_t* buffer, int count, int start = -1);
    // As read, as sample / 32768.
    int readFloats(float* buffer, int count);

    int channelCount() const { return _channels; }
    int bitsPerSample() const { return _bitsPerSample; }
    int sampleRate() const { return static_cast<int>(_sampleRate); }
    int frameCount() const;
    // Byte offset of the first sample in the file, and the data chunk's size as claimed.
    long dataOffset() const { return _dataOffset; }
    uint32_t dataSize() const { return _dataSize; }

private:
    void readHeader(const std::string& path);

    FILE* _file = nullptr;
    int _bytesRead = 0;
    // The header as read.
    char _riffId[4]{};
    uint32_t _riffSize = 0;
    char _waveId[4]{};
    char _formatId[4]{};
    uint32_t _formatLength = 0;
    uint16_t _formatTag = 0;
    uint16_t _channels = 0;
    uint32_t _sampleRate = 0;
    uint32_t _byteRate = 0;
    uint16_t _blockAlign = 0;
    uint16_t _bitsPerSample = 0;
    char _dataId[4]{};
    uint32_t _dataSize = 0;
    // Byte offset of the first sample in the file.
    long _dataOffset = 0;
};

class WavOutFile {
public:
    // bitsPerSample is 8 or 16. Throws when the file cannot be opened for writing.
    WavOutFile(const std::string& path, int sampleRate, int bitsPerSample, int channels);
    // Completes the header with the bytes written and closes the file.
    ~WavOutFile();
    WavOutFile(const WavOutFile&) = delete;
    WavOutFile& operator=(const WavOutFile&) = delete;

    void write(const int16_t* samples, int count);
    // 8-bit files only.
    void writeBytes(const char* bytes, int count);
    // x -> int(x * 32768) clamped to the 16-bit range.
    void writeFloats(const float* samples, int count);
    // Writes the samples as they are, without checks (writer thread and mix-down).
    void writeRaw(const int16_t* samples, int count);

    int bytesWritten() const { return _bytesWritten; }

private:
    void writeHeader();

    FILE* _file = nullptr;
    unsigned char _header[44]{};
    int _bytesWritten = 0;
    int _bitsPerSample = 16;
};
