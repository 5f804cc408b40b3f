// Track playback and the four-track mix: the pan law, mute and solo, pause and resume, the
// loop crossfade and its limits, and the armed track's meter.
#include "FourTrackFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using namespace fourtracktest;

namespace {

// Converts a 16-bit sample step to float: 8192 gives about 0.25 and 24576 about 0.75.
constexpr float kPerStep16 = 1.0f / 32767.0f;
constexpr float kA = 8192 * kPerStep16;   // clip material before bar 1.5
constexpr float kB = 24576 * kPerStep16;  // clip material from bar 1.5 on

// A 4-bar stereo clip file at 120 BPM (88200 frames a bar): kA, then kB from bar 1.5.
std::string twoLevelClip()
{
    // k counts interleaved samples, so k/2 is the frame. 132300 frames is 1.5 bars at 88200 frames
    // a bar.
    return pcm16(2, 4 * 88200, [](int k) { return int16_t(k / 2 < 132300 ? 8192 : 24576); });
}

void settleGains(Track* t)
{
    // Current gains equal their targets, so renderFrame output is free of the gain ramp.
    t->gainLeft = t->gainLeftTarget = 1.0f;
    t->gainRight = t->gainRightTarget = 1.0f;
}

}  // namespace

TEST(FourTrackMix, PanLawMuteAndSoloSetTheGainTargets)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    struct Case {
        float pan, volume, left, right;
    };
    // Centre pan gives the volume on both sides. Off centre, the near side keeps the volume and
    // the far side falls, to 0.125 at a quarter off centre and to 0 at the edge.
    for (Case c : {Case{0.5f, 0.8f, 0.8f, 0.8f}, Case{0.75f, 1.0f, 0.125f, 1.0f}, Case{0.0f, 1.0f, 1.0f, 0.0f},
                   Case{1.0f, 0.5f, 0.0f, 0.5f}, Case{0.25f, 1.0f, 1.0f, 0.125f}}) {
        rig.track(1)->pan.store(c.pan);
        rig.track(1)->volume.store(c.volume);
        f.state.store(Stopped);
        // −1 is a marker to see whether updateTrackGains writes the target.
        rig.track(1)->gainLeftTarget = -1.0f;
        f.updateTrackGains();  // not playing: the targets keep their values
        EXPECT_EQ(rig.track(1)->gainLeftTarget, -1.0f);
        // While stopped, the master gain moves toward its target by 0.01 of the difference each
        // frame.
        EXPECT_EQ(masterGainCoeff, 0.01f);
        f.state.store(Playing);
        f.updateTrackGains();
        EXPECT_FLOAT_EQ(rig.track(1)->gainLeftTarget, c.left) << c.pan;
        EXPECT_FLOAT_EQ(rig.track(1)->gainRightTarget, c.right) << c.pan;
    }
    rig.track(1)->muted.store(true);
    // Soloing track 2 silences tracks 0 and 1 as well as muting track 1, but track 2 keeps its
    // gain.
    f.soloTrack.store(2);
    f.updateTrackGains();
    EXPECT_EQ(rig.track(1)->gainLeftTarget + rig.track(1)->gainRightTarget, 0.0f);
    EXPECT_EQ(rig.track(0)->gainLeftTarget + rig.track(0)->gainRightTarget, 0.0f);  // not the soloed one
    EXPECT_GT(rig.track(2)->gainLeftTarget, 0.0f);
}

TEST(FourTrackMix, MutedAndUnsoloedTracksAreSilentButAdvance)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    const std::string name = rig.writeClip("c", twoLevelClip());
    rig.addClip(0, name, 0.0f, 4.0f);
    rig.addClip(1, name, 0.0f, 4.0f);
    f.onPlay();
    rig.track(0)->muted.store(true);
    f.soloTrack.store(0);  // track 1 is silenced by the solo of the muted track 0
    float out[2];
    // 100 blocks of 256 frames is 25600 frames, which is 25600/88200 ≈ 0.29 bars.
    for (int block = 0; block < 100; ++block) {
        f.updateTrackGains();
        for (int i = 0; i < 256; ++i)
            rig.mix(out);
    }
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    // Silenced tracks and the song position still advance, so they stay in step with the sounding
    // tracks.
    for (int t : {0, 1})
        EXPECT_NEAR(rig.track(t)->playhead, 25600.0 / 88200.0, 1e-6);
    EXPECT_NEAR(f.timeline->time(), 25600.0 / 88200.0, 1e-6);
    // Unmuted, track 0 alone sounds.
    rig.track(0)->muted.store(false);
    for (int block = 0; block < 100; ++block) {
        f.updateTrackGains();
        for (int i = 0; i < 256; ++i)
            rig.mix(out);
    }
    // At about 0.58 bars the clip is still before bar 1.5, so kA sounds; track 1 stays silent
    // because track 0 is still soloed.
    EXPECT_NEAR(out[0], kA, 1e-4f);
}

TEST(FourTrackMix, PauseFadesOutHoldsThePlaceAndPlayResumesThere)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    const std::string name = rig.writeClip("c", twoLevelClip());
    rig.addClip(0, name, 0.0f, 4.0f);
    f.onPlay();
    float out[2];
    f.updateTrackGains();
    // 5000 frames let the gain ramp settle before the level is checked.
    for (int i = 0; i < 5000; ++i)
        rig.mix(out);
    EXPECT_NEAR(out[0], kA, 1e-3f);
    f.onPause();
    f.updateTrackGains();
    int fading = 0;
    float last = out[0];
    // Runs until the master gain is within 0.0001 of its target. No frame may be louder than the
    // one before it.
    for (; fading < 10000 && std::fabs(masterGainTarget.load() - masterGain) > 0.0001f; ++fading) {
        rig.mix(out);
        ASSERT_LE(out[0], last + 1e-6f);  // fading, never louder
        last = out[0];
    }
    EXPECT_GT(fading, 500);  // 0.01 per frame: about 920 frames to within 0.0001
    EXPECT_LT(fading, 1000);
    // The place is recorded after the fade; it must not move while paused.
    const double held = rig.track(0)->playhead;
    const double song = f.timeline->time();
    for (int i = 0; i < 1000; ++i) {
        rig.mix(out);
        ASSERT_EQ(out[0], 0.0f);
    }
    EXPECT_EQ(rig.track(0)->playhead, held);
    EXPECT_EQ(f.timeline->time(), song);
    f.onPause();  // resume
    EXPECT_EQ(f.state.load(), Playing);
    rig.mix(out);
    // Resuming moves the playhead by exactly one frame's worth of bars.
    EXPECT_DOUBLE_EQ(rig.track(0)->playhead, held + invSamplesPerBar);
}

TEST(FourTrackMix, TheLoopEndCrossfadesToTheMaterialBeforeTheLoopStart)
{
    FourTrackRig rig;
    Track* t = rig.track(0);
    const std::string name = rig.writeClip("c", twoLevelClip());
    rig.addClip(0, name, 0.0f, 4.0f);
    t->looped.store(true);
    t->loopStart->position = 1.0f;
    t->loopEnd->position = 3.0f;
    settleGains(t);
    {
        std::lock_guard<Mutex> lock(rig.engineLock);
        // Seeks under the engine lock, as every edit of the playhead is made in these tests.
        t->seekLocked(2.9);
    }
    // The crossfade starts 1/32 bar before the loop end, at 2.96875.
    const float e = 3.0f - 0.03125f;
    int faded = 0;
    bool wrapped = false;
    for (int i = 0; i < 20000 && !wrapped; ++i) {
        const double p = t->playhead;
        float l, r;
        t->renderFrame(invSamplesPerBar, l, r);
        if (p > e) {
            // (1 - w) x main + w x crossfade, w = (playhead - e) x 32.
            const float w = std::min(1.0f, float((p - double(e)) * 32.0));
            ASSERT_NEAR(l, (1.0f - w) * kB + w * kA, 2e-4f) << "frame " << i;
            ++faded;
        } else {
            ASSERT_NEAR(l, kB, 1e-5f) << "frame " << i;
        }
        wrapped = t->playhead < p;
    }
    ASSERT_TRUE(wrapped);
    // 1/32 of a bar is 88200/32 ≈ 2756 frames.
    EXPECT_NEAR(faded, 88200 / 32, 2);
    EXPECT_EQ(t->playhead, 1.0);
    // After the jump the main reader goes on from bar 1.
    float l, r;
    t->renderFrame(invSamplesPerBar, l, r);
    EXPECT_NEAR(l, kA, 1e-5f);
}

TEST(FourTrackMix, NoCrossfadeWhereNothingLiesBeforeTheLoopStartOrThePlayheadIsPastTheEnd)
{
    const float peak = kB;
    struct Case {
        const char* what;
        float loopStart, loopEnd;
        double from;
        bool wraps;
    };
    // The first case has nothing before bar 0 to fade to, and the second starts past the loop end.
    // The third is a loop shorter than 1/32 bar, which is expected not to wrap within the 10000
    // frames run (about 0.11 bars).
    const Case cases[] = {
        {"loop at bar 0", 0.0f, 2.0f, 1.95, true},
        {"switched on past the end", 1.0f, 2.0f, 2.5, true},
        {"shorter than 1/32 bar", 2.0f, 2.01f, 1.999, false},
    };
    for (const Case& c : cases) {
        FourTrackRig rig;
        Track* t = rig.track(0);
        const std::string name = rig.writeClip("c", twoLevelClip());
        rig.addClip(0, name, 0.0f, 4.0f);
        t->looped.store(true);
        t->loopStart->position = c.loopStart;
        t->loopEnd->position = c.loopEnd;
        settleGains(t);
        {
            std::lock_guard<Mutex> lock(rig.engineLock);
            t->seekLocked(c.from);
        }
        bool wrapped = false;
        for (int i = 0; i < 10000; ++i) {
            const double p = t->playhead;
            float l, r;
            t->renderFrame(invSamplesPerBar, l, r);
            ASSERT_LE(std::fabs(l), peak + 1e-6f) << c.what;
            // Only the clip's two levels (or a fade at a jump), never a mix of them.
            if (p > 0.5) {
                // A mix of the two levels would lie between kA and kB, so only kA, kB or something
                // quieter than kA is allowed.
                ASSERT_TRUE(std::fabs(l - kA) < 1e-5f || std::fabs(l - kB) < 1e-5f || l < kA) << c.what << " " << l;
            }
            wrapped = wrapped || t->playhead < p;
        }
        EXPECT_EQ(wrapped, c.wraps) << c.what;
        EXPECT_EQ(t->crossfadeClip, nullptr) << c.what;
    }
}

TEST(FourTrackMix, TheArmedTrackMetersTheLiveInputWhileStopped)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    f.armedTrack.store(1);
    const float in[2] = {0.5f, -0.25f};
    float out[2];
    for (int i = 0; i < 10; ++i)
        f.mixFrame(out, in);
    EXPECT_EQ(out[0], 0.0f);
    // The meter moves 0.0005 of the way to |input| each frame: after 10 frames, 0.5·(1 −
    // 0.9995^10) ≈ 0.0025. The right side uses the magnitude of −0.25.
    EXPECT_NEAR(rig.track(1)->meterLeft, 0.5f * (1.0f - std::pow(1.0f - 0.0005f, 10.0f)), 1e-6f);
    EXPECT_NEAR(rig.track(1)->meterRight, 0.25f * (1.0f - std::pow(1.0f - 0.0005f, 10.0f)), 1e-6f);
    EXPECT_EQ(rig.track(0)->meterLeft, 0.0f);
    // While stopped, the input is metered but not sent to the output, and the playhead stays at 0.
    EXPECT_EQ(rig.track(1)->playhead, 0.0);
}

TEST(FourTrackMix, RemovingAClipLetsTheTrackForgetIt)
{
    FourTrackRig rig;
    Track* t = rig.track(0);
    const std::string name = rig.writeClip("c", twoLevelClip());
    Clip* clip = rig.addClip(0, name, 0.0f, 4.0f);
    t->looped.store(true);
    t->loopStart->position = 1.0f;
    t->loopEnd->position = 3.0f;
    {
        std::lock_guard<Mutex> lock(rig.engineLock);
        // 2.99 is past the crossfade start of 2.96875, so the next frame opens a crossfade on the
        // same clip.
        t->seekLocked(2.99);
    }
    float l, r;
    t->renderFrame(invSamplesPerBar, l, r);
    ASSERT_EQ(t->currentClip, clip);
    ASSERT_EQ(t->crossfadeClip, clip);
    // Removal must clear the clip's player and both of the track's references to it; after that
    // the track renders silence.
    rig.fourTrack->removeClip(t, clip);
    EXPECT_EQ(clip->player(), nullptr);
    EXPECT_EQ(t->currentClip, nullptr);
    EXPECT_EQ(t->crossfadeClip, nullptr);
    EXPECT_FALSE(t->crossfadeReader->hasSound());
    for (int i = 0; i < 1000; ++i) {
        t->renderFrame(invSamplesPerBar, l, r);
        ASSERT_EQ(l, 0.0f);
    }
}

TEST(FourTrackMix, ClipsAddedMovedOrRecordedWhilePlayingAreFoundAgain)
{
    FourTrackRig rig;
    Track* t = rig.track(0);
    const std::string name = rig.writeClip("c", twoLevelClip());
    settleGains(t);
    float l, r;
    t->renderFrame(invSamplesPerBar, l, r);  // nothing on the track: the lookup remembers "none"
    EXPECT_EQ(l, 0.0f);
    Clip* clip = rig.addClip(0, name, 0.0f, 4.0f);
    t->renderFrame(invSamplesPerBar, l, r);
    EXPECT_EQ(t->currentClip, clip);
    {
        std::lock_guard<Mutex> lock(rig.engineLock);
        // Moved to start at bar 1, the clip no longer lies under the playhead near 0.
        clip->setStart(1.0f);  // moved away from under the playhead
    }
    t->renderFrame(invSamplesPerBar, l, r);
    EXPECT_EQ(t->currentClip, nullptr);
    {
        std::lock_guard<Mutex> lock(rig.engineLock);
        clip->setStart(0.0f);
        t->recordingClip = clip;  // the placeholder of a recording is never played
    }
    t->renderFrame(invSamplesPerBar, l, r);
    EXPECT_EQ(t->currentClip, nullptr);
    t->recordingClip = nullptr;
    // Clearing recordingClip lets the next frame find the clip again.
    t->renderFrame(invSamplesPerBar, l, r);
    EXPECT_EQ(t->currentClip, clip);
}

TEST(FourTrackMix, TransportSeekTempoAndClipEditsWhileAnotherThreadMixes)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    const std::string name = rig.writeClip("c", twoLevelClip());
    // Each track gets a 2-bar clip. Odd tracks loop from 0.5 to 1, so wraps and crossfades happen
    // while the main thread edits.
    for (int t = 0; t < 4; ++t) {
        rig.addClip(t, name, 0.0f, 2.0f);
        rig.track(t)->looped.store(t % 2 == 1);
        rig.track(t)->loopStart->position = 0.5f;
        rig.track(t)->loopEnd->position = 1.0f;
    }
    std::atomic<bool> done{false};
    std::atomic<long> frames{0};
    // The audio thread takes the engine lock for each 64-frame block and counts the frames mixed.
    std::thread audio([&] {
        float out[2];
        while (!done.load()) {
            std::lock_guard<Mutex> lock(rig.engineLock);
            f.updateTrackGains();
            for (int i = 0; i < 64; ++i)
                rig.mix(out);
            frames += 64;
        }
    });
    for (int round = 0; round < 300; ++round) {
        switch (round % 6) {
        case 0: f.onPlay(); break;
        // Rounds 1, 7, 13 and so on seek to 0.25·(round mod 9) bars.
        case 1: f.timeline->seek(0.25 * (round % 9)); break;
        case 2: {
            // The extra clip goes to track round mod 4 and is removed right after, so every track
            // ends with its one clip.
            Clip* extra = rig.addClip(round % 4, name, 0.4f, 0.3f);
            std::this_thread::yield();
            f.removeClip(rig.track(round % 4), extra);
            break;
        }
        case 3: f.onPause(); break;
        case 4: f.setTempo(round % 2 ? 90.0f : 150.0f); break;
        case 5: f.onRewind(); break;
        }
        const long seen = frames.load();  // let the mix run between the edits
        while (frames.load() == seen)
            std::this_thread::yield();
    }
    done.store(true);
    audio.join();
    // Each round waits for at least one block, so at least 300 blocks are mixed.
    EXPECT_GE(frames.load(), 300 * 64);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(rig.track(t)->clips().size(), 1u);
        EXPECT_TRUE(std::isfinite(rig.track(t)->playhead));
    }
}
