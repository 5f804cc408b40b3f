// Every factory preset, chosen as a musician would (a category, then a MIDI program change),
// plays a held note and a chord that are heard, finite, below full scale and free of DC, shows
// its name, and sounds unlike every other preset.
#include "App.h"
#include "app/HeadlessRig.h"
#include "dsp/Synth.h"
#include "patches/PresetBrowser.h"
#include "shell/HeadlessScript.h"
#include "platform/OfflineAudioDevice.h"
#include "ui/Table.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Sound {
    std::string name;
    std::vector<double> spectrum; // band levels in dB below the loudest band
};

class FactoryPresets : public ::testing::Test {
protected:
    void SetUp() override
    {
        LAUNCH_OR_SKIP(rig);
        rig.runner->device().setCaptureSink([this](const float* samples, int frames) {
            if (capturing)
                captured.insert(captured.end(), samples, samples + 2 * frames);
        });
    }
public:
    double rate() const { return rig.runner->device().grantedSampleRate(); }
    // Drawn frames: the page shows what a program change chose.
    void frames(int n) { rig.runner->runFrames(n); }
    // Frames for the sound alone: undrawn, a tenth of the time (the samples are the same).
    void soundFrames(int n) { rig.runSoundFrames(n); }
    void midi(const std::string& line) { rig.runScript(line + "\n"); }
    std::vector<float> record(int frames)
    {
        captured.clear();
        capturing = true;
        soundFrames(frames);
        capturing = false;
        return captured;
    }

protected:
    HeadlessRig rig;
    bool capturing = false;
    std::vector<float> captured;
};

// Energies of 24 bands between 50 Hz and 12 kHz (log spaced, three Goertzel probes each) over
// two windows of the left channel.
std::vector<double> bandSpectrum(const std::vector<float>& stereo, double rate)
{
    constexpr size_t n = 1024;
    std::vector<double> bands(24, 0.0);
    std::vector<double> window(n);
    for (size_t i = 0; i < n; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
    const size_t frames = stereo.size() / 2;
    for (size_t start = frames / 3; start + n <= frames; start += frames / 3) {
        for (int b = 0; b < 24; ++b) {
            for (int k = 0; k < 3; ++k) {
                const double f = 50.0 * std::pow(240.0, (b + (k + 0.5) / 3.0) / 24.0);
                const double coefficient = 2.0 * std::cos(2 * M_PI * f / rate);
                double s1 = 0, s2 = 0;
                for (size_t i = 0; i < n; ++i) {
                    const double s0 = stereo[2 * (start + i)] * window[i] + coefficient * s1 - s2;
                    s2 = s1;
                    s1 = s0;
                }
                bands[size_t(b)] += s1 * s1 + s2 * s2 - coefficient * s1 * s2;
            }
        }
    }
    // Levels in dB against the loudest band, floored at -80 dB: the shape of the spectrum,
    // whatever the loudness.
    double loudest = 0;
    for (double e : bands)
        loudest = std::max(loudest, e);
    for (double& e : bands)
        e = loudest > 0 ? std::max(-80.0, 10.0 * std::log10(e / loudest + 1e-12)) : -80.0;
    return bands;
}

// Plays every preset of category `c` (chosen in "pad:cats", each preset by program change):
// a held note, then a chord on top. With checkLevels, checks that both are heard, finite, below full scale and
// without DC, and that "pad:name" shows the preset; returns the chords' spectra.
std::vector<Sound> playCategory(FactoryPresets& t, int c, int noteFrames, int chordFrames, int tailFrames, bool checkLevels)
{
    auto* cats = dynamic_cast<Table*>(mainWindow->findView("pad:cats"));
    auto* list = dynamic_cast<Table*>(mainWindow->findView("pad:presets"));
    std::vector<Sound> sounds;
    if (!cats || !list || c >= cats->itemCount()) {
        ADD_FAILURE() << "no category " << c;
        return sounds;
    }
    const double rate = t.rate();
    cats->setValue(float(c)); // the category callback refreshes the preset list
    for (int p = 0; p < list->itemCount(); ++p) {
        const std::string name = list->_items[size_t(p)];
        char program[32];
        std::snprintf(program, sizeof program, "midi c0 %02x", p);
        t.midi(program);
        t.frames(2);
        EXPECT_EQ(shownPresetName(), name);
        EXPECT_EQ(int(list->value()), p) << name;
        t.midi("midi 90 39 64"); // A2, then a chord on top
        const std::vector<float> note = t.record(noteFrames);
        t.midi("midi 90 3d 64\nmidi 90 40 64\nmidi 90 45 64");
        const std::vector<float> chord = t.record(chordFrames);
        t.midi("midi 80 39 00\nmidi 80 3d 00\nmidi 80 40 00\nmidi 80 45 00");
        t.soundFrames(tailFrames); // tails die away before the next preset
        for (const std::vector<float>* x : {&note, &chord}) {
            if (!checkLevels)
                break;
            double sum = 0, squares = 0, peak = 0;
            bool finite = true;
            for (float v : *x) {
                finite = finite && std::isfinite(v);
                sum += v;
                squares += double(v) * v;
                peak = std::max(peak, double(std::fabs(v)));
            }
            const double n = double(std::max<size_t>(x->size(), 1));
            EXPECT_TRUE(finite) << name;
            EXPECT_GT(std::sqrt(squares / n), 0.01) << name << " is not heard";
            EXPECT_LT(peak, 0.99) << name;
            EXPECT_LT(std::fabs(sum / n), 0.02) << name << " carries DC";
        }
        sounds.push_back({cats->_items[size_t(c)] + "/" + name, bandSpectrum(chord, rate)});
    }
    return sounds;
}

// Mean level difference over the bands: near-equal spectra differ by a dB or two.
void expectDistinct(const std::vector<Sound>& sounds)
{
    for (size_t a = 0; a < sounds.size(); ++a)
        for (size_t b = a + 1; b < sounds.size(); ++b) {
            double distance = 0;
            for (size_t k = 0; k < sounds[a].spectrum.size(); ++k)
                distance += std::fabs(sounds[a].spectrum[k] - sounds[b].spectrum[k]);
            distance /= double(sounds[a].spectrum.size());
            EXPECT_GT(distance, 2.0) << sounds[a].name << " and " << sounds[b].name << " sound alike";
        }
}

class FactoryCategory : public FactoryPresets, public ::testing::WithParamInterface<int> {};

TEST_P(FactoryCategory, EveryPresetPlaysHeardAndCleanByProgramChange)
{
    auto* cats = dynamic_cast<Table*>(mainWindow->findView("pad:cats"));
    ASSERT_NE(cats, nullptr);
    ASSERT_GE(cats->itemCount(), 7); // "." and six folders at least
    if (GetParam() >= cats->itemCount())
        GTEST_SKIP() << "no category " << GetParam();
    const std::vector<Sound> sounds = playCategory(*this, GetParam(), 36, 30, 40, true);
    EXPECT_FALSE(sounds.empty());
    expectDistinct(sounds);
}

INSTANTIATE_TEST_SUITE_P(Folders, FactoryCategory, ::testing::Range(0, 8));

TEST_F(FactoryPresets, NoTwoSoundAlike)
{
    auto* cats = dynamic_cast<Table*>(mainWindow->findView("pad:cats"));
    ASSERT_NE(cats, nullptr);
    std::vector<Sound> all;
    int total = 0;
    for (int c = 0; c < cats->itemCount(); ++c) {
        const std::vector<Sound> sounds = playCategory(*this, c, 1, 16, 24, false);
        all.insert(all.end(), sounds.begin(), sounds.end());
        total += c > 0 ? int(sounds.size()) : 0;
    }
    EXPECT_GE(total, 40);
    expectDistinct(all);
}

} // namespace
