// The count-in: beat length, the three click shapes, the click's length, the silent setting,
// and the start of the four-track's recording.
#include "dsp/CountIn.h"
#include "dsp/EngineRates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct StartCounter : CountInListener {
    int starts = 0;
    void startRecording() override { ++starts; }
};

// One frame of click alone.
float clickFrame(CountIn& c)
{
    float frame[2] = {0.0f, 0.0f};
    c.process(frame);
    EXPECT_EQ(frame[0], frame[1]);
    return frame[0];
}

// The frames of one beat (2h + 1 frames) from the current beat's start.
std::vector<float> beatFrames(CountIn& c)
{
    std::vector<float> out;
    const int frames = 2 * c.halfBeat + 1;
    for (int i = 0; i < frames; ++i)
        out.push_back(clickFrame(c));
    return out;
}

int period(const std::vector<float>& beat)
{
    for (int n = 1; n < 1024; ++n)
        if (beat[n] == beat[0])
            return n;
    return 0;
}

}  // namespace

TEST(CountIn, HalfBeatFollowsTempoAndRate)
{
    resetAudioRatesToDefaults();
    CountIn c;
    EXPECT_EQ(c.halfBeat, 11025);  // 120 BPM at 44.1 kHz
    c.applyTempo(60.0f);
    EXPECT_EQ(c.halfBeat, 22050);
    c.applyTempo(0.0f);  // refused: the last tempo stays
    EXPECT_EQ(c.halfBeat, 22050);
}

TEST(CountIn, ClickShapeDependsOnTheBeatAndLastsAtMost1024Samples)
{
    resetAudioRatesToDefaults();
    struct Case {
        float bpm;
    };
    for (Case t : {Case{120.0f}, Case{2646.0f}}) {
        CountIn c;
        c.applyTempo(t.bpm);
        c.start(CountIn::kRecorder);
        const int expectedLength = std::min(1024, c.halfBeat);
        // Beat 0 opens a bar (period 32), beats 1-3 are off beats (64), beat 4 is the one
        // recording starts on (16), beat 8 opens a bar again.
        const int expectedPeriod[] = {32, 64, 64, 64, 16, 64, 64, 64, 32};
        for (int b = 0; b < 9; ++b) {
            const std::vector<float> beat = beatFrames(c);
            const int clicked = int(std::count_if(beat.begin(), beat.end(), [](float v) { return v != 0.0f; }));
            // A ramp from -0.1 to 0.1 over an odd number of steps never passes through 0.
            EXPECT_EQ(clicked, expectedLength) << "bpm " << t.bpm << " beat " << b;
            EXPECT_EQ(std::find_if(beat.begin() + expectedLength, beat.end(), [](float v) { return v != 0.0f; }),
                      beat.end());
            if (expectedLength > 64) {
                EXPECT_EQ(period(beat), expectedPeriod[b]) << "beat " << b;
            }
            EXPECT_FLOAT_EQ(beat[0], -0.1f);
        }
    }
}

TEST(CountIn, SilentWithoutBeepButStillCountsAndStartsTheFourTrack)
{
    resetAudioRatesToDefaults();
    StartCounter fourTrack;
    CountIn c;
    c.setListener(&fourTrack);
    c.setBeepEnabled(false);
    c.beatsBeforeStart = 2;
    c.start(CountIn::kFourTrack);
    const int beat = 2 * c.halfBeat + 1;
    for (int i = 0; i < 2 * beat - 1; ++i)
        ASSERT_EQ(clickFrame(c), 0.0f);
    EXPECT_EQ(fourTrack.starts, 0);
    clickFrame(c);  // the last frame of beat 2
    EXPECT_EQ(fourTrack.starts, 1);
    // It keeps counting until an owner stops it, and starts nothing more.
    for (int i = 0; i < 3 * beat; ++i)
        clickFrame(c);
    EXPECT_EQ(c.beat, 5);
    EXPECT_EQ(fourTrack.starts, 1);
    EXPECT_TRUE(c.active());
    c.stop();
    const int beatBefore = c.beat;
    clickFrame(c);
    EXPECT_EQ(c.beat, beatBefore);
}

TEST(CountIn, NoBeatsStartsTheFourTrackAtOnceButNotForTheRecorder)
{
    resetAudioRatesToDefaults();
    StartCounter fourTrack;
    CountIn c;
    c.setListener(&fourTrack);
    c.beatsBeforeStart = 0;
    c.start(CountIn::kRecorder);
    EXPECT_EQ(fourTrack.starts, 0);
    c.start(CountIn::kFourTrack);
    EXPECT_EQ(fourTrack.starts, 1);
    // The click goes on after the start, every beat.
    EXPECT_NE(clickFrame(c), 0.0f);
}

TEST(CountIn, ClickGainFollowsItsTarget)
{
    resetAudioRatesToDefaults();
    CountIn c;
    c.gainTarget.store(0.0f);
    c.start(CountIn::kRecorder);
    for (int i = 0; i < 44100; ++i)
        clickFrame(c);
    EXPECT_LT(c.gain, 1e-6f);
}
