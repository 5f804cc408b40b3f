// Clip editing: what a landing clip does to the clips under it, splits, copy and paste,
// Clear Track, the solo and arm switches, the guards while recording, and Undo.
#include "FourTrackFixture.h"
#include "fourtrack/ClipRecorder.h"
#include "util/FileSystem.h"
#include "util/OptionalLock.h"

#include <gtest/gtest.h>

using namespace fourtracktest;

namespace {

// One clip's placement in bars and the frame range it plays from its file. The defaulted == lets
// EXPECT_EQ compare whole vectors of parts.
struct Part {
    float start, length;
    int startFrame, endFrame;
    bool operator==(const Part&) const = default;
};

// Prints a part as {start, length, first..end frame}, so gtest can show both vectors when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Part& p)
{
    return os << "{" << p.start << ", " << p.length << ", " << p.startFrame << ".." << p.endFrame << "}";
}

// Collects the parts in the track's list order, skipping `except`, so the landing clip can be left
// out. Every view in clips() is cast to Clip.
std::vector<Part> partsOf(const Track* track, const Clip* except = nullptr)
{
    std::vector<Part> parts;
    for (const View* v : track->clips()) {
        const Clip* c = static_cast<const Clip*>(v);
        if (c != except)
            parts.push_back({c->start(), c->length(), c->startFrame(), c->endFrame()});
    }
    return parts;
}

// Writes a stereo 16-bit file of `frames` frames, each sample set to `value`. It returns the name
// that writeClip gives back, which addClip accepts.
std::string fileOfFrames(FourTrackRig& rig, const std::string& base, int frames, int16_t value = 1000)
{
    return rig.writeClip(base, pcm16(2, frames, [value](int) { return value; }));
}

// seekLocked expects the engine lock to be held. The scoped OptionalLock holds it for the call
// only.
void seek(FourTrackRig& rig, double t)
{
    OptionalLock lock(&rig.engineLock);
    rig.fourTrack->seekLocked(t);
}

}  // namespace

// Worked row "inside out": the clip under spans bars 0..4 over 352800 frames, which is 88200
// frames a bar. Landing on 1..2 leaves bars 0..1 (frames 0..88200) and bars 2..4 (frames
// 176400..352800).
TEST(ClipEditing, ALandingClipResolvesWhatLiesUnderIt)
{
    struct Row {
        const char* what;
        float c, d;      // the clip under: start and length (bars)
        int frames;      // its file
        float a, b;      // the landing clip's edges
        std::vector<Part> expected;
    };
    const Row rows[] = {
        {"inside", 1.0f, 1.0f, 88200, 0.5f, 2.5f, {}},
        {"tail under", 0.0f, 2.0f, 176400, 1.0f, 3.0f, {{0.0f, 1.0f, 0, 88200}}},
        {"head under", 1.0f, 2.0f, 176400, 0.0f, 2.0f, {{2.0f, 1.0f, 88200, 176400}}},
        {"inside out", 0.0f, 4.0f, 352800, 1.0f, 2.0f, {{0.0f, 1.0f, 0, 88200}, {2.0f, 2.0f, 176400, 352800}}},
        // Ties: a clip from the same start or to the same end is replaced as far as it lies
        // under the landing clip; one that only touches it stays.
        {"same start, shorter", 1.0f, 0.5f, 44100, 1.0f, 2.0f, {}},
        {"same start, equal", 1.0f, 1.0f, 88200, 1.0f, 2.0f, {}},
        {"same start, longer", 1.0f, 2.0f, 176400, 1.0f, 2.0f, {{2.0f, 1.0f, 88200, 176400}}},
        {"same end, starting inside", 1.5f, 0.5f, 44100, 1.0f, 2.0f, {}},
        {"same end, starting before", 0.0f, 2.0f, 176400, 1.0f, 2.0f, {{0.0f, 1.0f, 0, 88200}}},
        {"ends at its start", 0.0f, 1.0f, 88200, 1.0f, 2.0f, {{0.0f, 1.0f, 0, 88200}}},
        {"starts at its end", 2.0f, 1.0f, 88200, 1.0f, 2.0f, {{2.0f, 1.0f, 0, 88200}}},
    };
    // Each row gets a fresh rig, so no clip or file carries over between rows.
    for (const Row& row : rows) {
        FourTrackRig rig;
        const std::string under = fileOfFrames(rig, "under", row.frames);
        const std::string landing = fileOfFrames(rig, "landing", 88200);
        // The hue is set only on the clip under, so the check below shows that every part cut from
        // it inherits the colour.
        rig.addClip(0, under, row.c, row.d)->setHue(0.8f);
        Clip* c = rig.addClip(0, landing, row.a, row.b - row.a);
        // resolveOverlaps is called explicitly; addClip alone leaves the overlap in place.
        c->resolveOverlaps();
        EXPECT_EQ(partsOf(rig.track(0), c), row.expected) << row.what;
        for (const View* v : rig.track(0)->clips())
            if (v != c) {
                EXPECT_FLOAT_EQ(static_cast<const Clip*>(v)->hue, 0.8f) << row.what;  // parts keep the colour
            }
        // The landing clip itself is unchanged and stays on the track.
        EXPECT_EQ(partsOf(rig.track(0)).size(), row.expected.size() + 1) << row.what;
        EXPECT_FLOAT_EQ(c->start(), row.a) << row.what;
    }
}

TEST(ClipEditing, SplitAtThePlayheadCutsTheFrameRange)
{
    FourTrackRig rig;
    Clip* clip = rig.addClip(0, fileOfFrames(rig, "two", 88200), 0.0f, 2.0f);
    // Bars 0 and 2 are the clip's own edges, where a cut would leave an empty part, so nothing
    // changes.
    for (double edge : {0.0, 2.0}) {
        seek(rig, edge);
        clip->splitAtPlayhead();
        EXPECT_EQ(rig.fourTrack->statusText, "nothing to split");
        EXPECT_EQ(rig.track(0)->clips().size(), 1u);
    }
    // The clip is 2 bars over 88200 frames, which is 44100 frames a bar. A cut at 0.5 bars
    // therefore falls at frame 22050.
    seek(rig, 0.5);
    rig.fourTrack->selectedClip = clip;
    // Clip menu item 2 splits the selected clip at the playhead, as the parts below show.
    rig.fourTrack->onClipMenuItem(2);
    EXPECT_EQ(partsOf(rig.track(0)), (std::vector<Part>{{0.0f, 0.5f, 0, 22050}, {0.5f, 1.5f, 22050, 88200}}));
    // A clip without a player does not split.
    Clip* silent = rig.addClip(1, "", 0.0f, 2.0f);
    silent->splitAtPlayhead();
    EXPECT_EQ(rig.track(1)->clips().size(), 1u);
}

TEST(ClipEditing, CopyPasteTwiceCutAndClearTrackForgetsTheKeptClip)
{
    FourTrackRig rig;
    Clip* source = rig.addClip(0, fileOfFrames(rig, "src", 88200), 1.0f, 1.0f);
    source->setHue(0.6f);
    rig.fourTrack->selectedClip = source;
    rig.fourTrack->onClipMenuItem(1);  // Copy
    ASSERT_EQ(rig.fourTrack->keptClip, source);
    // Each paste lands at the playhead on track 2 with the kept clip's length and frame range.
    for (double at : {0.0, 3.0}) {
        seek(rig, at);
        rig.track(2)->pasteClip();
    }
    const std::vector<Part> pasted = partsOf(rig.track(2));
    EXPECT_EQ(pasted, (std::vector<Part>{{0.0f, 1.0f, 0, 88200}, {3.0f, 1.0f, 0, 88200}}));
    // The second pasted clip carries the source's hue.
    EXPECT_FLOAT_EQ(static_cast<const Clip*>(rig.track(2)->clips()[1])->hue, 0.6f);
    EXPECT_EQ(partsOf(rig.track(0)), (std::vector<Part>{{1.0f, 1.0f, 0, 88200}}));
    // The view followed the paste to the new clip's end.
    EXPECT_DOUBLE_EQ(rig.fourTrack->timeline->time(), 4.0);

    // Cut takes it off its track; it can still be pasted.
    rig.fourTrack->onClipMenuItem(0);
    // Clip menu item 0 takes the selected clip off its track, yet it stays the kept clip.
    EXPECT_TRUE(rig.track(0)->clips().empty());
    seek(rig, 6.0);
    rig.track(3)->pasteClip();
    EXPECT_EQ(partsOf(rig.track(3)), (std::vector<Part>{{6.0f, 1.0f, 0, 88200}}));

    // Clearing any track forgets the kept clip.
    rig.track(1)->onTrackMenuItem(2);
    EXPECT_EQ(rig.fourTrack->keptClip, nullptr);
    // With no kept clip, paste adds nothing, so track 3 keeps only its one clip.
    rig.track(3)->pasteClip();
    EXPECT_EQ(rig.track(3)->clips().size(), 1u);
}

// clear(false) empties the track and resets volume to 1, pan to 0.5 and the loop end to 4. It
// keeps mute and loop. clear(true) also drops those two flags.
TEST(ClipEditing, ClearTrackResetsTheRowAndKeepsOrDropsTheFlags)
{
    FourTrackRig rig;
    Track* t = rig.track(1);
    rig.addClip(1, fileOfFrames(rig, "x", 1000), 0.0f, 1.0f);
    t->onVolume(0.5f);
    t->pan.store(0.1f);
    t->onMute();
    t->onLoop();
    // The loop end is moved to 9 first, so the reset to 4 is visible.
    t->loopEnd->position = 9.0f;
    t->clear(false);
    EXPECT_TRUE(t->clips().empty());
    EXPECT_FLOAT_EQ(t->volume.load(), 1.0f);
    EXPECT_FLOAT_EQ(t->pan.load(), 0.5f);
    EXPECT_FLOAT_EQ(t->loopEnd->position, 4.0f);
    EXPECT_TRUE(t->muted.load());
    EXPECT_TRUE(t->looped.load());
    t->clear(true);
    EXPECT_FALSE(t->muted.load());
    EXPECT_FALSE(t->looped.load());
}

TEST(ClipEditing, SoloAndArmAreExclusiveAndSetTheOtherSwitchesDirectly)
{
    FourTrackRig rig;
    int callbacks = 0;
    // The callbacks are captureless lambdas, so they reach the count only through this static
    // pointer.
    static int* counter = nullptr;
    counter = &callbacks;
    View* switches[2][FourTrack::kNumTracks];
    for (int i = 0; i < FourTrack::kNumTracks; ++i) {
        rig.track(i)->soloSwitch = switches[0][i] = new View(ViewRect{});
        rig.track(i)->armSwitch = switches[1][i] = new View(ViewRect{});
        switches[0][i]->_callback = switches[1][i]->_callback = [](View*, const std::string&) { ++*counter; };
    }
    // Builds one character per track, '1' where that row's switch value is above zero.
    auto lit = [&](int row) {
        std::string s;
        for (int i = 0; i < FourTrack::kNumTracks; ++i)
            s += switches[row][i]->value() > 0.0f ? '1' : '0';
        return s;
    };
    rig.track(0)->onSolo();
    rig.track(1)->onSolo();  // the solo moves
    EXPECT_EQ(lit(0), "0100");
    EXPECT_EQ(rig.fourTrack->soloTrack.load(), 1);
    EXPECT_FALSE(rig.track(0)->soloed.load());
    rig.track(1)->onSolo();  // again: nobody soloed
    EXPECT_EQ(lit(0), "0000");
    EXPECT_EQ(rig.fourTrack->soloTrack.load(), -1);

    rig.track(2)->onArm();
    rig.track(3)->onArm();
    EXPECT_EQ(lit(1), "0001");
    EXPECT_EQ(rig.fourTrack->armedTrack.load(), 3);
    EXPECT_FALSE(rig.track(2)->armed.load());
    rig.track(3)->onArm();
    EXPECT_EQ(lit(1), "0000");
    EXPECT_EQ(rig.fourTrack->armedTrack.load(), -1);
    // No callback fired: the tracks set the other switches' values directly, without going through
    // their callbacks.
    EXPECT_EQ(callbacks, 0);
}

TEST(ClipEditing, MenusAreGuardedWhileATakeRunsOrIsPaused)
{
    FourTrackRig rig;
    // With no count-in beats, onRecord starts the take at once.
    rig.countIn.beatsBeforeStart = 0;
    rig.addClip(1, fileOfFrames(rig, "x", 1000), 0.0f, 1.0f);
    rig.track(0)->onArm();
    rig.fourTrack->onRecord();
    // Record's own snapshot (Undo of the take) is written before the take starts.
    ASSERT_TRUE(removeFileAtPath(rig.fourTrack->workingFolder() + "/project.backup") == 0);
    // The same guards are checked twice, once while the take runs and once after onPause.
    for (int paused = 0; paused < 2; ++paused) {
        if (paused)
            rig.fourTrack->onPause();
        // Clear Track is refused during the take, so the clip stays.
        rig.track(1)->onTrackMenuItem(2);
        EXPECT_EQ(rig.track(1)->clips().size(), 1u) << paused;
        // Project menu item 0 returns null and, per the next check, writes no backup while the
        // take runs or is paused.
        EXPECT_EQ(rig.fourTrack->onProjectMenuItem(0), nullptr);
        EXPECT_FALSE(pathIsFile(rig.fourTrack->workingFolder() + "/project.backup")) << paused;
        // The record source switches while recording.
        EXPECT_STREQ(rig.fourTrack->onProjectMenuItem(7), paused ? "Record Synth" : "Record All");
    }
    EXPECT_EQ(rig.fourTrack->statusText, "recording only synth");
    rig.fourTrack->stop();
    EXPECT_STREQ(rig.fourTrack->onProjectMenuItem(8), "Follow Song On");
    EXPECT_EQ(rig.fourTrack->statusText, "follow song cursor on");
    // After stop, the same Clear Track goes through.
    rig.track(1)->onTrackMenuItem(2);
    EXPECT_TRUE(rig.track(1)->clips().empty());
}

TEST(ClipEditing, UndoRestoresTheNumberAndANewTakeReplacesTheOldFileByRename)
{
    ClipRecorder recorder;
    ClipRecorder* previous = mainClipRecorder;
    // Takes go through this recorder while the test runs. The rig sits in its own block, so it is
    // destroyed before the previous recorder is restored.
    mainClipRecorder = &recorder;
    {
        FourTrackRig rig;
        rig.countIn.beatsBeforeStart = 0;
        rig.track(0)->onArm();
        // 1200 floats are 600 stereo frames, pushed into one take that stop then ends.
        auto take = [&](float value) {
            const std::vector<float> frames(1200, value);
            rig.fourTrack->onRecord();
            rig.fourTrack->recordBlock(frames.data(), 600);
            rig.fourTrack->stop();
        };
        // A snapshot of the empty project, so undo brings back no clips and a counter of 0.
        rig.fourTrack->takeSnapshot();  // guid 0, no clips
        take(0.5f);
        ASSERT_EQ(rig.fourTrack->clipCounter, 1);
        // A player that still maps the first take.
        Clip old(rig.fourTrack->workingFolder(), "/trk0_clip0", 0.0f, 1.0f);
        ASSERT_TRUE(old.hasSound());

        ASSERT_TRUE(rig.fourTrack->undo());
        EXPECT_EQ(rig.fourTrack->clipCounter, 0);
        EXPECT_TRUE(rig.track(0)->clips().empty());
        rig.track(0)->onArm();  // the reset disarmed it
        // The counter is back at 0, so the new take gets the same name as the first.
        take(-0.25f);
        ASSERT_EQ(rig.track(0)->clips().size(), 1u);
        const Clip* fresh = static_cast<const Clip*>(rig.track(0)->clips()[0]);
        EXPECT_EQ(fresh->baseName(), "/trk0_clip0");
        // Frame 300 lies between the fades: the samples as written.
        float l, r, fl, fr;
        old.player()->position = 300;
        old.player()->nextFrame(l, r);
        fresh->player()->position = 300;
        fresh->player()->nextFrame(fl, fr);
        // Samples are truncated: 0.5 * 32767 gives 16383 in the old file, and -0.25 * 32767 gives
        // -8191 in the new one, so each player reads its own take.
        EXPECT_FLOAT_EQ(l, 16383.0f / 32767.0f);
        EXPECT_FLOAT_EQ(fl, -8191.0f / 32767.0f);
        // The player is released while the rig and its folder still exist.
        old.releasePlayer();
    }
    mainClipRecorder = previous;
}

TEST(ClipEditing, ImportsAndAudioPastesBecomeNumberedClipsAtTheSongPosition)
{
    FourTrackRig rig;
    // 44100 frames at 88200 frames a bar make the imported clip 0.5 bars long. The pasted file's
    // 22050 frames make 0.25 bars.
    rig.dir.write("_clipboard.wav", pcm16(2, 44100, [](int) { return int16_t(100); }));
    rig.dir.write("pasted.wav", pcm16(2, 22050, [](int) { return int16_t(200); }));
    seek(rig, 1.0);
    rig.fourTrack->importTrack = rig.track(2);
    // The import lands at bar 1. importTrack is cleared and the position moves to the clip's end,
    // 1.5, where the paste then lands.
    rig.fourTrack->onClipImported();
    EXPECT_EQ(rig.fourTrack->importTrack, nullptr);
    EXPECT_EQ(rig.fourTrack->statusText, "transcode complete");
    rig.fourTrack->onAudioPasted(rig.dir.file("pasted.wav"));  // no paste target yet: ignored
    rig.fourTrack->pasteTargetTrack = rig.track(2);
    // The failed copy still uses number 1 but leaves no file or clip, so the next paste is
    // numbered 2.
    rig.fourTrack->onAudioPasted(rig.dir.file("missing.wav"));  // a failed copy adds nothing
    rig.fourTrack->onAudioPasted(rig.dir.file("pasted.wav"));
    ASSERT_EQ(rig.track(2)->clips().size(), 2u);
    const Clip* imported = static_cast<const Clip*>(rig.track(2)->clips()[0]);
    const Clip* pasted = static_cast<const Clip*>(rig.track(2)->clips()[1]);
    EXPECT_EQ(imported->baseName(), "/trk2_clip0");
    EXPECT_EQ(pasted->baseName(), "/trk2_clip2");
    EXPECT_EQ(partsOf(rig.track(2)), (std::vector<Part>{{1.0f, 0.5f, 0, 44100}, {1.5f, 0.25f, 0, 22050}}));
    EXPECT_TRUE(pathIsFile(rig.fourTrack->workingFolder() + "/trk2_clip2.wav"));
    EXPECT_FALSE(pathIsFile(rig.fourTrack->workingFolder() + "/trk2_clip1.wav"));
    // The snapshot taken at the import holds no clip: Undo removes both.
    ASSERT_TRUE(rig.fourTrack->undo());
    EXPECT_TRUE(rig.track(2)->clips().empty());
}

// An import whose sound cannot be copied into the project (here the clipboard file has gone)
// makes no clip, and the status line says that the import failed, not "transcode complete".
TEST(ClipEditing, AnImportThatMakesNoClipSaysItFailed)
{
    // No _clipboard.wav was written, so the import has nothing to copy.
    FourTrackRig rig;
    rig.fourTrack->importTrack = rig.track(1);
    rig.fourTrack->onClipImported();
    EXPECT_EQ(rig.fourTrack->importTrack, nullptr);
    EXPECT_TRUE(rig.track(1)->clips().empty());
    EXPECT_EQ(rig.fourTrack->statusText, "import failed: the clip could not be saved");
}

TEST(ClipEditing, TheClipThatLandedLastIsHeardAndDrawnOnTop)
{
    // A silent clip (its file is missing) is never cut: where the landing clip still overlaps
    // it, the landing clip is found and lies last in the list.
    FourTrackRig rig;
    Clip* silent = rig.addClip(0, "/missing", 0.0f, 2.0f);
    Clip* landing = rig.addClip(0, fileOfFrames(rig, "landing", 176400), 1.0f, 2.0f);
    // The silent clip keeps its full 0..2 bars. Only list order decides what findClipAt returns
    // where the two overlap.
    landing->resolveOverlaps();
    EXPECT_EQ(rig.track(0)->clips().back(), landing);
    EXPECT_EQ(rig.track(0)->findClipAt(1.5f), landing);
    EXPECT_EQ(rig.track(0)->findClipAt(0.5f), silent);
    // Dropped again after the other landed, the first one takes precedence.
    silent->resolveOverlaps();
    EXPECT_EQ(rig.track(0)->findClipAt(1.5f), silent);
}

TEST(ClipEditing, ClipsThatLeaveTheProjectAreFreed)
{
    // Every clip alive is on a track or is the kept clip; the others are freed by the sweep.
    auto liveClipsOk = [](FourTrackRig& rig, size_t baseline) {
        AutoRelease::sweep(rig.engineLock);
        size_t held = 0;
        for (int i = 0; i < FourTrack::kNumTracks; ++i)
            held += rig.track(i)->clips().size();
        const Clip* kept = rig.fourTrack->keptClip;
        // A kept clip that still has a parent is already counted with its track.
        if (kept && !kept->parent())
            ++held;
        return AutoRelease::registeredCount() - baseline == held;
    };
    struct Row {
        const char* what;
        std::function<void(FourTrackRig&, std::vector<Clip*>&)> act;
    };
    const Row rows[] = {
        {"new project", [](FourTrackRig& rig, std::vector<Clip*>&) { rig.fourTrack->onProjectMenuItem(1); }},
        {"undo", [](FourTrackRig& rig, std::vector<Clip*>&) { rig.fourTrack->undo(); }},
        {"clear track", [](FourTrackRig& rig, std::vector<Clip*>&) { rig.track(0)->clear(false); }},
        {"landing over them",
         [](FourTrackRig& rig, std::vector<Clip*>&) {
             // A 4-bar clip over track 0 covers both clips there.
             rig.addClip(0, fileOfFrames(rig, "over", 4 * 88200), 0.0f, 4.0f)->resolveOverlaps();
         }},
        {"cut, then another cut",
         [](FourTrackRig& rig, std::vector<Clip*>& c) {
             // The second cut replaces the kept clip, so the first cut clip must be freed.
             rig.fourTrack->selectedClip = c[0];
             rig.fourTrack->onClipMenuItem(0);
             rig.fourTrack->selectedClip = c[1];
             rig.fourTrack->onClipMenuItem(0);
         }},
        {"copy, landing over it, another copy",
         [](FourTrackRig& rig, std::vector<Clip*>& c) {
             rig.fourTrack->selectedClip = c[0];
             rig.fourTrack->onClipMenuItem(1);
             // The landing clip removes c[0] from the track while it is still kept. The next copy
             // then leaves it with no owner.
             rig.addClip(0, fileOfFrames(rig, "over", 88200), 0.0f, 1.0f)->resolveOverlaps();
             rig.fourTrack->selectedClip = c[1];
             rig.fourTrack->onClipMenuItem(1);
         }},
        {"cut, then clear track", [](FourTrackRig& rig, std::vector<Clip*>& c) {
             rig.fourTrack->selectedClip = c[0];
             rig.fourTrack->onClipMenuItem(0);
             // Clearing an unrelated track forgets the kept clip, which lies on no track after the
             // cut.
             rig.track(2)->clear(false);
         }},
    };
    for (const Row& row : rows) {
        FourTrackRig rig;
        const std::string file = fileOfFrames(rig, "c", 88200);
        // Snapshot of the empty project, so the undo row returns to no clips.
        rig.fourTrack->takeSnapshot();  // an empty project
        // Sweeping first keeps pending frees from the rig's setup out of the baseline.
        AutoRelease::sweep(rig.engineLock);
        const size_t baseline = AutoRelease::registeredCount();
        std::vector<Clip*> clips = {rig.addClip(0, file, 0.0f, 1.0f), rig.addClip(0, file, 2.0f, 1.0f),
                                    rig.addClip(1, file, 0.0f, 1.0f)};
        ASSERT_TRUE(liveClipsOk(rig, baseline)) << row.what;
        row.act(rig, clips);
        EXPECT_TRUE(liveClipsOk(rig, baseline)) << row.what;
        // After a reset, only what existed at the baseline may remain registered.
        rig.fourTrack->resetProject(false);
        EXPECT_TRUE(liveClipsOk(rig, baseline)) << row.what;
        EXPECT_EQ(AutoRelease::registeredCount(), baseline) << row.what;
    }
    // A take's placeholder goes with the take.
    ClipRecorder recorder;
    ClipRecorder* previous = mainClipRecorder;
    mainClipRecorder = &recorder;
    {
        FourTrackRig rig;
        rig.countIn.beatsBeforeStart = 0;
        rig.track(0)->onArm();
        AutoRelease::sweep(rig.engineLock);
        const size_t baseline = AutoRelease::registeredCount();
        const std::vector<float> frames(200, 0.5f);
        rig.fourTrack->onRecord();
        rig.fourTrack->recordBlock(frames.data(), 100);
        // A frame draw is what creates the placeholder for the running take.
        rig.fourTrack->draw(0.0);
        ASSERT_NE(rig.track(0)->recordingClip, nullptr);
        rig.fourTrack->stop();
        // After stop, the placeholder is gone and only the finished clip counts.
        EXPECT_TRUE(liveClipsOk(rig, baseline));
    }
    mainClipRecorder = previous;
}
