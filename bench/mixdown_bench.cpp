// Mix-down benchmark: four tracks of 100 clips each, rendered as the engine renders it (128
// engine frames a block, 32 mix frames each) into the mix writer's ring. Prints the worst and
// the mean engine block and the 99.9th percentile against the block's period at 44.1 kHz, and the mix frames rendered
// per second. The time spent waiting for the writer (when the ring is full) is not counted.
//
// Usage: mixdown_bench [clips per track, default 100]
#include "dsp/EngineRates.h"
#include "dsp/wavFile.h"
#include "fourtrack/Clip.h"
#include "fourtrack/ClipRecorder.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "util/FileSystem.h"
#include "util/Mutex.h"
#include "util/OptionalLock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kBlock = 128;
constexpr float kClipBars = 0.5f;
}  // namespace

int main(int argc, char** argv)
{
    const int clipsPerTrack = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    resetAudioRatesToDefaults();
    char folder[] = "/tmp/mixdown-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = std::string(folder) + "/";
    Mutex lock;
    FourTrack* ft = new FourTrack(ViewRect{}, root, &lock, nullptr);
    ft->setTempo(120.0f);
    ft->showAlert = nullptr;
    ft->handOverMix = nullptr;
    for (int i = 0; i < FourTrack::kNumTracks; ++i)
        ft->addTrack(new Track(i));
    ft->setTimeline(new Timeline(ft));

    // One file per track, each clip a half bar of it, clips end to end.
    const int frames = int(kClipBars * samplesPerBar);
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int i = 0; i < FourTrack::kNumTracks; ++i) {
        for (int k = 0; k < frames; ++k)
            samples[size_t(2 * k)] = samples[size_t(2 * k + 1)] = int16_t((k * (i + 3)) % 20000 - 10000);
        const std::string name = "/trk" + std::to_string(i) + "_clip0";
        {
            WavOutFile out(ft->workingFolder() + name + ".wav", 44100, 16, 2);
            out.write(samples.data(), int(samples.size()));
        }
        for (int c = 0; c < clipsPerTrack; ++c)
            ft->addClip(ft->tracks[i], new Clip(ft->workingFolder(), name, float(c) * kClipBars, kClipBars));
        ft->tracks[i]->pan.store(0.2f * float(i + 1));
    }

    ft->startMixdown();
    if (!ft->rendering.load()) {
        std::fprintf(stderr, "the render did not start\n");
        return 1;
    }
    float out[2];
    const float in[2] = {0.0f, 0.0f};
    double worst = 0.0, total = 0.0;
    std::vector<double> times;
    long long blocks = 0;
    while (ft->rendering.load()) {
        while (ft->mixWriter->roomSamples() < 2 * 32 * kBlock)
            std::this_thread::yield();
        const Clock::time_point start = Clock::now();
        {
            OptionalLock held(&lock);
            ft->updateTrackGains();
            for (int i = 0; i < kBlock; ++i)
                ft->processFrame(out, in);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, seconds);
        times.push_back(seconds);
        total += seconds;
        ++blocks;
    }
    ft->completeMixdown();
    const std::string mix = ft->mixPath();
    const double mixFrames = double(clipsPerTrack) * kClipBars * samplesPerBar;
    std::printf("mixdown: 4 tracks x %d clips, %.0f mix frames in %lld engine blocks\n", clipsPerTrack, mixFrames,
                blocks);
    std::printf("worst engine block %.3f ms, mean %.3f ms (block period %.3f ms at 44.1 kHz)\n", worst * 1e3,
                total / double(blocks) * 1e3, 1e3 * kBlock / 44100.0);
    std::sort(times.begin(), times.end());
    std::printf("99.9th percentile block %.3f ms\n", times[size_t(double(times.size() - 1) * 0.999)] * 1e3);
    std::printf("mix frames per second %.0f (%.1f x real time)\n", mixFrames / total, mixFrames / total / 44100.0);
    std::printf("status: %s\n", ft->statusText.c_str());
    removeTreeAtPath(folder);
    return 0;
}
