// Renders and checks one listening example per factory timbre category.
#include "ExampleRender.h"

#include "FactoryTimbres.h"

#include "dsp/TimbreConverter.h"
#include "dsp/TimbreTable.h"
#include "dsp/wavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

namespace timbregen {

namespace {

constexpr double kSampleRate = 44100.0;

// Plays one note from a converted slot image: band level from the frequency, linear
// interpolation within the cycle, crossfade between neighbouring frames.
void playNote(const std::vector<int16_t>& levels, double hz, int frames, std::vector<float>& out)
{
    const int level = std::clamp(int(std::floor(std::log2(hz))) - 5, 0, kTimbreLevels - 1);
    const int16_t* table = levels.data() + level * kTimbreLevelSamples;
    double phase = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double position = 15.0 * n / (frames - 1);
        const int f = std::min(int(position), 15);
        const double w = position - f;
        const int i = int(phase);
        const double u = phase - i;
        const auto at = [&](int frame) {
            const int16_t* c = table + frame * kTimbreFrameSamples;
            return c[i] + (c[i + 1] - c[i]) * u;
        };
        const double value = (at(f) + (at(f + 1) - at(f)) * w) / 32767.0;
        // Short fades at the note's ends, as an envelope would.
        const double edge = std::min({1.0, n / 200.0, (frames - 1 - n) / 200.0});
        out.push_back(float(0.8 * value * edge));
        phase += hz * kTimbreCycle / kSampleRate;
        if (phase >= kTimbreCycle)
            phase -= kTimbreCycle;
    }
}

} // namespace

bool renderExamples(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::set<std::string> done;
    bool good = true;
    std::vector<int16_t> levels(kTimbreSlotSamples);
    for (const FactoryTimbre& timbre : factoryTimbres()) {
        if (!done.insert(timbre.category).second)
            continue;
        std::vector<float> work = renderTimbre(timbre);
        work.resize(2 * kFrames * kCycle, 0.0f);
        convertTimbreFrames(work.data(), levels.data());
        std::vector<float> audio;
        playNote(levels, 110.0, int(kSampleRate * 1.5), audio);
        playNote(levels, 880.0, int(kSampleRate * 1.5), audio);

        // Analysis: peak, DC, and clicks. A click is a step between samples far beyond
        // the largest step the waveform made over the cycle before it (512 samples, more
        // than a cycle at 110 Hz; note edges excluded). Bright cycles sampled at shifting
        // sub-sample offsets vary their largest step by up to about 1.8x on their own.
        double peak = 0.0, sum = 0.0, worstClick = 0.0;
        for (size_t n = 0; n < audio.size(); ++n) {
            peak = std::max(peak, double(std::fabs(audio[n])));
            sum += audio[n];
        }
        const size_t noteLength = audio.size() / 2;
        for (size_t n = 0; n < audio.size(); ++n) {
            const size_t inNote = n % noteLength;
            if (inNote < 800 || inNote + 300 > noteLength)
                continue;
            double before = 0.0;
            for (size_t m = n - 512; m < n; ++m)
                before = std::max(before, double(std::fabs(audio[m] - audio[m - 1])));
            const double step = std::fabs(audio[n] - audio[n - 1]);
            // Steps below 0.05 are the waveform's own growth, not clicks.
            if (before > 0.0 && step > 0.05 && step / before > worstClick) {
                worstClick = step / before;
                if (getenv("TIMBREGEN_DEBUG"))
                    std::printf("  at %zu: %.3f -> %.3f\n", n, audio[n - 1], audio[n]);
            }
        }
        const double dc = sum / double(audio.size());
        const bool ok = peak < 0.99 && std::fabs(dc) < 0.01 && worstClick < 2.0;
        good = good && ok;
        std::printf("example %-9s %-14s peak %.3f  dc %+.5f  worst step / recent max step %.2f%s\n",
                    timbre.category.c_str(), timbre.name.c_str(), peak, dc, worstClick,
                    ok ? "" : "  <-- check");
        WavOutFile wav(folder + "/" + timbre.category + ".wav", int(kSampleRate), 16, 1);
        wav.writeFloats(audio.data(), int(audio.size()));
    }
    return good;
}

} // namespace timbregen
