// Factory timbre generator: writes every factory timbre as <out>/<Category>/<Name>.wav
// (mono, 16-bit PCM, 44100 Hz, 16 frames of 1024 samples).
// Usage: tessaro_timbregen <out>
//        tessaro_timbregen --examples <folder>   (listening examples, one per category)
#include "ExampleRender.h"
#include "FactoryTimbres.h"

#include "dsp/wavFile.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--examples")
        return timbregen::renderExamples(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder> | --examples <folder>\n", argv[0]);
        return 2;
    }
    const fs::path out(argv[1]);
    try {
        std::set<std::string> names;
        std::set<fs::path> files;
        for (const timbregen::FactoryTimbre& timbre : timbregen::factoryTimbres()) {
            if (!names.insert(timbre.name).second) {
                std::fprintf(stderr, "timbregen: duplicate timbre name %s\n", timbre.name.c_str());
                return 1;
            }
            const fs::path folder = out / timbre.category;
            fs::create_directories(folder);
            const fs::path file = folder / (timbre.name + ".wav");
            files.insert(file);
            const std::vector<float> samples = timbregen::renderTimbre(timbre);
            WavOutFile wav(file.string(), 44100, 16, 1);
            wav.writeFloats(samples.data(), int(samples.size()));
        }
        // Timbres renamed or dropped since the last run must not linger in the bundle.
        for (const fs::directory_entry& category : fs::directory_iterator(out)) {
            if (!category.is_directory())
                continue;
            for (const fs::directory_entry& entry : fs::directory_iterator(category.path()))
                if (entry.path().extension() == ".wav" && !files.count(entry.path()))
                    fs::remove(entry.path());
        }
        std::printf("timbregen: %zu factory timbres written to %s\n", names.size(), out.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "timbregen: %s\n", e.what());
        return 1;
    }
    return 0;
}
