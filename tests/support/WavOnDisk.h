// What a WAV file on disk says about itself and what it holds: the data size its header
// claims, the bytes after the header, and the frames libsndfile (any other program) reads.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#ifdef TESSARO_HAVE_SNDFILE
#include <sndfile.h>
#endif

struct WavOnDisk {
    bool readable = false;   // the file exists and has a 44-byte header
    uint32_t riffSize = 0;   // bytes 4..7
    uint32_t dataSize = 0;   // bytes 40..43: the sample bytes the header claims
    int64_t bytesAfterHeader = 0;
    int blockAlign = 0;
    std::string samples;     // the bytes after the header

    explicit WavOnDisk(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (b.size() < 44)
            return;
        auto le = [&b](size_t at, int n) {
            uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i)
                v = v << 8 | uint8_t(b[at + size_t(i)]);
            return v;
        };
        readable = true;
        riffSize = le(4, 4);
        blockAlign = int(le(32, 2));
        dataSize = le(40, 4);
        bytesAfterHeader = int64_t(b.size()) - 44;
        samples = b.substr(44);
    }
};

// Frames libsndfile reads from the file: -1 when it refuses it, -2 without libsndfile.
inline long long sndfileReadableFrames(const std::string& path)
{
#ifdef TESSARO_HAVE_SNDFILE
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return -1;
    std::vector<short> chunk(4096 * size_t(info.channels > 0 ? info.channels : 1));
    long long got = 0;
    for (;;) {
        const sf_count_t n = sf_readf_short(f, chunk.data(), 4096);
        if (n <= 0)
            break;
        got += n;
    }
    sf_close(f);
    return got;
#else
    (void)path;
    return -2;
#endif
}
