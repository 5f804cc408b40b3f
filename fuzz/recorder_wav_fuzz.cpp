// Fuzzes the phrase recorder's WAV loading: any byte string as a pasted file, loaded into a
// small loop and played once through.
#include "QuietOutput.h"
#include "ScratchFolder.h"
#include "dsp/EngineRates.h"
#include "dsp/PhraseRecorder.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every refused file prints "PhraseRecorder: ... is corrupt or not a WAV file".
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = scratchFolder("tessaro-recorder-fuzz") + "/pasted.wav";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    recorderFrames = 4096;
    PhraseRecorder recorder;
    const int frames = recorder.loadWav(path);
    if (frames > recorder.capacity())
        __builtin_trap();
    recorder.togglePlay();
    for (int i = 0; i < 5000; ++i) {
        float frame[2] = {0.0f, 0.0f};
        recorder.process(frame);
    }
    return 0;
}
