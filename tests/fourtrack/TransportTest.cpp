// The four-track's transport, seeking with snap, the clip under a time, tempo and bar
// timing, and the project reset.
#include "FourTrackFixture.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <bitset>

using namespace fourtracktest;

namespace {

enum Action { kPlay, kPause, kStop, kRecord };

// Packs the lit transport buttons into a mask, bit b for button b, so a whole row of lights
// compares in one check. For example, only Record lit gives 1u << kRecordButton.
unsigned lights(const FourTrack& f)
{
    unsigned bits = 0;
    for (int b = 0; b < kNumTransportButtons; ++b)
        bits |= f.isLit(TransportButton(b)) ? 1u << b : 0u;
    return bits;
}

// Single-button masks laid out the same way as lights(), used in the table's expected-lights
// column.
constexpr unsigned kPlayLit = 1u << kPlayButton, kRecordLit = 1u << kRecordButton,
                   kStopLit = 1u << kStopButton;

// Alerts counted by countAlert; each table row sets it back to zero before acting.
int gAlerts = 0;
// Installed as the page's showAlert hook. It checks the texts of the one alert the table expects,
// raised when Record is pressed with no track armed, and counts it.
void countAlert(const char* title, const char* message, const char* button)
{
    EXPECT_STREQ(message, "");
    EXPECT_STREQ(title, "Must arm a track");
    EXPECT_STREQ(button, "Ok");
    ++gAlerts;
}

}  // namespace

// Sets the four-track straight into each row's starting state and applies one action. It then
// compares the state, the previous state, the master fade target, the lit buttons, whether the
// count-in runs and the alert count with that row.
TEST(FourTrackTransport, EachActionFromEachStateGivesTheTableRow)
{
    // Starting state, previous state and armed track (-1 for none), the action, then the expected
    // state, previous state, fade target, lit mask, count-in activity and alert count.
    struct Row {
        int state, previous, armed;
        Action action;
        int newState, newPrevious;
        float gainTarget;
        unsigned lit;
        bool countInActive;
        int alerts;
    };
    // Stored in masterGainTarget before every action. A row expecting this value checks that the
    // action left the fade target alone.
    const float kept = -5.0f;  // the master fade target is left as it was
    // Reading the first row: from Stopped with nothing armed, Play goes to Playing, fades the
    // master to 1 and lights only Play. Rows with armed -1 and Record raise one alert and keep
    // their state.
    const Row rows[] = {
        {Stopped, -1, -1, kPlay, Playing, -1, 1.0f, kPlayLit, false, 0},
        {Paused, Playing, -1, kPlay, Playing, -1, 1.0f, kPlayLit, false, 0},
        // Play does not stop a count-in, and nothing plays before the take starts.
        {RecordRequested, -1, 0, kPlay, RecordRequested, -1, kept, 0, true, 0},
        {Paused, RecordRequested, 0, kPlay, RecordRequested, -1, kept, 0, false, 0},
        {Paused, RecordRequested, 0, kPause, RecordRequested, -1, 0.0f, 0, false, 0},
        {Playing, -1, -1, kPlay, Stopped, -1, 0.0f, kStopLit, false, 0},
        {Recording, -1, 0, kPlay, Stopped, -1, 0.0f, kStopLit, false, 0},
        {Paused, Recording, 0, kPlay, Stopped, -1, 0.0f, kStopLit, false, 0},
        {Stopped, -1, -1, kPause, Stopped, -1, kept, 0, false, 0},
        {Paused, Playing, -1, kPause, Playing, -1, 1.0f, 0, false, 0},
        {Playing, -1, -1, kPause, Paused, Playing, 0.0f, 0, false, 0},
        {Recording, -1, 1, kPause, Paused, Recording, 0.0f, 0, false, 0},
        {RecordRequested, -1, 1, kPause, Paused, RecordRequested, 0.0f, 0, true, 0},
        {RecordRequested, -1, 2, kStop, Stopped, -1, 0.0f, kStopLit, false, 0},
        {Paused, Recording, 2, kStop, Stopped, -1, 0.0f, kStopLit, false, 0},
        {Recording, -1, 0, kRecord, Recording, -1, kept, kRecordLit, false, 0},
        {Stopped, -1, -1, kRecord, Stopped, -1, kept, 0, false, 1},
        {Playing, -1, -1, kRecord, Playing, -1, kept, 0, false, 1},
        // The count-in runs silent: the tracks fade in when the take starts.
        {Stopped, -1, 3, kRecord, RecordRequested, -1, 0.0f, kRecordLit, true, 0},
        {Playing, -1, 1, kRecord, RecordRequested, -1, 0.0f, kRecordLit, true, 0},
    };
    int i = 0;
    for (const Row& row : rows) {
        // A fresh rig for every row, so nothing carries over from the row before.
        FourTrackRig rig;
        FourTrack& f = *rig.fourTrack;
        f.showAlert = countAlert;
        gAlerts = 0;
        f.state.store(row.state);
        f.previousState.store(row.previous);
        f.armedTrack.store(row.armed);
        masterGainTarget.store(kept);
        // Rows starting in RecordRequested also start a real count-in, so the countInActive column
        // can show whether the action kept it or stopped it.
        if (row.state == RecordRequested)
            rig.countIn.start(CountIn::kFourTrack);
        switch (row.action) {
        case kPlay: f.onPlay(); break;
        case kPause: f.onPause(); break;
        case kStop: f.stop(); break;
        case kRecord: f.onRecord(); break;
        }
        // Numbers the row in any failure reported below.
        SCOPED_TRACE("row " + std::to_string(i++));
        EXPECT_EQ(f.state.load(), row.newState);
        EXPECT_EQ(f.previousState.load(), row.newPrevious);
        EXPECT_EQ(masterGainTarget.load(), row.gainTarget);
        EXPECT_EQ(std::bitset<4>(lights(f)), std::bitset<4>(row.lit));
        EXPECT_EQ(rig.countIn.active(), row.countInActive);
        EXPECT_EQ(gAlerts, row.alerts);
    }
}

// Play or Pause pressed during the count-in must not cancel the take. After one beat of count-in
// frames, the four-track is Recording with no previous state and only Record lit.
TEST(FourTrackTransport, TheCountInStartsTheRecordingEvenAfterPauseOrPlay)
{
    for (Action during : {kPlay, kPause}) {
        FourTrackRig rig;
        FourTrack& f = *rig.fourTrack;
        f.armedTrack.store(1);
        rig.countIn.beatsBeforeStart = 1;
        f.onRecord();
        ASSERT_EQ(f.state.load(), RecordRequested);
        during == kPlay ? f.onPlay() : f.onPause();
        // Two half-beats plus one frame, enough for the single count-in beat to finish inside the
        // loop.
        const int beat = 2 * rig.countIn.halfBeat + 1;
        for (int n = 0; n < beat; ++n) {
            // The count-in advances one stereo frame per process call; silent input is enough.
            float frame[2] = {0, 0};
            rig.countIn.process(frame);
        }
        EXPECT_EQ(f.state.load(), Recording);
        EXPECT_EQ(f.previousState.load(), -1);
        EXPECT_EQ(lights(f), kRecordLit);
    }
    // Without count-in beats Record records at once.
    FourTrackRig rig;
    // With beatsBeforeStart at 0, onRecord goes to Recording at once and fades the master straight
    // up to 1.
    rig.fourTrack->armedTrack.store(0);
    rig.countIn.beatsBeforeStart = 0;
    rig.fourTrack->onRecord();
    EXPECT_EQ(rig.fourTrack->state.load(), Recording);
    EXPECT_EQ(masterGainTarget.load(), 1.0f);
}

// With snap on, 1.13 lands on 1.25 and 1.12 on 1.0 (4.52 and 4.48 quarter bars), and 0.1 lands on
// 0. With snap off the time is kept as given. Every track's playhead follows the timeline.
TEST(FourTrackTiming, SeekSnapsToQuarterBarsByTruncation)
{
    FourTrackRig rig;
    // A bare view serves as the snap toggle; its stored value switches snapping on (1) or off (0).
    View snap(ViewRect{});
    rig.fourTrack->snapToggle = &snap;
    struct Case {
        float snapValue;
        double to, expected;
    };
    for (Case c : {Case{1, 1.13, 1.25}, Case{1, 1.12, 1.0}, Case{1, 0.1, 0.0}, Case{0, 1.13, 1.13}}) {
        snap.storeValue(c.snapValue);
        rig.fourTrack->timeline->seek(c.to);
        EXPECT_DOUBLE_EQ(rig.fourTrack->timeline->time(), c.expected) << c.to;
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(rig.track(i)->playhead, c.expected);
    }
}

// Clip a spans bars 1 to 2 and b spans 2 to 2.5. Only times strictly inside a clip find it, so
// 1.0, 2.0 and 2.5 give null, and 2.0 does not pick up b.
TEST(FourTrackTiming, TheClipUnderATimeExcludesItsEdgesAndTheRecordingClip)
{
    FourTrackRig rig;
    Clip* a = rig.addClip(0, "", 1.0f, 1.0f);
    Clip* b = rig.addClip(0, "", 2.0f, 0.5f);
    struct Case {
        float t;
        Clip* expected;
    };
    for (Case c : {Case{1.0f, nullptr}, Case{1.5f, a}, Case{2.0f, nullptr}, Case{2.25f, b}, Case{2.5f, nullptr}})
        EXPECT_EQ(rig.fourTrack->findClipAt(rig.track(0), c.t), c.expected) << c.t;
    // Once a is the track's recording clip, findClipAt skips it even at its middle.
    rig.track(0)->recordingClip = a;
    EXPECT_EQ(rig.fourTrack->findClipAt(rig.track(0), 1.5f), nullptr);
}

// At 60 bpm a bar is 176400 samples, which fits four beats of 44100 samples. At 120 bpm it halves
// to 88200.
TEST(FourTrackTiming, TempoSetsTheBarLength)
{
    FourTrackRig rig;
    rig.fourTrack->setTempo(60.0f);
    EXPECT_FLOAT_EQ(samplesPerBar, 176400.0f);
    // Expected to be exactly the float reciprocal widened to double, not a reciprocal computed in
    // double.
    EXPECT_EQ(invSamplesPerBar, double(1.0f / 176400.0f));
    EXPECT_FLOAT_EQ(fourTrackBpm, 60.0f);
    // A tempo change marks the tracks for redraw, checked on track 2.
    EXPECT_TRUE(rig.track(2)->needsRedraw);
    rig.fourTrack->setTempo(120.0f);
    EXPECT_FLOAT_EQ(samplesPerBar, 88200.0f);
}

// Sets arming, solo, clip counter, record-all, zoom, pan, loop, count-in gain and clips on two
// tracks, then plays and seeks. resetProject(true) must return each of these to its default.
TEST(FourTrackProject, ResetStopsClearsTracksAndEmptiesTheWorkingFolder)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    const std::string name = rig.writeClip("trk0_clip0", pcm16(2, 1000, [](int) { return int16_t(1); }));
    rig.addClip(0, name, 0.0f, 1.0f);
    rig.addClip(2, name, 1.0f, 1.0f);
    f.armedTrack.store(2);
    f.soloTrack.store(1);
    f.clipCounter = 7;
    f.recordAll.store(true);
    pixelsPerBar = 100.0f;
    rig.track(1)->pan.store(0.1f);
    rig.track(1)->looped.store(true);
    rig.track(1)->loopEnd->position = 9.0f;
    rig.countIn.gain = 0.2f;
    f.onPlay();
    f.timeline->seek(3.0);
    f.resetProject(true);
    EXPECT_EQ(f.state.load(), Stopped);
    EXPECT_EQ(f.previousState.load(), 3);
    EXPECT_EQ(f.armedTrack.load(), -1);
    EXPECT_EQ(f.soloTrack.load(), -1);
    EXPECT_EQ(f.clipCounter, 0);
    EXPECT_FALSE(f.recordAll.load());
    EXPECT_EQ(pixelsPerBar, 32.0f);
    EXPECT_EQ(f.timeline->time(), 0.0);
    EXPECT_EQ(rig.countIn.gain, 1.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(rig.track(i)->clips().empty());
        EXPECT_EQ(rig.track(i)->playhead, 0.0);
        EXPECT_EQ(rig.track(i)->pan.load(), 0.5f);
        EXPECT_FALSE(rig.track(i)->looped.load());
        EXPECT_EQ(rig.track(i)->loopEnd->position, 4.0f);
    }
    // The clip's wav is deleted from _project, while the folder itself stays.
    EXPECT_FALSE(pathIsFile(rig.dir.file("_project/trk0_clip0.wav")));
    EXPECT_TRUE(pathIsDirectory(rig.dir.file("_project")));
}

// setStatus shows its text for 120 frames, and cancelling an import clears importTrack.
TEST(FourTrackProject, StatusMessagesLast120Frames)
{
    FourTrackRig rig;
    rig.fourTrack->setStatus("Saved");
    EXPECT_EQ(rig.fourTrack->statusText, "Saved");
    EXPECT_EQ(rig.fourTrack->statusFrames, 120);
    rig.fourTrack->onImportCancelled();
    EXPECT_EQ(rig.fourTrack->importTrack, nullptr);
}
