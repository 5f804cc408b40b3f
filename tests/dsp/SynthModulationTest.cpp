// Tests of the modulation and effects wiring in the engine's block: matrix rows onto parameter
// lanes, the pitch-bend route, LFO rates (free and synced), the synced delay time and the
// output stage.
#include "dsp/EngineRates.h"
#include "dsp/ModMatrixCells.h"
#include "dsp/Synth.h"
#include "dsp/TempoSync.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct ModFixture {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    ModMatrixCells matrix;
    std::atomic<float> tempo{120.0f};
    std::atomic<float> lfoSync{0.0f};
    std::atomic<float> delaySync{0.0f};
    std::vector<float> block = std::vector<float>(2 * NStep);

    explicit ModFixture(bool withMatrix = true)
    {
        EngineBinding b;
        b.tempo = &tempo;
        b.lfoSync = &lfoSync;
        b.delaySync = &delaySync;
        b.matrix = withMatrix ? &matrix : nullptr;
        synth->bind(b);
        synth->applyMode(SynthEventSetMode::Mode::Mono, false);
    }
    void row(int r, const char* source, const char* control, const char* dest, float w1, float w2)
    {
        matrix.setCell(r, kModColumnSource, source);
        matrix.setCell(r, kModColumnControl, control);
        matrix.setCell(r, kModColumnDestination, dest);
        matrix.setAmounts(r, w1, w2);
    }
    int startNote(int note)
    {
        NoteStart n;
        n.noteId = note;
        n.note = note;
        n.velocity = 0.5f;
        synth->noteOn(n);
        for (int i = 0; i < Synth::kVoices; ++i)
            if (synth->voices[i].noteId == note)
                return i;
        return -1;
    }
    void render(int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b)
            synth->render(block.data(), NStep);
    }
};

TEST(SynthModulation, RowsReachTheDestinationLanes)
{
    struct Case {
        const char* what;
        const char* source;
        const char* control;
        const char* dest;
        const char* param;
        float w1, w2;
        float expectedNormalised; // offset added to the control value 0
    };
    const Case cases[] = {
        {"key-pitch at 69 into cutoff", "off", "key-pitch", "filter-frequency", "fil:cutoff", 0.5f, 1.0f, 0.36168f},
        {"velocity into volume", "off", "velocity", "volume", "vol", 0.5f, 1.0f, 0.5f},
        {"velocity, half amount", "off", "velocity", "lfo-shape", "mlfo:shape", 0.5f, 0.75f, 0.25f},
        {"minus velocity into detune", "off", "velocity", "thick-detune", "uni:detune", 0.5f, 0.0f, -0.5f},
    };
    for (const Case& c : cases) {
        ModFixture f;
        f.row(0, c.source, c.control, c.dest, c.w1, c.w2);
        const int v = f.startNote(69);
        ASSERT_GE(v, 0);
        f.render();
        const SmoothedParam* p = f.synth->param(c.param);
        ASSERT_TRUE(p->modulated()) << c.what;
        const float n = c.expectedNormalised;
        const float curved = p->cubic() ? n * n * n : n;
        const float expected = p->minimum() + (p->maximum() - p->minimum()) * curved;
        // A fresh note's lanes jump to their targets.
        EXPECT_NEAR(p->lane(v).target, expected, 1e-4f) << c.what;
        if (std::string(c.control) == "velocity") {
            // Idle voices have velocity 0: their lanes stay at the base target.
            const int idle = (v + 1) % Synth::kVoices;
            EXPECT_FLOAT_EQ(p->lane(idle).target, p->baseTarget()) << c.what;
        }
    }
}

TEST(SynthModulation, BendRouteWithAllRowsOffAndNoRouteWithoutTheMatrix)
{
    for (bool withMatrix : {true, false}) {
        ModFixture f(withMatrix);
        f.startNote(60);
        f.synth->voiceBend[0] = 0.0f;
        // A MIDI bend on every channel reaches the voices through "vco:pitchX" only with the matrix.
        f.synth->channelPitchBend[0].value = f.synth->channelPitchBend[0].target = 0.5f;
        f.synth->voices[0].channel = 1;
        f.render();
        EXPECT_EQ(f.synth->vcoPitchX->modulated(), withMatrix);
        if (withMatrix) {
            EXPECT_NEAR(f.synth->vcoPitchX->lane(0).target, 0.5f, 1e-6f);
        }
        // Without the matrix the LFO does not advance.
        f.synth->setParamFromControl("mlfo:rate", 1.0f);
        f.render(3);
        EXPECT_EQ(f.synth->voices[0].lfo.phase() != 0, withMatrix);
    }
}

TEST(SynthModulation, LfoRatesFreeAndSynced)
{
    struct Case { float sync; float tempo; float control; float hz; };
    const Case cases[] = {
        {0.0f, 120.0f, 1.0f, 32.0f},             // free: r x 32 Hz
        {0.0f, 120.0f, 0.5f, 0.125f * 32.0f},    // cubic control: 0.5 -> 0.125
        {1.0f, 120.0f, 1.0f, 32.0f},             // 1/64 bar at 120: 31.25 ms
        {1.0f, 120.0f, 0.0f, 1.0f / 16.0f},      // 8 bars at 120: 16 s
        {1.0f, 0.0f, 0.0f, 1.0f / 32.0f},        // broken tempo 0 reads as 60
        {1.0f, NAN, 1.0f, 32.0f},                // NaN reads as 120
    };
    for (const Case& c : cases) {
        ModFixture f;
        f.lfoSync = c.sync;
        f.tempo = c.tempo;
        f.synth->setParamFromControl("mlfo:rate", c.control);
        f.render(40); // let the parameter settle
        for (int v = 0; v < Synth::kVoices; ++v)
            EXPECT_NEAR(f.synth->lfoRateHz[v], c.hz, c.hz * 1e-3f) << c.sync << " " << c.tempo << " " << c.control;
    }
}

TEST(SynthModulation, SyncedDelayTimeHoldsWithoutRamp)
{
    struct Case { float tempo; float control; float seconds; };
    const Case cases[] = {{120.0f, 0.5f, 0.5f}, {120.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 2.0f}, {240.0f, 0.0f, 0.0625f}};
    for (const Case& c : cases) {
        ModFixture f;
        f.delaySync = 1.0f;
        f.tempo = c.tempo;
        f.synth->setParamFromControl("del:time", c.control);
        for (int b = 0; b < 4; ++b) {
            f.render();
            // Exactly the synced time through every frame: no ramp pulls it toward the unsynced time.
            EXPECT_FLOAT_EQ(f.synth->delTime->laneValue(0), c.seconds) << c.tempo << " " << c.control << " block " << b;
        }
    }
}

TEST(SynthModulation, OutputStaysFiniteAndBounded)
{
    ModFixture f;
    f.row(0, "lfo", "velocity", "filter-frequency", 1.0f, 1.0f);
    f.row(1, "position-x", "key-pitch", "pitch-1-semitone", 0.0f, 0.0f);
    f.synth->setParamFromControl("amp:drive", 1.0f);
    f.synth->setParamFromControl("amp:crush", 0.3f);
    f.synth->setParamFromControl("del:mix", 0.7f);
    f.synth->setParamFromControl("del:feed", 1.0f);
    f.synth->setParamFromControl("mlfo:shape", 1.0f);
    f.synth->setParamFromControl("mlfo:rate", 1.0f);
    for (int n : {40, 52, 64, 76})
        f.startNote(n);
    for (int b = 0; b < 200; ++b) {
        f.render();
        for (float s : f.block) {
            ASSERT_TRUE(std::isfinite(s));
            ASSERT_LE(std::fabs(s), 1.0f);
        }
    }
}

TEST(SynthModulation, ANonFiniteValueDoesNotSilenceTheEngine)
{
    ModFixture f;
    const auto table = enginetest::makeSineTable(0.5f);
    f.synth->timbreTable = table.data();
    enginetest::setPlainPatch(*f.synth);
    f.synth->setParamFromControl("del:mix", 0.5f);
    f.synth->setParamFromControl("del:feed", 0.8f);
    f.startNote(69);
    f.render(20);
    // A bad value reaches the effect state (say, from a broken parameter) ...
    float l = NAN, r = INFINITY;
    f.synth->effects.processFrame(l, r, EffectParams{0.3f, 0.1f, 0.5f, 0.2f, 0.8f, 0.5f});
    // ... the block that sees it is kept finite and clears the state, and sound comes back.
    float peak = 0.0f;
    for (int b = 0; b < 20; ++b) {
        f.render();
        for (float s : f.block) {
            ASSERT_TRUE(std::isfinite(s)) << "block " << b;
            if (b >= 2)
                peak = std::max(peak, std::fabs(s));
        }
    }
    EXPECT_GT(peak, 0.05f);
}

} // namespace
