// Engine benchmark: real-time factor of Synth::render (CPU seconds per second of audio) and
// nanoseconds per voice-sample, at 44.1 kHz with engine blocks of 128 frames.
#include "dsp/EngineRates.h"
#include "dsp/ModMatrixCells.h"
#include "dsp/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A rich table (a band-limited saw per level) so that the reads are not trivially cached.
std::vector<std::int16_t> makeSawTable()
{
    using L = TimbreTableLayout;
    std::vector<std::int16_t> table(L::kTotalSize, 0);
    for (int level = 0; level < L::kLevels; ++level) {
        const int harmonics = 256 >> level;
        std::vector<std::int16_t> cycle(L::kRowLength);
        for (int i = 0; i < L::kRowLength; ++i) {
            double v = 0.0;
            for (int h = 1; h <= harmonics; ++h)
                v += std::sin(2.0 * M_PI * h * (i % 1024) / 1024.0) / h;
            cycle[i] = static_cast<std::int16_t>(std::lround(std::tanh(v * 0.5) * 32760.0));
        }
        for (int slot = 0; slot < L::kSlots - 1; ++slot)
            for (int frame = 0; frame < L::kFrames; ++frame)
                std::copy(cycle.begin(), cycle.end(),
                          table.begin() + level * L::kLevelSize + (slot * L::kFrames + frame) * L::kRowLength);
    }
    return table;
}

constexpr int kRuns = 5;

struct Scenario {
    const char* name;
    int voices;
    int unison;
    bool modulated = false;  // four matrix rows, synced LFO and delay, crusher on
    int controllersPerBlock = 0;  // MIDI controller messages handled in every block
    bool padMoving = false;  // the read positions move every frame, as when the pad moves them
};

void run(const Scenario& s, const std::vector<std::int16_t>& table, double audioSeconds)
{
    Synth synth;
    ModMatrixCells matrix;
    std::atomic<float> tempo{120.0f}, lfoSync{1.0f}, delaySync{1.0f};
    if (s.modulated) {
        const char* rows[4][3] = {{"lfo", "velocity", "filter-frequency"}, {"mod", "key-pitch", "volume"},
                                  {"lfo", "mod-wheel", "thick-detune"}, {"off", "pitch-bend", "pitch-1-semitone"}};
        for (int r = 0; r < 4; ++r) {
            matrix.setCell(r, kModColumnSource, rows[r][0]);
            matrix.setCell(r, kModColumnControl, rows[r][1]);
            matrix.setCell(r, kModColumnDestination, rows[r][2]);
            matrix.setAmounts(r, 0.8f, 0.7f);
        }
        EngineBinding binding;
        binding.matrix = &matrix;
        binding.tempo = &tempo;
        binding.lfoSync = &lfoSync;
        binding.delaySync = &delaySync;
        synth.bind(binding);
        synth.setInterAppConnected(true);
    }
    synth.timbreTable = table.data();
    synth.mono = false;
    synth.legato = false;
    synth.unisonLanes = s.unison;
    synth.setParamFromControl("vol", 0.8f);
    synth.setParamFromControl("fil:cutoff", 0.7f);
    synth.setParamFromControl("fil:res", 0.4f);
    synth.setParamFromControl("fil:amt", 0.7f);
    synth.setParamFromControl("fil:drive", 0.5f);
    synth.setParamFromControl("uni:detune", 0.2f);
    synth.setParamFromControl("del:mix", 0.3f);
    synth.setParamFromControl("del:feed", 0.4f);
    synth.setParamFromControl("del:time", 0.5f);
    synth.setParamFromControl("amp:drive", 0.5f);
    synth.setParamFromControl("amp:feed", 0.5f);
    synth.setParamFromControl("amp:crush", 0.8f);
    synth.setParamFromControl("mlfo:rate", 0.7f);
    synth.setParamFromControl("mlfo:shape", 0.9f);
    synth.ampAdsr.sustain = 0.2f;
    for (int v = 0; v < s.voices; ++v) {
        synth.noteOn(NoteStart{v + 1, 45 + 7 * v, -1, 0.0f, 0.0f, 1.0f, 0.0f, false});
        if (s.padMoving) {
            // Slow sweeps that cross a whole slot and frame about every second.
            synth.voices[v].slotIncrement = 0.021f + 0.003f * v;
            synth.voices[v].frameIncrement = 0.027f - 0.002f * v;
        }
    }

    const int blockFrames = 128;
    const int blocks = static_cast<int>(audioSeconds * SR / blockFrames);
    std::vector<float> out(2 * blockFrames);
    for (int b = 0; b < 200; ++b)  // warm up past the attack
        synth.render(out.data(), blockFrames);
    // The best of several runs: other work on the machine only ever adds time.
    double cpu = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        double runCpu = 0.0;
        if (s.controllersPerBlock == 0) {
            // One reading per run: reading the thread clock costs a system call here.
            const double start = threadCpuSeconds();
            for (int b = 0; b < blocks; ++b)
                synth.render(out.data(), blockFrames);
            runCpu = threadCpuSeconds() - start;
        }
        for (int b = 0; b < blocks && s.controllersPerBlock > 0; ++b) {
            // The host's controller flood is queued outside the timing; handling it is inside.
            for (int m = 0; m < s.controllersPerBlock; ++m) {
                const std::uint8_t value = static_cast<std::uint8_t>((b + m) & 0x7F);
                switch (m & 3) {
                case 0: synth.injectMidiMessage(0xB0, 1, value); break;     // mod wheel
                case 1: synth.injectMidiMessage(0xE0, 0, value); break;     // pitch bend
                case 2: synth.injectMidiMessage(0xD0, value, 0); break;     // channel pressure
                default: synth.injectMidiMessage(0xB0, 74, value); break;   // a mapped controller
                }
            }
            const double start = threadCpuSeconds();
            synth.render(out.data(), blockFrames);
            runCpu += threadCpuSeconds() - start;
        }
        cpu = std::min(cpu, runCpu);
    }
    const double rendered = static_cast<double>(blocks) * blockFrames / SR;
    const double factor = cpu / rendered;
    std::printf("%-34s CPU s per audio s %.6f  (%.0fx real time)", s.name, factor, 1.0 / factor);
    if (s.voices > 0)
        std::printf("  %.1f ns per voice-sample", cpu * 1e9 / (static_cast<double>(blocks) * blockFrames * s.voices));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // Optional: seconds of audio per run (default 4; each scenario runs five times), then a
    // word that picks the scenarios whose names contain it ("" for all).
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    const char* only = argc > 2 && argv[2][0] ? argv[2] : nullptr;
    // And the voices per vector (1, 2 or 4; default the widest the machine supports).
    if (argc > 3)
        Voice::setPackWidth(std::atoi(argv[3]));
    resetAudioRatesToDefaults();  // 44100 Hz, NStep 128
    const auto table = makeSawTable();
    std::printf("Synth::render at %.0f Hz, blocks of 128 frames, one thread, best of %d runs, %d voice(s) per vector\n",
                SR, kRuns, Voice::packWidth());
    const Scenario scenarios[] = {
        {"0 notes", 0, 1},
        {"4 held notes, unison 1", 4, 1},
        {"1 voice, unison 4, all effects", 1, 4},
        {"4 voices, unison 4, all effects", 4, 4},
        {"4 voices, unison 4, pad moving", 4, 4, false, 0, true},
        {"4 voices, 4 matrix rows, synced", 4, 1, true, 0},
        {"  + 256 controllers per block", 4, 1, true, 256},
    };
    for (const Scenario& s : scenarios)
        if (!only || std::strstr(s.name, only))
            run(s, table, seconds > 0.0 ? seconds : 4.0);
    std::printf("(all scenarios with drive, folder, crusher and delay; the matrix scenarios also sync the\n"
                " LFO and the delay to 120 BPM)\n");
    return 0;
}
