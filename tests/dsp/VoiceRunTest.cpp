// Voice runs: rendering voices over runs of frames gives the samples of rendering them frame
// by frame, on every vector width; still read positions read mixed rows; a table change is
// heard.
#include "EngineTestSupport.h"

#include "dsp/PitchNoise.h"
#include "dsp/TimbreTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace enginetest;

std::vector<int> supportedWidths()
{
    std::vector<int> widths;
    for (int w : {1, 2, 4})
        if (w <= Voice::widestPackWidth())
            widths.push_back(w);
    return widths;
}

// A table whose slots and frames differ (harmonic number by slot, level by frame), so that
// where a voice reads matters.
std::vector<std::int16_t> makeVariedTable()
{
    std::vector<std::int16_t> table(TimbreTableLayout::kTotalSize, 0);
    for (int level = 0; level < TimbreTableLayout::kLevels; ++level)
        for (int slot = 0; slot < TimbreTableLayout::kSlots - 1; ++slot)
            for (int frame = 0; frame < TimbreTableLayout::kFrames; ++frame) {
                std::int16_t* row = table.data() + level * TimbreTableLayout::kLevelSize + (slot * TimbreTableLayout::kFrames + frame) * TimbreTableLayout::kRowLength;
                for (int i = 0; i < TimbreTableLayout::kRowLength; ++i) {
                    const double phase = 2.0 * M_PI * (i % 1024) / 1024.0;
                    const double value = std::sin(phase * (1 + slot % 3)) * (1.0 - frame / 20.0) + 0.2 * std::sin(phase * 5);
                    row[i] = static_cast<std::int16_t>(std::lround(value * 26000.0));
                }
            }
    return table;
}

struct Scene {
    Voice voices[4];
    static constexpr int kFrames = 3000;
    VoiceControls controls[kFrames][4];  // per frame, per voice
};

// Four voices with different notes, filter modes, envelopes and read positions; `moving`
// gives them position increments. Voice 3 is released with a short release and falls silent.
void setUpScene(Scene& scene, Synth& synth, const std::int16_t* table, bool moving)
{
    for (int i = 0; i < 4; ++i) {
        Voice& v = scene.voices[i];
        v.targetSlotPosition = 700.0f + 1500.0f * i;
        v.targetFramePosition = 300.0f + 2900.0f * i;
        v.start(note(i + 1, 38 + 11 * i), synth);
        v.detuneOffsetHz = 0.05f * i;
        VoiceBlockSettings s;
        s.amp = {0.05f, 0.2f, 0.4f, i == 3 ? 0.02f : 0.3f};
        s.filter = {0.2f, 0.3f, 0.5f, 0.2f};
        s.timbreTable = table;
        s.unisonLanes = i == 1 ? 2 : 4;
        s.unisonDetune = 0.07f * (i + 1);
        s.filterMode = 0;
        v.prepareBlock(s);
        v.slotIncrement = moving ? 0.37f + 0.1f * i : 0.0f;
        v.frameIncrement = moving ? 0.91f - 0.2f * i : 0.0f;
    }
    for (int f = 0; f < Scene::kFrames; ++f)
        for (int i = 0; i < 4; ++i) {
            VoiceControls& c = scene.controls[f][i];
            c.cutoff = 0.3f + 0.15f * i + 0.002f * (f % 64);
            c.resonance = 0.2f * i;
            c.filterAmount = 0.5f;
            c.drive = 1.0f + 0.5f * i;
            c.pitchRatio = 1.0f + 0.0005f * (f % 64);
            c.bendSemitones = 0.01f * (f % 64);
            c.volume = 0.8f;
        }
}

// Renders `frames` frames as the engine does: voices that still render, side by side, in
// runs; or, with `frameByFrame`, one frame at a time with the noise drawn per voice.
void renderScene(Scene& scene, int frames, bool frameByFrame, bool ramp, std::uint32_t& seed,
                 std::vector<float>& left, std::vector<float>& right, int releaseAt)
{
    left.assign(static_cast<size_t>(frames), 0.0f);
    right.assign(static_cast<size_t>(frames), 0.0f);
    int f = 0;
    while (f < frames) {
        if (f == releaseAt)
            scene.voices[3].release();
        Voice* set[4];
        const VoiceControls* controls[4];
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            if (!scene.voices[i].isRendering())
                continue;
            controls[count] = &scene.controls[ramp ? f : 0][i];
            set[count++] = &scene.voices[i];
        }
        if (count == 0)
            break;
        // Runs stop at the release frame, as the engine's blocks do.
        const int end = f < releaseAt ? releaseAt : frames;
        if (!frameByFrame) {
            const int length = std::min(end, frames) - f;
            std::vector<VoiceControlFrame> columns(ramp ? length : 1);
            for (size_t j = 0; j < columns.size(); ++j)
                for (int k = 0; k < count; ++k)
                    columns[j].set(k, controls[k][4 * j]);  // the next frame's controls, four voices on
            const int done = Voice::renderRun(set, count, columns.data(), ramp ? 1 : 0, &seed, &left[f], &right[f], length);
            ASSERT_GT(done, 0);
            f += done;
            continue;
        }
        VoiceControls c[4];
        for (int k = 0; k < count; ++k) {
            c[k] = *controls[k];
            c[k].pitchRatio += nextPitchNoise(seed);
        }
        Voice::renderFrame(set, c, count);
        double l = 0.0, r = 0.0;
        for (int k = 0; k < count; ++k) {
            l += set[k]->lastLeft;
            r += set[k]->lastRight;
        }
        left[f] = static_cast<float>(l);
        right[f] = static_cast<float>(r);
        ++f;
    }
}

TEST(VoiceRun, RunsMatchFrameByFrameOnEveryWidth)
{
    resetAudioRatesToDefaults();
    const auto table = makeVariedTable();
    Synth synth;
    std::vector<float> reference[2][2];  // the first width's left channel, by moving and ramp
    for (int width : supportedWidths()) {
        PackWidthScope scope(width);
        for (bool moving : {false, true})
            for (bool ramp : {false, true}) {
                SCOPED_TRACE(testing::Message() << "width " << width << " moving " << moving << " ramp " << ramp);
                auto runs = std::make_unique<Scene>();
                auto frames = std::make_unique<Scene>();
                setUpScene(*runs, synth, table.data(), moving);
                setUpScene(*frames, synth, table.data(), moving);
                for (int i = 0; i < 4; ++i)  // the same random detune in both
                    frames->voices[i].detuneOffsetHz = runs->voices[i].detuneOffsetHz;
                std::uint32_t seedRuns = 12345u, seedFrames = 12345u;
                std::vector<float> l1, r1, l2, r2;
                renderScene(*runs, Scene::kFrames, false, ramp, seedRuns, l1, r1, 700);
                renderScene(*frames, Scene::kFrames, true, ramp, seedFrames, l2, r2, 700);
                ASSERT_EQ(l1, l2);
                ASSERT_EQ(r1, r2);
                EXPECT_EQ(seedRuns, seedFrames);
                EXPECT_FALSE(runs->voices[3].isRendering());  // the released voice fell silent in a run
                EXPECT_TRUE(runs->voices[0].isRendering());
                double energy = 0.0;
                for (float x : l1)
                    energy += x * x;
                EXPECT_GT(energy, 1.0);
                // Every width renders what the first one did.
                std::vector<float>& first = reference[moving][ramp];
                if (first.empty())
                    first = l1;
                else
                    EXPECT_EQ(l1, first);
            }
    }
}

TEST(VoiceRun, StillPositionSoundsLikeTheFourRowRead)
{
    resetAudioRatesToDefaults();
    const auto table = makeVariedTable();
    Synth synth;
    // Two voices alike; the second is nudged by an increment too small to move it, which
    // makes it read the four rows around its position every frame.
    Voice still, nudged;
    for (Voice* v : {&still, &nudged}) {
        v->targetSlotPosition = 2600.5f;
        v->targetFramePosition = 7100.25f;
        v->start(note(1, 57), synth);
        v->detuneOffsetHz = 0.0f;
        VoiceBlockSettings s;
        s.amp = {0.0f, 0.0f, 0.0f, 0.0f};
        s.filter = {0.0f, 0.0f, 0.0f, 0.0f};
        s.timbreTable = table.data();
        s.unisonLanes = 4;
        s.unisonDetune = 0.3f;
        v->prepareBlock(s);
    }
    nudged.slotIncrement = 1e-9f;
    VoiceControlFrame controls[1];
    controls[0].set(0, openControls());
    std::vector<float> a(2048), b(2048), scratch(2048);
    Voice* one[1] = {&still};
    Voice* other[1] = {&nudged};
    ASSERT_EQ(Voice::renderRun(one, 1, controls, 0, nullptr, a.data(), scratch.data(), 2048), 2048);
    ASSERT_EQ(Voice::renderRun(other, 1, controls, 0, nullptr, b.data(), scratch.data(), 2048), 2048);
    ASSERT_EQ(nudged.slotPosition, still.slotPosition);
    double peak = 0.0, worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        peak = std::max(peak, std::fabs(static_cast<double>(b[i])));
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    }
    EXPECT_GT(peak, 0.3);
    EXPECT_LT(worst, 4.0 / 32767.0);  // half a sample step per row read, through the filter
}

TEST(VoiceRun, TableChangesReachAStillVoice)
{
    resetAudioRatesToDefaults();
    auto table = makeVariedTable();
    Synth synth;
    Voice v;
    v.targetSlotPosition = 1000.0f;
    v.start(note(1, 60), synth);
    VoiceBlockSettings s;
    s.amp = {0.0f, 0.0f, 0.0f, 0.0f};
    s.filter = {0.0f, 0.0f, 0.0f, 0.0f};
    s.timbreTable = table.data();
    v.prepareBlock(s);
    VoiceControlFrame controls[1];
    controls[0].set(0, openControls());
    Voice* one[1] = {&v};
    std::vector<float> left(4096), right(4096);
    ASSERT_EQ(Voice::renderRun(one, 1, controls, 0, nullptr, left.data(), right.data(), 4096), 4096);
    auto peakOf = [](const std::vector<float>& x, size_t from) {
        float peak = 0.0f;
        for (size_t i = from; i < x.size(); ++i)
            peak = std::max(peak, std::fabs(x[i]));
        return peak;
    };
    EXPECT_GT(peakOf(left, 2048), 0.3f);

    std::fill(table.begin(), table.end(), std::int16_t{0});
    markTimbreTableChanged();
    ASSERT_EQ(Voice::renderRun(one, 1, controls, 0, nullptr, left.data(), right.data(), 4096), 4096);
    EXPECT_LT(peakOf(left, 2048), 1e-4f);
}

TEST(VoiceRun, VoicesOnDifferentTablesRenderOneAtATime)
{
    resetAudioRatesToDefaults();
    const auto first = makeSineTable(0.5f);
    const auto second = makeSineTable(1.0f);
    Synth synth;
    Voice together[2], alone[2];
    for (int i = 0; i < 2; ++i)
        for (Voice* v : {&together[i], &alone[i]}) {
            v->start(note(i + 1, 60 + 7 * i), synth);
            v->detuneOffsetHz = 0.0f;
            VoiceBlockSettings s;
            s.amp = {0.0f, 0.0f, 0.0f, 0.0f};
            s.timbreTable = i == 0 ? first.data() : second.data();
            v->prepareBlock(s);
        }
    const VoiceControls c[2] = {openControls(), openControls()};
    VoiceControlFrame controls[1];
    controls[0].set(0, c[0]);
    controls[0].set(1, c[1]);
    Voice* pack[2] = {&together[0], &together[1]};
    EXPECT_EQ(Voice::renderRun(pack, 2, controls, 0, nullptr, nullptr, nullptr, 16), 0);
    for (int frame = 0; frame < 300; ++frame) {
        Voice::renderFrame(pack, c, 2);
        for (int i = 0; i < 2; ++i) {
            alone[i].renderSample(c[i]);
            ASSERT_EQ(together[i].lastLeft, alone[i].lastLeft);
        }
    }
    EXPECT_NE(together[1].lastLeft, 0.0f);
}

}  // namespace
