// PCM WAV files (RIFF/WAVE, 8- or 16-bit): WavReadFile reads the header and then samples
// as int16 or float; WavOutFile writes a 44-byte header first and fills in the sizes when
// it is closed (or destroyed). Failures throw std::runtime_error with fixed messages; a
// WavOutFile's are WavWriteError, which also carry the system's reason.
//
// An object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

// What WavOutFile throws: the fixed message, and the errno of the refused open, write or
// close (ENOSPC for a full disk; 0 when none is known).
class WavWriteError : public std::runtime_error {
public:
    WavWriteError(const std::string& message, int code) : std::runtime_error(message), _code(code) {}
    int code() const { return _code; }

private:
    int _code;
};

// Why a write failed, for the user: the system's text for a WavWriteError's code ("No space
// left on device"), else the exception's message.
std::string wavWriteReason(const std::exception& e);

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

// Sample bytes go through a small buffer of its own to the file descriptor, so that the
// count in the header is what the file really took: a write the disk refuses (full, or a
// size limit) leaves the file at the last whole frame that reached it, the writer refuses
// further samples, and the header, written when the file closes, counts exactly those bytes.
class WavOutFile {
public:
    // bitsPerSample is 8 or 16. Throws when the file cannot be opened for writing, or when
    // its header cannot be written (the file is then removed).
    WavOutFile(const std::string& path, int sampleRate, int bitsPerSample, int channels);
    // Closes the file as close() does; a failure then goes unreported (call close() to know).
    ~WavOutFile();
    WavOutFile(const WavOutFile&) = delete;
    WavOutFile& operator=(const WavOutFile&) = delete;

    // Writes what waits in the buffer, fills in the header's sizes with the sample bytes in
    // the file and closes it. Throws "Error while writing to a wav file." when samples written
    // earlier did not all reach the file or the header or the close failed; the file is closed
    // all the same and its header counts what it holds. Later calls do nothing.
    void close();

    // Throws "Error while writing to a wav file." when the samples cannot all reach the file
    // (also every call after such a failure); the file then ends at the last whole frame.
    void write(const int16_t* samples, int count);
    // 8-bit files only.
    void writeBytes(const char* bytes, int count);
    // x -> int(x * 32768) clamped to the 16-bit range.
    void writeFloats(const float* samples, int count);
    // Writes the samples as they are, without throwing: a failure shows at close().
    void writeRaw(const int16_t* samples, int count);

    // Sample bytes taken so far (in the file, or waiting in the buffer); after a failure,
    // exactly the sample bytes in the file.
    int bytesWritten() const { return static_cast<int>(_bytesInFile + int64_t(_buffered)); }
    // A write failed: the file holds only the samples before it.
    bool failed() const { return _failed; }

private:
    // Adds bytes to the file through the buffer; false once the file refused bytes.
    bool append(const unsigned char* bytes, size_t count);
    // Hands the buffer to the file; false when the file took less.
    bool flushBuffer();
    // Puts bytes at the end of the file, counting what it took; false when it took less.
    bool writeToFile(const unsigned char* bytes, size_t count);
    // After a refused write: the file is cut back to whole frames and takes no more.
    void markFailed();
    // Keeps the first refusal's error code (for the WavWriteError thrown).
    void noteError(int code);

    static constexpr size_t kBufferBytes = 16384;

    int _fd = -1;
    unsigned char _header[44]{};
    std::unique_ptr<unsigned char[]> _buffer;
    size_t _buffered = 0;
    int64_t _bytesInFile = 0;  // sample bytes the file took
    int _bitsPerSample = 16;
    int _blockAlign = 4;
    bool _failed = false;
    int _errorCode = 0;
};
