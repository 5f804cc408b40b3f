// The factory timbres in the bundle: format, names, clean cycles, and clean band levels.
#include "dsp/Fft.h"
#include "dsp/TimbreCache.h"
#include "dsp/TimbreConverter.h"
#include "dsp/TimbreFinder.h"
#include "dsp/TimbreTable.h"
#include "dsp/wavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The bundle directory macro comes from the build and must end in a path separator, since the
// subfolder is appended directly.
const std::string kFactoryFolder = std::string(TESSARO_BUNDLE_DIR) + "assets/samples";

// One timbre as read from disk, with its category folder name and its file name without extension.
struct Loaded {
    std::string category;
    std::string name;
    std::vector<float> samples; // 16 x 1024
};

// Each file is checked for mono, 16 bits and exactly kTimbreSourceFrames cycles of kTimbreCycle
// samples. These checks do not stop loading, and the sample buffer is sized and zeroed up front,
// so a short file still yields a full-length entry.
std::vector<Loaded> loadFactory()
{
    std::vector<Loaded> all;
    for (const TimbreCategory& c : listTimbreCategories(kFactoryFolder)) {
        for (const std::string& name : c.timbres) {
            WavReadFile wav(kFactoryFolder + "/" + c.name + "/" + name + ".wav");
            EXPECT_EQ(wav.channelCount(), 1) << name;
            EXPECT_EQ(wav.bitsPerSample(), 16) << name;
            EXPECT_EQ(wav.frameCount(), kTimbreSourceFrames * kTimbreCycle) << name;
            std::vector<float> samples(kTimbreSourceFrames * kTimbreCycle, 0.0f);
            wav.readFloats(samples.data(), int(samples.size()));
            all.push_back({c.name, name, std::move(samples)});
        }
    }
    return all;
}

const std::vector<Loaded>& factory()
{
    // Loaded once per test process and shared by every test here; an empty result makes each test
    // skip.
    static const std::vector<Loaded> all = loadFactory();
    return all;
}

// Power of bin k (1..511) of a 1024-sample cycle.
std::vector<double> powerSpectrum(const float* cycle)
{
    // forward works in place, so the cycle is copied.
    std::vector<float> d(cycle, cycle + kTimbreCycle);
    timbreFft().forward(d.data());
    // In the packed layout d[0] is DC, d[1] is the Nyquist term, and bin k sits at d[2k] and
    // d[2k+1]. p[0] stays 0, so neither end enters any sum.
    std::vector<double> p(kTimbreCycle / 2, 0.0);
    for (int k = 1; k < kTimbreCycle / 2; ++k)
        p[k] = double(d[2 * k]) * d[2 * k] + double(d[2 * k + 1]) * d[2 * k + 1];
    return p;
}

// Power-weighted mean bin index: equal power in bins 2 and 6 gives 4. A spectrum with no power
// gives 0 instead of dividing by zero.
double centroid(const std::vector<double>& p)
{
    double e = 0.0, ek = 0.0;
    for (size_t k = 1; k < p.size(); ++k) {
        e += p[k];
        ek += double(k) * p[k];
    }
    return e > 0 ? ek / e : 0.0;
}

// Left unbraced so that the streamed message attaches to GTEST_SKIP, which returns from the test
// body.
#define SKIP_WITHOUT_FACTORY()                                                                  \
    if (factory().empty())                                                                      \
    GTEST_SKIP() << "no factory timbres in " << kFactoryFolder << " (built with tools off?)"

} // namespace

TEST(FactoryTimbres, CategoriesAndUniqueNamesWithTheDefaultSlots)
{
    SKIP_WITHOUT_FACTORY();
    std::set<std::string> names, categories;
    for (const Loaded& t : factory()) {
        // Names must be unique across all categories, because insert also reports a name seen in
        // any earlier category.
        EXPECT_TRUE(names.insert(t.name).second) << "duplicate name " << t.name;
        categories.insert(t.category);
    }
    EXPECT_GE(categories.size(), 8u);
    EXPECT_EQ(categories.count(kUncategorizedTimbres), 0u);
    for (const std::string& c : categories) {
        // Counts over the whole set for each category, so every category must hold 6 to 10
        // timbres.
        const auto count = std::count_if(factory().begin(), factory().end(),
                                         [&](const Loaded& t) { return t.category == c; });
        EXPECT_GE(count, 6) << c;
        EXPECT_LE(count, 10) << c;
    }
    // Timbres that the slot test below looks up by name.
    for (const char* name : {"VocoderSwp", "TunedNoise", "SawPhase", "SawVost1", "FlangeSquare",
                             "PulSync", "SynthBasic", "QuelWavMult3c"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(FactoryTimbres, EveryCycleIsPeriodicWithoutDcAndBelowFullScale)
{
    SKIP_WITHOUT_FACTORY();
    for (const Loaded& t : factory()) {
        for (int f = 0; f < kTimbreSourceFrames; ++f) {
            const float* cycle = t.samples.data() + f * kTimbreCycle;
            double sum = 0.0, peak = 0.0;
            for (int i = 0; i < kTimbreCycle; ++i) {
                sum += cycle[i];
                peak = std::max(peak, double(std::fabs(cycle[i])));
            }
            // The mean sample, not the sum, is held under 2e-4.
            EXPECT_LT(std::fabs(sum / kTimbreCycle), 2e-4) << t.name << " frame " << f << " DC";
            EXPECT_LT(peak, 0.8) << t.name << " frame " << f;
            EXPECT_GT(peak, 0.1) << t.name << " frame " << f << " nearly silent";
            // A jump where the cycle wraps would spread energy over every harmonic; the
            // cycles hold nothing above harmonic 340 beyond 16-bit rounding.
            const std::vector<double> p = powerSpectrum(cycle);
            // Both sums cover bins 1 to 511; the power above bin 340 must stay under a millionth
            // of the total.
            double total = 0.0, above = 0.0;
            for (int k = 1; k < kTimbreCycle / 2; ++k) {
                total += p[k];
                if (k > 340)
                    above += p[k];
            }
            EXPECT_LT(above / total, 1e-6) << t.name << " frame " << f;
        }
    }
}

TEST(FactoryTimbres, EachTimbreIsAJourney)
{
    SKIP_WITHOUT_FACTORY();
    for (const Loaded& t : factory()) {
        // The first and last frames differ clearly in spectrum (magnitude, not just phase,
        // except for the phase-sweep saw whose journey is its phases).
        const std::vector<double> a = powerSpectrum(t.samples.data());
        // Frame 15 is the last of the 16 source frames.
        const std::vector<double> b = powerSpectrum(t.samples.data() + 15 * kTimbreCycle);
        double diff = 0.0, norm = 0.0;
        for (size_t k = 1; k < a.size(); ++k) {
            // Comparing magnitudes, the square roots of power, ignores phase. A timbre whose
            // phases alone moved scores near 0 here and must pass through waveDiff instead.
            diff += std::fabs(std::sqrt(a[k]) - std::sqrt(b[k]));
            norm += std::sqrt(a[k]) + std::sqrt(b[k]);
        }
        double waveDiff = 0.0;
        for (int i = 0; i < kTimbreCycle; ++i)
            waveDiff += std::fabs(t.samples[i] - t.samples[15 * kTimbreCycle + i]);
        // Either the relative magnitude difference or the mean absolute sample difference must
        // exceed 0.05.
        EXPECT_TRUE(diff / norm > 0.05 || waveDiff / kTimbreCycle > 0.05) << t.name;
    }
}

TEST(FactoryTimbres, DefaultSlotsMoveTheWayTheirNamesSay)
{
    SKIP_WITHOUT_FACTORY();
    // Returns a pointer into the static set, which stays valid for the whole process, or null if
    // the name is absent.
    const auto find = [](const std::string& name) -> const Loaded* {
        for (const Loaded& t : factory())
            if (t.name == name)
                return &t;
        return nullptr;
    };
    struct Case {
        const char* name;
        double minRatio; // centroid(frame 15) / centroid(frame 0) at least (or at most, < 1)
    };
    // Sync and tuned-noise sweeps brighten; the vocoder sweep darkens from a to u.
    for (const Case& c : {Case{"PulSync", 3.0}, Case{"TunedNoise", 4.0}, Case{"SawVost1", 4.0}}) {
        const Loaded* t = find(c.name);
        ASSERT_NE(t, nullptr) << c.name;
        const double first = centroid(powerSpectrum(t->samples.data()));
        const double last = centroid(powerSpectrum(t->samples.data() + 15 * kTimbreCycle));
        // For PulSync, a first-frame centroid of bin 10 needs a last-frame centroid above bin 30.
        EXPECT_GT(last / first, c.minRatio) << c.name;
    }
    const Loaded* vocoder = find("VocoderSwp");
    ASSERT_NE(vocoder, nullptr);
    // VocoderSwp must darken: its last centroid must be below half its first.
    EXPECT_LT(centroid(powerSpectrum(vocoder->samples.data() + 15 * kTimbreCycle)),
              0.5 * centroid(powerSpectrum(vocoder->samples.data())));
    // SawPhase keeps a saw's magnitudes (1/k) in every frame; only phases move.
    const Loaded* sawPhase = find("SawPhase");
    ASSERT_NE(sawPhase, nullptr);
    for (int f : {0, 7, 15}) {
        const std::vector<double> p = powerSpectrum(sawPhase->samples.data() + f * kTimbreCycle);
        // A saw's harmonic k has magnitude 1/k, so harmonic 2 over harmonic 1 is 0.5 and harmonic
        // 5 over harmonic 1 is 0.2 in each checked frame.
        EXPECT_NEAR(std::sqrt(p[2] / p[1]), 0.5, 0.01) << f;
        EXPECT_NEAR(std::sqrt(p[5] / p[1]), 0.2, 0.01) << f;
    }
    // FlangeSquare's comb keeps the square's odd-only structure.
    const Loaded* flange = find("FlangeSquare");
    ASSERT_NE(flange, nullptr);
    const std::vector<double> p = powerSpectrum(flange->samples.data() + 8 * kTimbreCycle);
    // The power of harmonics 2, 4 and 6 must stay under a millionth of that of harmonics 1, 3 and
    // 5.
    EXPECT_LT(p[2] + p[4] + p[6], 1e-6 * (p[1] + p[3] + p[5]));
}

TEST(FactoryTimbres, NoLevelHoldsEnergyAboveItsBandLimit)
{
    SKIP_WITHOUT_FACTORY();
    // Sized for all levels of one slot. Level L, frame f starts at L x kTimbreLevelSamples + f x
    // kTimbreFrameSamples.
    std::vector<int16_t> levels(kTimbreSlotSamples);
    // Twice the source length, and zeroed before each timbre, so the part past the copied samples
    // is always zero.
    std::vector<float> work(2 * kTimbreSourceFrames * kTimbreCycle);
    for (const Loaded& t : factory()) {
        std::fill(work.begin(), work.end(), 0.0f);
        std::copy(t.samples.begin(), t.samples.end(), work.begin());
        convertTimbreFrames(work.data(), levels.data());
        for (int level = 1; level < kTimbreLevels; ++level) {
            // The limit halves per level: level 1 allows bins below 256, level 2 below 128 and
            // level 3 below 64.
            const int last = (kTimbreCycle / 2) >> level;
            for (int f = 0; f < kTimbreFrames; ++f) {
                std::vector<float> cycle(kTimbreCycle), source(kTimbreCycle);
                for (int i = 0; i < kTimbreCycle; ++i) {
                    // Level 0 of the same frame serves as the reference, so the bound scales with
                    // the timbre's own loudness.
                    cycle[i] = levels[level * kTimbreLevelSamples + f * kTimbreFrameSamples + i];
                    source[i] = levels[f * kTimbreFrameSamples + i];
                }
                const std::vector<double> p = powerSpectrum(cycle.data());
                const std::vector<double> p0 = powerSpectrum(source.data());
                double above = 0.0, reference = 0.0;
                for (int k = 1; k < kTimbreCycle / 2; ++k) {
                    reference += p0[k];
                    if (k >= last)
                        above += p[k];
                }
                // What remains above the limit is the soft saturation's own products
                // (tanh after band-limiting), at least 27 dB under the timbre's level.
                EXPECT_LT(above, 2e-3 * reference) << t.name << " level " << level << " frame " << f;
            }
        }
    }
}
