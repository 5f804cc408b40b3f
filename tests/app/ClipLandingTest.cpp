// A finished import ("done") makes its clip on the track that asked for it, at the song
// position. Imports end whenever their worker does, so the clip may land while the transport
// is busy: stopped, the song position moves to the new clip's end; during a mix-down or a take
// (running or paused) it stays where the render or the take has it. A Load Clip whose import
// cannot start, because another one still runs, releases its track.
#include "fourtrack/FourTrackFixture.h"

#include "AppInterface.h"
#include "AppImports.h"
#include "util/OptionalLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>

using namespace fourtracktest;

TEST(ClipLanding, TheSongPositionFollowsANewClipOnlyWhileNothingRendersOrRecords)
{
    struct Case {
        const char* what;
        std::function<void(FourTrack&)> busy, idle;
        bool follows;
    };
    const Case cases[] = {
        {"stopped", [](FourTrack&) {}, [](FourTrack&) {}, true},
        {"playing", [](FourTrack& f) { f.onPlay(); }, [](FourTrack& f) { f.stop(); }, true},
        {"rendering", [](FourTrack& f) { f.startMixdown(); },
         [](FourTrack& f) {
             f.onStopRender();
             f.completeMixdown();
         },
         false},
        {"recording", [](FourTrack& f) { f.onRecord(); }, [](FourTrack& f) { f.stop(); }, false},
        {"take paused",
         [](FourTrack& f) {
             f.onRecord();
             f.onPause();
         },
         [](FourTrack& f) { f.stop(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FourTrackRig rig;
        FourTrack& f = *rig.fourTrack;
        rig.countIn.beatsBeforeStart = 0;
        // Something to render, and an armed track for the takes.
        rig.addClip(0, rig.writeClip("song", pcm16(2, 88200, [](int) { return int16_t(1000); })), 0.0f, 1.0f);
        rig.track(0)->onArm();
        // The import's result: half a bar at 120 BPM and 44.1 kHz.
        rig.dir.write("_clipboard.wav", pcm16(2, 44100, [](int) { return int16_t(-500); }));
        c.busy(f);
        ASSERT_EQ(f.rendering.load() || f.recordingOrPaused(), !c.follows);
        {
            OptionalLock lock(&rig.engineLock);
            f.seekLocked(0.25);
        }
        f.importTrack = rig.track(1);
        f.onClipImported();

        ASSERT_EQ(rig.track(1)->clips().size(), 1u);
        const auto* clip = static_cast<const Clip*>(rig.track(1)->clips()[0]);
        EXPECT_FLOAT_EQ(clip->start(), 0.25f);
        EXPECT_FLOAT_EQ(clip->length(), 0.5f);
        EXPECT_DOUBLE_EQ(f.timeline->time(), c.follows ? 0.75 : 0.25);
        EXPECT_EQ(f.importTrack, nullptr);
        c.idle(f);
    }
}

TEST(ClipLanding, ALoadClipRefusedWhileAnotherImportRunsReleasesItsTrack)
{
    FourTrackRig rig;
    const std::string savedCaches = cachesDir;
    cachesDir = rig.dir.path() + "/";
    // An audio paste whose worker waits until the test lets it go.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    songImport().setTranscoder([released](const std::string&, const std::string&, int, const ImportStatusSink&,
                                          std::string& reason) {
        released.wait();
        reason = "held by the test";
        return false;
    });
    rig.dir.write("take.wav", pcm16(2, 441, [](int) { return int16_t(100); }));
    ASSERT_TRUE(songImport().start(rig.dir.file("take.wav"), cachesDir + "_clipboard.wav", 44100,
                                   ImportPurpose::PasteFourTrack));

    rig.fourTrack->importTrack = rig.track(1);
    testing::internal::CaptureStdout();
    startSongImport(rig.dir.file("take.wav"), ImportPurpose::FourTrackClip);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("an import is already running"), std::string::npos) << out;
    EXPECT_NE(out.find("Another import is still running."), std::string::npos) << out;
    EXPECT_EQ(rig.fourTrack->importTrack, nullptr) << "a later Load Clip is taken again";

    // The paste let go finishes; its outcome is dropped.
    release.set_value();
    songImport().waitUntilIdle();
    songImport().drain([](const ImportEvent&) {});
    songImport().setTranscoder(nullptr);
    cachesDir = savedCaches;
}
