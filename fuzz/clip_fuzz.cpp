// Fuzzes the clip player: any byte string as a clip file, opened and played whole, through a
// range reaching past its end and from a seek, with its waveform columns.
#include "ScratchFolder.h"
#include "fourtrack/SamplerNode.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = scratchFolder("tessaro-clip-fuzz");
    static const std::string name = "/clip.wav";
    FILE* file = std::fopen((folder + name).c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const int ranges[][2] = {{-1, -1}, {0, 1 << 16}, {7, 300}};
    for (const auto& range : ranges) {
        SamplerNode player(nullptr, folder, name, range[0], range[1]);
        float sum = 0.0f;
        for (int i = 0; i < (1 << 16) && player.position < player.endFrame; ++i) {
            float l, r;
            player.nextFrame(l, r);
            sum += l + r;
        }
        player.seek(0.5);
        for (int i = 0; i < 600; ++i) {
            float l, r;
            player.nextFrame(l, r);
            sum += l - r;
        }
        for (int column = 0; column < 64; ++column)
            sum += player.peakAt(column, 64);
        if (sum != sum)
            __builtin_trap();  // 16-bit samples never make a NaN
    }
    return 0;
}
