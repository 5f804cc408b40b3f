// Output effects benchmark: nanoseconds per stereo frame of OutputEffects::processBlock, in
// chunks of 128 frames (the engine's block), with steady parameters (one value per block), with
// one parameter ramping (one value per frame, the others repeated) and with all of them ramping.
#include "dsp/DenormalGuard.h"
#include "dsp/Effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

constexpr int kChunk = 128;
constexpr int kRuns = 9;
constexpr float kSampleRate = 44100.0f;

enum class Motion { Steady, MixRamps, AllRamp };

struct Scenario {
    const char* name;
    Motion motion;  // steady: one value per block; otherwise one per frame
    float crush;    // above 0.95 the crusher is bypassed
};

// Effect values in their own units: drive 0..0.4, feed 0..0.15, crush 0.01..1, delay seconds,
// delay feedback and mix 0..1. Ramping ones move a little in every frame.
void fillParams(std::vector<float> (&values)[6], const Scenario& s, int frames)
{
    for (auto& v : values)
        v.assign(frames, 0.0f);
    for (int i = 0; i < frames; ++i) {
        const float ramp = static_cast<float>(i % 4096) / 4096.0f;
        const float t = s.motion == Motion::AllRamp ? ramp : 0.0f;
        values[0][i] = 0.2f + 0.1f * t;
        values[1][i] = 0.075f + 0.05f * t;
        values[2][i] = s.crush - (s.crush < 0.95f ? 0.2f * t : 0.0f);
        values[3][i] = 0.25f + 0.01f * t;
        values[4][i] = 0.4f + 0.2f * t;
        values[5][i] = 0.3f + 0.2f * (s.motion == Motion::Steady ? 0.0f : ramp);
    }
}

void run(const Scenario& s, double audioSeconds)
{
    const int frames = static_cast<int>(audioSeconds * kSampleRate) / kChunk * kChunk;
    std::vector<float> inL(frames), inR(frames);
    for (int i = 0; i < frames; ++i) {
        inL[i] = 0.8f * std::sin(0.0123f * static_cast<float>(i)) + 0.3f * std::sin(0.17f * static_cast<float>(i));
        inR[i] = 0.7f * std::sin(0.0091f * static_cast<float>(i) + 1.0f);
    }
    std::vector<float> values[6];
    fillParams(values, s, frames);
    std::vector<float> l(frames), r(frames);
    OutputEffects fx;
    const DenormalGuard denormals;
    double best = 1e30;
    float sink = 0.0f;
    for (int run = 0; run < kRuns; ++run) {
        std::copy(inL.begin(), inL.end(), l.begin());
        std::copy(inR.begin(), inR.end(), r.begin());
        const double start = threadCpuSeconds();
        for (int at = 0; at < frames; at += kChunk) {
            EffectBlockParams p;
            const bool ramp = s.motion != Motion::Steady;
            const int k = ramp ? at : 0;
            p.drive = &values[0][k];
            p.driveFeed = &values[1][k];
            p.crush = &values[2][k];
            p.delaySeconds = &values[3][k];
            p.delayFeedback = &values[4][k];
            p.delayMix = &values[5][k];
            p.stride = ramp ? 1 : 0;
            fx.beginBlock(kSampleRate);
            fx.processBlock(&l[at], &r[at], kChunk, p);
            fx.endBlock();
        }
        best = std::min(best, threadCpuSeconds() - start);
        sink += l[frames - 1] + r[frames / 2];
    }
    std::printf("%-42s %6.2f ns per stereo frame  (%.3f ms CPU per audio second)%s\n", s.name,
                best * 1e9 / frames, best * 1e3 / (frames / kSampleRate), std::isfinite(sink) ? "" : "  (non-finite!)");
}

}  // namespace

int main(int argc, char** argv)
{
    // Optional: seconds of audio per run (default 2; each scenario runs nine times).
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    std::printf("OutputEffects::processBlock at %.0f Hz, chunks of %d frames, one thread, best of %d runs\n",
                kSampleRate, kChunk, kRuns);
    const Scenario scenarios[] = {
        {"steady parameters, crusher on", Motion::Steady, 0.6f},
        {"steady parameters, crusher bypassed", Motion::Steady, 1.0f},
        {"delay mix ramping, crusher on", Motion::MixRamps, 0.6f},
        {"all parameters ramping, crusher on", Motion::AllRamp, 0.6f},
        {"all parameters ramping, crusher bypassed", Motion::AllRamp, 1.0f},
    };
    for (const Scenario& s : scenarios)
        run(s, seconds > 0.0 ? seconds : 2.0);
    return 0;
}
