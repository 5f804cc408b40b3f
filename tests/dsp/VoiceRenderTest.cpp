// Voice rendering: band levels, pitch, the filter, envelopes, the restart fade and unison.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace enginetest;

// Each test gets a fresh Synth and a sine table. settings() stores table.data() as a raw pointer,
// so a test that replaces the table must do so before settings() is called, as the unity-gain test
// does.
class VoiceRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rates are reset before every test so that none of them depends on rates a previous test
        // left behind.
        resetAudioRatesToDefaults();
        table = makeSineTable();
    }

    // A voice ready to play: unity filter, no envelope times, sine table.
    VoiceBlockSettings settings() const
    {
        VoiceBlockSettings s;
        s.amp = {0.0f, 0.0f, 0.0f, 0.0f};  // instant attack, sustain level 1
        s.filter = {0.0f, 0.0f, 0.0f, 0.0f};
        s.timbreTable = table.data();
        return s;
    }

    static VoiceControls unity() { return openControls(); }

    // Zeroing detuneOffsetHz after start and before prepareBlock makes the pitch depend on the
    // note number alone.
    void startQuiet(Voice& v, int noteNumber)
    {
        v.start(note(1, noteNumber), synth);
        v.detuneOffsetHz = 0.0f;
        v.prepareBlock(settings());
    }

    // Frequency from the positive-going zero crossings of the left channel.
    static double measureHz(const std::vector<float>& left)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (size_t i = 1; i < left.size(); ++i) {
            if (left[i - 1] < 0.0f && left[i] >= 0.0f) {
                // Linear interpolation between the two samples that straddle zero gives a
                // fractional crossing time. For example, -0.25 followed by 0.75 puts the crossing
                // at (i - 1) + 0.25.
                const double t = (i - 1) + left[i - 1] / (left[i - 1] - left[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        }
        // The span between the first and last crossing holds (crossings - 1) whole cycles. For
        // example, 441 crossings spread over 44000 samples at an SR of 44100 give 440 * 44100 /
        // 44000 = 441 Hz. Fewer than two crossings give 0.
        return crossings > 1 ? (crossings - 1) * SR / (last - first) : 0.0;
    }

    std::vector<std::int16_t> table;
    Synth synth;
};

// The cases fit a level equal to the binary exponent of the frequency minus 5, clamped to 0 to 7.
// For example, 440 Hz has exponent 8, giving level 3, and 4096 Hz has exponent 12, giving level 7.
// The sign is ignored (-100 gives 1), and NaN and infinity give the top level.
TEST_F(VoiceRender, BandLevelFromTheExponent)
{
    const struct {
        float hz;
        int level;
    } cases[] = {
        {30.0f, 0}, {63.99f, 0}, {64.0f, 1}, {127.9f, 1}, {440.0f, 3}, {4095.0f, 6}, {4096.0f, 7},
        {8192.0f, 7}, {20000.0f, 7}, {0.0f, 0}, {-100.0f, 1}, {1e-30f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 7}, {std::numeric_limits<float>::infinity(), 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Voice::bandLevel(c.hz), c.level) << c.hz;
    // The four-lane form must agree lane by lane with the scalar one at the 64 and 4096
    // boundaries.
    const VoiceVec4i lanes = Voice::bandLevels(VoiceVec4f{30.0f, 64.0f, 4095.0f, 4096.0f});
    EXPECT_EQ(lanes[0], 0);
    EXPECT_EQ(lanes[1], 1);
    EXPECT_EQ(lanes[2], 6);
    EXPECT_EQ(lanes[3], 7);
}

TEST_F(VoiceRender, SineTimbreAtNote69SoundsAt440Hz)
{
    Voice& v = synth.voices[0];
    startQuiet(v, 69);
    // One second of output is measured. At 440 Hz, one cent is about 0.25 Hz.
    std::vector<float> left(44100);
    for (float& s : left) {
        v.renderSample(unity());
        s = v.lastLeft;
    }
    const double hz = measureHz(left);
    const double cents = 1200.0 * std::log2(hz / 440.0);
    EXPECT_LT(std::fabs(cents), 1.0) << hz;
}

TEST_F(VoiceRender, FilterPassesLowFrequenciesAtUnityGain)
{
    // A quiet sine keeps the saturating first stage in its linear range.
    table = makeSineTable(0.01f);
    Voice& v = synth.voices[0];
    startQuiet(v, 24);  // about 32.7 Hz, band level 0
    float peak = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        v.renderSample(unity());
        // The first 4000 samples are skipped so that the filter's start-up transient does not
        // count toward the peak.
        if (i > 4000)
            peak = std::max(peak, std::fabs(v.lastLeft));
    }
    // The tolerance of 0.0002 on a 0.01 peak allows a 2% gain error.
    EXPECT_NEAR(peak, 0.01f, 0.0002f);
}

TEST_F(VoiceRender, FilterModesAndBrokenModeFallBackToLowPass)
{
    // Each render uses a fresh Voice, so no filter state carries from one mode to the next.
    auto render = [&](int mode) {
        Voice v;
        v.start(note(2, 60), synth);
        v.detuneOffsetHz = 0.0f;
        VoiceBlockSettings s = settings();
        s.filterMode = mode;
        v.prepareBlock(s);
        std::vector<float> out;
        for (int i = 0; i < 512; ++i) {
            v.renderSample(unity());
            out.push_back(v.lastLeft);
        }
        return out;
    };
    // Modes 7 and -1 must produce exactly the low-pass output, while modes 1 and 2 must produce
    // something else.
    const auto low = render(0);
    EXPECT_EQ(render(7), low);
    EXPECT_EQ(render(-1), low);
    EXPECT_NE(render(1), low);
    EXPECT_NE(render(2), low);
}

TEST_F(VoiceRender, EnvelopeAttackZeroAndSustainMapping)
{
    VoiceEnvelope e;
    // Together, the three calls pin the sustain mapping: settings 0, 0.5 and 1 give levels 1,
    // 0.125 and 0. Zero decay and release times give a rate of 1, which is a one-frame step.
    e.setCoefficients({0.0f, 0.5f, 1.0f, 0.5f});
    EXPECT_EQ(e.attackRate, 1.0f);
    EXPECT_EQ(e.sustain, 0.0f);  // sustain setting 1 -> level 0
    e.setCoefficients({0.0f, 0.5f, 0.0f, 0.5f});
    EXPECT_EQ(e.sustain, 1.0f);  // setting 0 -> level 1
    e.setCoefficients({0.0f, 0.0f, 0.5f, 0.0f});
    EXPECT_EQ(e.decay, 1.0f);
    EXPECT_EQ(e.release, 1.0f);
    EXPECT_FLOAT_EQ(e.sustain, 0.125f);

    // The envelope fields are set by hand so that step() can be driven without a voice.
    e.gate = true;
    e.attackPhase = true;
    e.level = 0.0f;
    e.step();
    EXPECT_EQ(e.level, 1.0f);  // reaches 1 on the first frame
    e.step();
    EXPECT_EQ(e.level, 1.0f);  // the attack ends once the level goes past 1
    EXPECT_FALSE(e.attackPhase);
    e.step();
    EXPECT_EQ(e.level, 0.125f);  // decay 0 jumps to sustain
    e.gate = false;
    e.step();
    EXPECT_EQ(e.level, 0.0f);
}

// A restart on a voice that is still sounding plays a captured fade of the old note. During the
// fade the new note's envelope stays at 0 and its phase stays put. The envelope only starts moving
// on the frame after the fade ends.
TEST_F(VoiceRender, RestartFadeFreezesTheNewNote)
{
    Voice& v = synth.voices[0];
    startQuiet(v, 60);
    for (int i = 0; i < 300; ++i)
        v.renderSample(unity());
    // The fade only happens when the voice is still rendering at restart, so this precondition
    // guards the rest of the test.
    ASSERT_TRUE(v.isRendering());
    v.start(note(2, 72), synth);
    ASSERT_EQ(v.fadeLength, Voice::kFadeFrames);
    const VoiceVec4i phase = v.phaseIndex;
    for (int i = 0; i < Voice::kFadeFrames; ++i) {
        v.renderSample(unity());
        ASSERT_EQ(v.lastLeft, v.fadeLeft[i]);
        ASSERT_EQ(v.amp.level, 0.0f);
        ASSERT_EQ(v.phaseIndex[0], phase[0]);
    }
    // A non-zero last fade sample shows that the fade holds real audio of the old note rather than
    // silence.
    EXPECT_EQ(v.fadeLeft[Voice::kFadeFrames - 1] != 0.0f, true);
    v.renderSample(unity());
    EXPECT_GT(v.amp.level, 0.0f);
}

TEST_F(VoiceRender, UnisonLaneCountMapsLanesToStereo)
{
    // In the expected layout, one lane gives identical left and right; with two lanes, lane 0 is
    // heard undetuned on the left and lane 1 detuned on the right.
    auto render = [&](int lanes, float detune) {
        Voice v;
        v.start(note(3, 57), synth);
        v.detuneOffsetHz = 0.0f;
        VoiceBlockSettings s = settings();
        s.unisonLanes = lanes;
        s.unisonDetune = detune;
        v.prepareBlock(s);
        std::vector<std::pair<float, float>> out;
        for (int i = 0; i < 600; ++i) {
            v.renderSample(unity());
            out.emplace_back(v.lastLeft, v.lastRight);
        }
        return out;
    };
    const auto mono = render(1, 0.3f);
    const auto two = render(2, 0.3f);
    bool differ = false;
    for (size_t i = 0; i < mono.size(); ++i) {
        EXPECT_EQ(mono[i].first, mono[i].second);
        EXPECT_EQ(two[i].first, mono[i].first);  // lane 0 left, undetuned
        differ = differ || two[i].second != two[i].first;
    }
    EXPECT_TRUE(differ);  // lane 1 right, detuned

    const auto same = render(2, 0.0f);
    for (const auto& frame : same)
        EXPECT_EQ(frame.first, frame.second);
    // With four undetuned lanes the left channel is exactly twice the mono output, consistent with
    // two lanes summed on each side.
    const auto four = render(4, 0.0f);
    for (size_t i = 0; i < four.size(); ++i)
        EXPECT_FLOAT_EQ(four[i].first, 2.0f * mono[i].first);
}

TEST_F(VoiceRender, UnisonFactors)
{
    Voice& v = synth.voices[0];
    VoiceBlockSettings s = settings();
    s.unisonDetune = 1.0f;
    v.prepareBlock(s);
    // With detune 1, the factors of lanes 1 to 3 sit just above 2, 3 and 4. With zero detune they
    // fall back to 1.
    EXPECT_FLOAT_EQ(v.unisonFactor[0], 2.0031399f);
    EXPECT_FLOAT_EQ(v.unisonFactor[1], 3.0021973f);
    EXPECT_FLOAT_EQ(v.unisonFactor[2], 4.0011361f);
    s.unisonDetune = 0.0f;
    v.prepareBlock(s);
    EXPECT_EQ(v.unisonFactor[2], 1.0f);
}

TEST_F(VoiceRender, GlideTimeBelowOneMillisecondIsClamped)
{
    Voice& v = synth.voices[0];
    VoiceBlockSettings s = settings();
    s.glideMs = 1.0f;
    v.prepareBlock(s);
    // The coefficient at 1 ms is the reference. Times of 0.5, 0 and -3 ms must produce the same
    // coefficient, which must lie in (0, 1].
    const float atOne = v.glideCoefficient;
    for (float ms : {0.5f, 0.0f, -3.0f}) {
        s.glideMs = ms;
        v.prepareBlock(s);
        EXPECT_EQ(v.glideCoefficient, atOne) << ms;
    }
    EXPECT_GT(atOne, 0.0f);
    EXPECT_LE(atOne, 1.0f);
    // A glide stays finite and reaches its target.
    startQuiet(v, 60);
    s.glideMs = -3.0f;
    v.prepareBlock(s);
    // Setting targetNote directly, after the voice has started at note 60, makes it glide to 72.
    // Even with a negative glide time, 2000 frames must land within 1e-3 of the target.
    v.targetNote = 72.0f;
    for (int i = 0; i < 2000; ++i)
        v.renderSample(unity());
    EXPECT_NEAR(v.currentNote, 72.0f, 1e-3f);
}

TEST_F(VoiceRender, SilentWithoutATable)
{
    Voice& v = synth.voices[0];
    v.start(note(1, 60), synth);
    VoiceBlockSettings s = settings();
    // With a null table, the voice must still start and render, but every sample must be exactly
    // zero.
    s.timbreTable = nullptr;
    v.prepareBlock(s);
    for (int i = 0; i < 256; ++i) {
        v.renderSample(unity());
        ASSERT_EQ(v.lastLeft, 0.0f);
    }
}

TEST_F(VoiceRender, TrailColoursDifferPerVoice)
{
    EXPECT_FLOAT_EQ(synth.voices[0].trailRed, 1.0f);  // hue 5.684: magenta-red
    EXPECT_FLOAT_EQ(synth.voices[0].trailGreen, 0.1f);
    // Every colour channel of the first four voices must lie between 0.1 and 1, and voices 1 and 2
    // must differ in green.
    for (int i = 0; i < 4; ++i) {
        for (float c : {synth.voices[i].trailRed, synth.voices[i].trailGreen, synth.voices[i].trailBlue}) {
            EXPECT_GE(c, 0.1f - 1e-6f);
            EXPECT_LE(c, 1.0f);
        }
    }
    EXPECT_NE(synth.voices[1].trailGreen, synth.voices[2].trailGreen);
}

}  // namespace

namespace {

TEST_F(VoiceRender, VoicesRenderedTogetherMatchVoicesRenderedAlone)
{
    expectVoicesTogetherMatchAlone(synth, table.data(), false, 600);
}

}  // namespace

#include "dsp/TimbreLoader.h"
#include "dsp/TimbreTable.h"
#include "dsp/wavFile.h"
#include "support/TempDir.h"

#include <filesystem>

namespace {

TEST_F(VoiceRender, LoadedSineTimbreAtNote69SoundsAt440Hz)
{
    // A sine timbre written as the app's own files are, loaded into slot 0 of the engine's
    // table by the timbre loader; detune and pitch noise held at 0.
    TempDir dir;
    // The loader reads sounds from docs/categories/<category> and writes to caches, so both
    // folders are created before it is prepared.
    std::filesystem::create_directories(dir.file("docs/categories/Test"));
    std::filesystem::create_directories(dir.file("caches"));
    {
        // Sixteen whole periods of 1024 samples each, at 0.8 amplitude and 16 bits, 44100 Hz,
        // mono.
        std::vector<float> samples(16 * 1024);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.8f * std::sin(2.0 * M_PI * (i % 1024) / 1024.0);
        WavOutFile wav(dir.file("docs/categories/Test/PureSine.wav"), 44100, 16, 1);
        wav.writeFloats(samples.data(), static_cast<int>(samples.size()));
    }
    TimbreLoader loader(dir.file("docs/"), dir.file("caches/"));
    loader.prepare();
    std::string folder;
    ASSERT_EQ(loader.loadSlot(0, "PureSine", folder), kTimbreStateLoaded);

    Synth engine;  // reads the process-wide table
    Voice& v = engine.voices[0];
    v.start(note(1, 69), engine);
    v.detuneOffsetHz = 0.0f;
    VoiceBlockSettings s = settings();
    // The voice reads the engine's table, where the loader wrote slot 0, rather than the fixture's
    // own sine table.
    s.timbreTable = engine.timbreTable;
    v.prepareBlock(s);
    std::vector<float> left(44100);
    for (float& x : left) {
        v.renderSample(unity());
        x = v.lastLeft;
    }
    // Slot 0 is cleared before the checks, so a failing EXPECT still leaves the process-wide table
    // empty for later tests.
    clearTimbreSlot(0);
    const double hz = measureHz(left);
    EXPECT_LT(std::fabs(1200.0 * std::log2(hz / 440.0)), 1.0) << hz;
}

}  // namespace
