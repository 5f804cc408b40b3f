// MappedWav: one clip file mapped whole into memory, read-only, shared by every player of it.
//
// A clip file is a 16-bit PCM WAV of one or two channels. The file is mapped with its pages
// populated at open (main thread), and its descriptor closed at once: the audio thread then
// reads resident memory only. One mapping exists per file identity (device and inode), held
// by reference count, so clips of one file share it and a removed clip gives its share back.
//
// A file truncated by another program under a live mapping would raise SIGBUS at the next
// read; a guard installed with the first mapping maps zero pages over the rest of the
// mapping instead, so the clip plays silence. An unlinked file plays on from its mapping.
//
// Threads: open and release on the main thread; frame reads on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MappedWav {
public:
    enum OpenResult { kOpened, kMissing, kRejected };

    // Opens (or shares) the mapping of the file at path. kMissing when the file cannot be
    // opened, kRejected when it is not a 16-bit PCM WAV of 1 or 2 channels or cannot be mapped,
    // or is not a plain file (a FIFO, device or folder: refused at once, `error` then says
    // "<path>: not a plain file").
    static MappedWav* open(const std::string& path, OpenResult* result = nullptr, std::string* error = nullptr);
    // Gives one reference back; the last one unmaps.
    static void release(MappedWav* wav);
    // Mappings alive (for tests of sharing and release).
    static int liveCount();

    // Frames the file really holds (never more than its header claims).
    int frameCount() const { return _frames; }
    int channels() const { return _channels; }
    // The whole file as it was mapped, header and samples: what a copy of it holds (also once
    // the file itself is gone).
    const unsigned char* fileBytes() const { return _bytes; }
    int64_t fileLength() const { return _fileLength; }

    // The frame at f, each sample x 1/32767: left, then right (a one-channel file gives the
    // sample at f and the one after it; its last frame repeats its sample). Offsets are
    // clamped to the data, so nothing past the file is ever read.
    void frameAt(int64_t f, float& left, float& right) const
    {
        constexpr float kScale = 1.0f / 32767.0f;
        int64_t offset = _dataOffset + f * _channels * 2;
        offset = offset < _dataOffset ? _dataOffset : offset > _dataEnd ? _dataEnd : offset;
        offset &= ~int64_t(1);
        if (offset < _dataOffset || offset + 2 > _dataEnd) {
            left = right = 0.0f;
            return;
        }
        const float l = float(sampleAt(_bytes + offset)) * kScale;
        left = l;
        right = offset + 4 <= _dataEnd ? float(sampleAt(_bytes + offset + 2)) * kScale : l;
    }

    // The frames from f on that frameAt reads whole, without clamping (0 when f is not one).
    int64_t plainFrames(int64_t f) const
    {
        if (f < 0 || (_dataOffset & 1) != 0)
            return 0;
        const int64_t last = (_dataEnd - _dataOffset - 4) / (int64_t(_channels) * 2);
        return _dataEnd - _dataOffset >= 4 && last >= f ? last - f + 1 : 0;
    }
    // Frames f to f + n - 1 of the plain ones, as frameAt gives them.
    void plainFrames(int64_t f, int n, float* left, float* right) const
    {
        constexpr float kScale = 1.0f / 32767.0f;
        const int stride = _channels * 2;
        const unsigned char* p = _bytes + _dataOffset + f * stride;
        for (int k = 0; k < n; ++k, p += stride) {
            left[k] = float(sampleAt(p)) * kScale;
            right[k] = float(sampleAt(p + 2)) * kScale;
        }
    }

private:
    static int16_t sampleAt(const unsigned char* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

    MappedWav() = default;
    ~MappedWav();

    int _frames = 0;
    int _channels = 0;
    const unsigned char* _bytes = nullptr;
    int64_t _fileLength = 0;
    int64_t _dataOffset = 0;
    int64_t _dataEnd = 0;  // end of the sample data within the file
    uint64_t _device = 0;
    uint64_t _inode = 0;
    int _references = 0;
};
