// Timbre loading figures: the 1024-point FFT pair, one band-limit call, one slot's
// conversion, and a slot loaded from its source WAV versus from its cache file.
#include "dsp/BandLimit.h"
#include "dsp/Fft.h"
#include "dsp/TimbreConverter.h"
#include "dsp/TimbreLoader.h"
#include "dsp/TimbreTable.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Same scheme as the other timer: one untimed call, then the mean of the timed ones, here in
// seconds; the callers scale by 1e6 for microseconds or 1e3 for milliseconds.
template <typename F>
double secondsPerCall(int calls, F&& f)
{
    f(); // warm up
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

// 32768 floats, of which the first 16 frames of 1024 samples hold a falling saw and the rest stays
// zero: sample 0 of a frame is 0.5, sample 512 is 0, sample 1023 is about -0.499.
std::vector<float> sawFrames()
{
    std::vector<float> v(32768, 0.0f);
    for (int i = 0; i < 16 * 1024; ++i)
        v[i] = 0.5f * (1.0f - 2.0f * float(i % 1024) / 1024.0f);
    return v;
}

} // namespace

int main()
{
    std::vector<float> data(1024);
    for (int i = 0; i < 1024; ++i)
        data[i] = std::sin(0.1f * i);
    const RealFft& fft = timbreFft();
    // The scaling by 2/1024 after each pair is part of the measured time.
    const double pair = secondsPerCall(20000, [&] {
        fft.forward(data.data());
        fft.inverse(data.data());
        for (float& v : data)
            v *= 2.0f / 1024.0f;
    });
    std::printf("real FFT 1024, forward + inverse:   %8.2f us\n", pair * 1e6);
    // Band-limits in place the buffer the FFT loop left.
    const double limit = secondsPerCall(20000, [&] { bandLimitOctave(data.data(), 1024, 3); });
    std::printf("bandLimitOctave, one frame:         %8.2f us\n", limit * 1e6);

    std::vector<int16_t> levels(kTimbreSlotSamples);
    const std::vector<float> source = sawFrames();
    std::vector<float> work;
    const double convert = secondsPerCall(200, [&] {
        // The source is copied again on every call because the converter gets a writable pointer
        // to the frames; the copy's time is in the figure.
        work = source;
        convertTimbreFrames(work.data(), levels.data());
    });
    std::printf("one slot converted (119 frames):    %8.3f ms\n", convert * 1e3);

    // Without the factory samples in the bundle, only the load figures are skipped and the program
    // still ends with 0.
    const fs::path factory = fs::path(TESSARO_BUNDLE_DIR) / "assets" / "samples";
    if (!fs::is_directory(factory)) {
        std::printf("no factory timbres at %s: load figures skipped\n", factory.c_str());
        return 0;
    }
    // The process id keeps concurrent runs apart; remove_all clears what an earlier run with the
    // same id left.
    const fs::path root = fs::temp_directory_path() / ("tessaro_timbre_bench_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "caches");
    fs::create_directories(root / "docs");
    fs::copy(factory, root / "docs" / "categories", fs::copy_options::recursive);
    TimbreLoader loader((root / "docs").string() + "/", (root / "caches").string() + "/");
    loader.prepare();
    std::string folder;
    const double fromSource = secondsPerCall(50, [&] {
        // Deleting the cache before each load forces the path that reads the WAV and writes the
        // cache, the warm-up call included.
        fs::remove(loader.cachePath("Sync", "PulSync"));
        loader.loadSlot(0, "PulSync", folder);
    });
    std::printf("slot from source WAV (+ cache out): %8.3f ms\n", fromSource * 1e3);
    // The last timed call above wrote the cache file, so every load here, warm-up included, is
    // served from it.
    const double fromCache = secondsPerCall(200, [&] { loader.loadSlot(0, "PulSync", folder); });
    std::printf("slot from cache file:               %8.3f ms\n", fromCache * 1e3);
    fs::remove_all(root);
    return 0;
}
