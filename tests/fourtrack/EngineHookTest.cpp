// The engine's block carries the phrase recorder's loop, the four-track's playback at its
// level and the count-in's click into its output.
#include "../dsp/EngineTestSupport.h"
#include "FourTrackFixture.h"
#include "dsp/PhraseRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fourtracktest;

namespace {
float softClip(float x)
{
    x = std::clamp(x, -1.0f, 1.0f);
    return x * (1.5f - 0.5f * x * x);
}
}  // namespace

TEST(EngineHooks, TheBlockAddsTheFourTrackAtItsLevelAndTheRecorderLoop)
{
    FourTrackRig rig;
    const std::string name = rig.writeClip("c", pcm16(2, 4 * 88200, [](int) { return int16_t(6553); }));
    rig.addClip(2, name, 0.0f, 4.0f);
    rig.fourTrack->levelTarget.store(0.5f);
    rig.fourTrack->onPlay();
    Synth synth;
    PhraseRecorder recorder;
    synth.setRecorders(&recorder, rig.fourTrack.get(), &rig.countIn);
    std::vector<float> out = enginetest::renderBlocks(synth, 400);  // no voice sounds
    const float expected = softClip(6553.0f / 32767.0f * 0.5f);
    EXPECT_NEAR(out[out.size() - 2], expected, 1e-4f);
    EXPECT_NEAR(out[out.size() - 1], expected, 1e-4f);
    EXPECT_GT(rig.track(2)->playhead, 0.5);

    // The recorder takes the synth alone, before the four-track is added: recorded while
    // the four-track played, its loop is silent.
    recorder.beatsBeforeRecording = 0;
    recorder.toggleRecord();
    enginetest::renderBlocks(synth, 10);
    recorder.toggleRecord();
    recorder.gain = 1.0f;
    rig.fourTrack->stop();
    enginetest::renderBlocks(synth, 400);  // the four-track fades out
    out = enginetest::renderBlocks(synth, 2);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);

    // A loaded loop plays through the block, and the count-in clicks on top of it.
    rig.dir.write("loop.wav", pcm16(2, 1000, [](int) { return int16_t(8192); }));
    ASSERT_EQ(recorder.loadWav(rig.dir.file("loop.wav")), 1000);
    recorder.togglePlay();
    recorder.gain = 1.0f;
    out = enginetest::renderBlocks(synth, 2);
    EXPECT_NEAR(out[10], softClip(0.25f), 1e-3f);
    rig.countIn.start(CountIn::kRecorder);
    const std::vector<float> clicked = enginetest::renderBlocks(synth, 1);
    EXPECT_NEAR(clicked[0], softClip(0.25f - 0.1f), 1e-3f);  // the click starts at -0.1
}
