// Takes through the engine's block: Play during the count-in, where a take lands whatever the
// count-in's length, silence while it counts, a retake at the same bar, and Undo.
#include "../dsp/EngineTestSupport.h"
#include "FourTrackFixture.h"
#include "dsp/Effects.h"
#include "dsp/PhraseRecorder.h"
#include "fourtrack/ClipRecorder.h"
#include "util/OptionalLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace fourtracktest;

namespace {

std::vector<int16_t> samplesOf(const std::string& wav)
{
    std::vector<int16_t> out((wav.size() - 44) / 2);
    std::memcpy(out.data(), wav.data() + 44, out.size() * 2);
    return out;
}

// A four-track in an engine whose only sound is a phrase loop of a constant level, which
// stands for a held note: silent until noteOn, silent again at noteOff. The click is off.
struct TakeRig {
    ClipRecorder recorder;
    ClipRecorder* previous = mainClipRecorder;
    FourTrackRig rig;
    Synth synth;
    PhraseRecorder phrase;
    FourTrack& ft = *rig.fourTrack;

    explicit TakeRig(int beats)
    {
        mainClipRecorder = &recorder;
        synth.setRecorders(&phrase, &ft, &rig.countIn);
        rig.countIn.setBeepEnabled(false);
        rig.countIn.applyTempo(480.0f);  // short beats; the bars keep the four-track's tempo
        rig.countIn.beatsBeforeStart = beats;
        rig.track(0)->onArm();
    }
    ~TakeRig() { mainClipRecorder = previous; }

    void noteOn(float level)
    {
        const int16_t v = int16_t(level * 32767.0f);
        rig.dir.write("note.wav", pcm16(2, 1000, [v](int) { return v; }));
        ASSERT_EQ(phrase.loadWav(rig.dir.file("note.wav")), 1000);
        phrase.togglePlay();
        phrase.gain = 1.0f;
    }
    void noteOff()
    {
        phrase.togglePlay();
        phrase.gain = 0.0f;
    }
    std::vector<float> render(int blocks) { return enginetest::renderBlocks(synth, blocks); }
    void seek(double bars)
    {
        OptionalLock lock(&rig.engineLock);
        ft.seekLocked(bars);
    }
    // Renders while the count-in runs; the largest sample heard meanwhile.
    float countIn()
    {
        float loudest = 0.0f;
        for (int b = 0; b < 10000 && ft.state.load() == RecordRequested; ++b)
            for (float s : render(1))
                loudest = std::max(loudest, std::fabs(s));
        EXPECT_EQ(ft.state.load(), Recording);
        return loudest;
    }
    // A take at bar of a held note at level, `blocks` blocks long.
    void take(double bar, float level, int blocks)
    {
        seek(bar);
        ft.onRecord();
        countIn();
        noteOn(level);
        render(blocks);
        noteOff();
        ft.stop();
    }
    // What Play at bar sounds like once the fades settled.
    float heardAt(double bar)
    {
        seek(bar);
        ft.onPlay();
        const std::vector<float> out = render(40);
        ft.stop();
        return out.back();
    }
    const Clip* clip(int i) const { return static_cast<const Clip*>(rig.track(0)->clips()[size_t(i)]); }
    std::vector<int16_t> fileOf(const Clip* c) const
    {
        return samplesOf(rig.dir.read(ft.projectDir + c->baseName() + ".wav"));
    }
};

}  // namespace

TEST(Takes, PlayDuringTheCountInKeepsTheTakeAndTheNoteLandsOnItsFrame)
{
    for (int beats : {1, 4, 8}) {
        SCOPED_TRACE(beats);
        TakeRig t(beats);
        t.seek(1.0);
        t.ft.onRecord();
        t.render(1);
        t.ft.onPlay();  // during the count-in: it goes on
        EXPECT_EQ(t.ft.state.load(), RecordRequested);
        t.countIn();
        t.render(3);
        t.noteOn(0.25f);
        const int noteBlocks = 6;
        t.render(noteBlocks);
        t.ft.stop();
        ASSERT_EQ(t.rig.track(0)->clips().size(), 1u);
        EXPECT_EQ(t.clip(0)->start(), 1.0f);
        const std::vector<int16_t> s = t.fileOf(t.clip(0));
        const size_t noteAt = s.size() - size_t(2 * noteBlocks * NStep);
        ASSERT_GT(s.size(), size_t(2 * noteBlocks * NStep));
        for (size_t k = 0; k < s.size(); ++k) {
            const int expected = k < noteAt ? 0 : int16_t(0.25f * 32767.0f) * 1;
            ASSERT_NEAR(s[k], expected, 2) << "sample " << k;
        }
    }
}

TEST(Takes, ATakeLandsOnTheBarOfRecordAndTheTracksAreSilentDuringTheCountIn)
{
    for (double bar : {0.0, 2.0, 7.5})
        for (int beats : {0, 1, 4, 8})
            for (int stops : {0, 1, 2}) {
                SCOPED_TRACE(std::to_string(bar) + " bars, " + std::to_string(beats) + " beats, " +
                             std::to_string(stops) + " stops");
                TakeRig t(beats);
                // A loud clip on track 2 under the bar, which a fade would bring up.
                const std::string loud = t.rig.writeClip("loud", pcm16(2, 88200, [](int) { return int16_t(16000); }));
                t.rig.addClip(2, loud, float(std::max(0.0, bar - 0.25)), 1.0f);
                t.seek(bar);
                for (int s = 0; s < stops && beats > 0; ++s) {
                    t.ft.onRecord();
                    float loudest = 0.0f;
                    for (float x : t.render(3))
                        loudest = std::max(loudest, std::fabs(x));
                    t.ft.stop();
                    for (float x : t.render(8))
                        loudest = std::max(loudest, std::fabs(x));
                    EXPECT_LE(loudest, 1e-6f);
                }
                t.ft.onRecord();
                EXPECT_LE(t.countIn(), 1e-6f);
                t.render(2);
                t.ft.stop();
                ASSERT_EQ(t.rig.track(0)->clips().size(), 1u);
                EXPECT_EQ(t.clip(0)->start(), float(bar));
            }
}

TEST(Takes, ARetakeAtTheSameBarIsHeardAndUndoGivesTheOldTakeBack)
{
    for (double bar : {0.0, 3.0}) {
        SCOPED_TRACE(bar);
        TakeRig t(1);
        t.take(bar, 0.25f, 100);
        t.take(bar, 0.5f, 100);
        ASSERT_EQ(t.rig.track(0)->clips().size(), 1u);
        EXPECT_EQ(t.clip(0)->baseName(), "/trk0_clip1");
        EXPECT_NEAR(t.heardAt(bar), outputStage(0.5f), 1e-3f);
        ASSERT_TRUE(t.ft.undo());
        ASSERT_EQ(t.rig.track(0)->clips().size(), 1u);
        EXPECT_EQ(t.clip(0)->baseName(), "/trk0_clip0");
        EXPECT_NEAR(t.heardAt(bar), outputStage(0.25f), 1e-3f);
    }
}
