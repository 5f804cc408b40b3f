// Four-track benchmark: CPU time per second of audio (44.1 kHz, blocks of 128 frames) of four
// tracks looping short clips with the crossfade active, with 8 and 100 clips per track,
// alone and under the engine's block with four sounding voices.
#include "dsp/CountIn.h"
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "dsp/TimbreTable.h"
#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/LoopMarker.h"
#include "fourtrack/Track.h"
#include "util/FileSystem.h"
#include "util/Mutex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void writeClipFile(const std::string& path, int frames)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::exit(1);
    auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + uint32_t(frames) * 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(uint32_t(frames) * 4);
    for (int i = 0; i < frames; ++i) {
        const int16_t s = int16_t(std::lround(12000.0 * std::sin(i * 0.05)));
        std::fwrite(&s, 2, 1, f);
        std::fwrite(&s, 2, 1, f);
    }
    std::fclose(f);
}

// The timed loop, under two names so that an instruction count (valgrind --tool=callgrind,
// callgrind_annotate --inclusive=yes) tells the engine with the tracks from the one without.
__attribute__((noinline)) void renderBlocks(Synth& synth, float* out, int block, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        synth.render(out, block);
}
__attribute__((noinline)) void renderWithTracks(Synth& synth, float* out, int block, int blocks)
{
    renderBlocks(synth, out, block, blocks);
}
__attribute__((noinline)) void renderWithoutTracks(Synth& synth, float* out, int block, int blocks)
{
    renderBlocks(synth, out, block, blocks);
}

struct Scenario {
    int clipsPerTrack;
    bool withSynth;
};

void run(const Scenario& s, const std::string& caches, const std::vector<int16_t>& table, double audioSeconds,
         int runs)
{
    resetAudioRatesToDefaults();
    Mutex lock;
    CountIn countIn;
    FourTrack fourTrack(ViewRect{}, caches, &lock, &countIn);
    writeClipFile(fourTrack.workingFolder() + "/clip.wav", 11025);  // a quarter bar at 120 BPM
    // The clips lie one after another, a quarter bar each; each track loops over the last
    // bar of them, so the crossfade reads a different clip than the main reader and every
    // lookup walks most of the list.
    const float clipBars = 0.25f;
    for (int t = 0; t < FourTrack::kNumTracks; ++t) {
        Track* track = fourTrack.addTrack(new Track(0));
        for (int c = 0; c < s.clipsPerTrack; ++c)
            fourTrack.addClip(track, new Clip(fourTrack.workingFolder(), "/clip", c * clipBars, clipBars));
        const float end = s.clipsPerTrack * clipBars;
        track->loopStart->position = end - 1.0f + 0.1f * t;
        track->loopEnd->position = end - 0.05f * t;
        track->looped.store(true);
        track->playhead.store(track->loopStart->position);
        track->pan.store(0.25f * t);
    }
    fourTrack.onPlay();

    Synth synth;
    synth.timbreTable = table.data();
    synth.setParamFromControl("vol", 1.0f);
    synth.setParamFromControl("fil:cutoff", 1.0f);
    synth.setParamFromControl("amp:crush", 1.0f);
    synth.mono = false;
    if (s.withSynth) {
        for (int v = 0; v < 4; ++v) {
            NoteStart n;
            n.noteId = v + 1;
            n.note = 48 + 7 * v;
            n.velocity = 1.0f;
            synth.noteOn(n);
        }
    }
    synth.setRecorders(nullptr, &fourTrack, nullptr);

    const int block = 128;
    const int blocks = int(audioSeconds * SR / block);
    std::vector<float> out(2 * block);
    auto bestOfRuns = [&](void (*render)(Synth&, float*, int, int)) {
        double best = 1e9;
        for (int r = 0; r < runs; ++r) {
            const double start = threadCpuSeconds();
            render(synth, out.data(), block, blocks);
            best = std::min(best, threadCpuSeconds() - start);
        }
        return best;
    };
    // The clips must really play: a missing file would leave silent players and time nothing.
    for (Track* track : fourTrack.tracks) {
        for (View* clip : track->clips()) {
            if (!static_cast<Clip*>(clip)->hasSound()) {
                std::fprintf(stderr, "fourtrack_bench: a clip has no sound\n");
                std::exit(1);
            }
        }
    }
    const double best = bestOfRuns(renderWithTracks);
    // The same engine block without the four-track: the difference is what the tracks add.
    synth.setRecorders(nullptr, nullptr, nullptr);
    const double bare = bestOfRuns(renderWithoutTracks);
    std::printf("%3d clips/track, %-15s engine block %6.3f ms CPU per s of audio, without the tracks %6.3f: "
                "the four tracks add %.3f ms\n",
                s.clipsPerTrack, s.withSynth ? "4 voices:" : "no voice:", best / audioSeconds * 1000.0,
                bare / audioSeconds * 1000.0, (best - bare) / audioSeconds * 1000.0);
}

}  // namespace

// Arguments (all optional): seconds of audio per run (10), runs of which the best counts (3),
// and one scenario 0 to 3 to run alone (all by default); a short single run suits callgrind.
int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int only = argc > 3 ? std::atoi(argv[3]) : -1;
    if (!(seconds > 0.0)) {
        std::fprintf(stderr, "usage: fourtrack_bench [seconds] [runs] [scenario 0-3]\n");
        return 2;
    }
    char pattern[] = "/tmp/tessaro-fourtrack-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string caches = std::string(pattern) + "/";
    std::vector<int16_t> table(TimbreTableLayout::kTotalSize);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = int16_t(std::lround(20000.0 * std::sin((i % 1024) * 2.0 * M_PI / 1024.0)));
    std::printf("Four-track: four looping tracks with the crossfade active, 44.1 kHz, %g s of audio (best of %d)\n",
                seconds, runs);
    const Scenario scenarios[] = {{8, false}, {100, false}, {8, true}, {100, true}};
    for (int i = 0; i < 4; ++i) {
        if (only < 0 || only == i)
            run(scenarios[i], caches, table, seconds, runs);
    }
    removeTreeAtPath(pattern);
    return 0;
}
