// Fuzzes the WAV reader: any byte string as a file, read whole as int16 and as floats.
#include "ScratchFolder.h"
#include "dsp/wavFile.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = scratchFolder("tessaro-wav-fuzz") + "/input.wav";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        WavReadFile reader(path);
        int16_t samples[512];
        for (int start : {-1, 0, 3, 1 << 20}) {
            while (reader.read(samples, 512, start) > 0)
                start = -1;
        }
        float floats[256];
        while (reader.readFloats(floats, 256) > 0) {
        }
        (void)reader.frameCount();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
