// Fuzzes the timbre loader's file path: any bytes as a cache file (or, stretched to the
// exact cache size, as a trusted one) or as the timbre's source WAV, loaded into a slot.
// Input: byte 0 selects the mode (bit 0: cache, bit 1: stretch to cache size), the rest
// is the file.
#include "ScratchFolder.h"
#include "dsp/TimbreLoader.h"
#include "dsp/TimbreTable.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct AlwaysListed : TimbreFinder {
    bool findTimbre(const std::string& name, std::string& category) const override
    {
        category = "Fuzz";
        return name == "T";
    }
};

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path root = scratchFolder("tessaro-timbre-fuzz");
    static TimbreLoader* loader = [] {
        fs::create_directories(root / "docs" / "categories" / "Fuzz");
        fs::create_directories(root / "caches");
        auto* l = new TimbreLoader((root / "docs").string() + "/", (root / "caches").string() + "/");
        static AlwaysListed finder;
        l->setFinder(&finder);
        l->prepare();
        return l;
    }();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const std::string source = loader->sourcePath("Fuzz", "T");
    const std::string cache = loader->cachePath("Fuzz", "T");
    std::error_code ec;
    fs::remove(source, ec);
    fs::remove(cache, ec);
    if (mode & 1) {
        if (mode & 2) {
            std::vector<uint8_t> stretched(static_cast<size_t>(kTimbreCacheBytes));
            for (size_t i = 0; i < stretched.size(); ++i)
                stretched[i] = size > 1 ? data[1 + i % (size - 1)] : 0;
            writeFile(cache, stretched.data(), stretched.size());
        } else {
            writeFile(cache, data + 1, size - 1);
        }
    } else {
        writeFile(source, data + 1, size - 1);
    }
    std::string folder;
    const int state = loader->loadSlot(0, "T", folder);
    if (state < kTimbreStateMissing || state > kTimbreStateLoaded)
        __builtin_trap();
    // Whatever was loaded, every frame must wrap (sample 1024 = sample 0) unless it came
    // verbatim from a cache file.
    if (state == kTimbreStateLoaded && !(mode & 1)) {
        for (int level = 0; level < kTimbreLevels; ++level)
            for (int f = 0; f < kTimbreFrames; ++f)
                if (sharedTimbreTable[level][0][f][kTimbreCycle] != sharedTimbreTable[level][0][f][0])
                    __builtin_trap();
    }
    return 0;
}
