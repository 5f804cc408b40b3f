// Track: recording placeholders, new clips, paste, clear and the row's switches.
#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackHooks.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/SamplerNode.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "util/FileSystem.h"
#include "util/OptionalLock.h"

#include <cstdio>

namespace {

double songPosition() { return mainFourTrack && mainFourTrack->timeline ? mainFourTrack->timeline->time() : 0.0; }

// A switch shows its state by its value; set directly, so no callback runs.
void showSwitch(View* view, bool on)
{
    // The switch views stay null until the page builds them, so a track without its header is
    // skipped here instead of dereferenced.
    if (view)
        view->storeValue(on ? 1.0f : 0.0f);
}

// One flag of one track on (or none, with only null), every other track's off, with their
// switches shown.
void setExclusive(const Track* only, std::atomic<bool> Track::*flag, View* Track::*button)
{
    // The member pointers pick which flag and which switch, so solo and arm share this loop; null
    // slots in the track list are skipped, and with only null every track's flag and switch go off
    // (track 2 given: track 2 on, every other off).
    for (Track* t : mainFourTrack->tracks) {
        if (!t)
            continue;
        (t->*flag).store(t == only);
        showSwitch(t->*button, t == only);
    }
}
}  // namespace

Clip* Track::addClip(const std::string& name)
{
    const std::string folder = mainFourTrack ? mainFourTrack->workingFolder() : std::string();
    // The clip is made with start 0 and length 0; the length stays 0 unless a player is found
    // below.
    Clip* clip = new Clip(folder, name, 0.0f, 0.0f);
    clip->track = this;
    // Clips are laid side by side 64 wide with the row's height less 4: the first at x 0, the next
    // at 64, then 128.
    clip->_frame = ViewRect{float(nextClipX), 0.0f, 64.0f, _frame.h - 4.0f};
    nextClipX += 64;
    if (SamplerNode* player = clip->player())
        clip->setLength(float(player->length()) / samplesPerBar);
    // The clip and its player are built before the lock is taken, so the lock covers only the
    // append.
    OptionalLock lock(mainFourTrackEngineLock());
    addClipLocked(clip);
    return clip;
}

void Track::beginRecordingClip(float startBars)
{
    // The placeholder's frame x is in bars here, but draw recomputes x and width from start and
    // length on every frame.
    Clip* clip = new Clip(std::string(), std::string(), startBars, 1.0f);
    clip->track = this;
    clip->_frame = ViewRect{startBars, 0.0f, 1.0f, _frame.h - 4.0f};
    clip->_color = ViewColor{1.0f, 0.0f, 0.0f};
    clip->setAlpha(0.3f);
    OptionalLock lock(mainFourTrackEngineLock());
    addClipLocked(clip);
    // This is still under the lock, and the audio lookup memory compares its recording pointer
    // with this field, so the next lookup walks again and passes over the placeholder.
    recordingClip = clip;
}

void Track::finishRecording(const std::string& name, float startBars)
{
    // A take on a track that is no longer armed, or one without a file name, yields no clip; the
    // placeholder below is removed either way.
    if (armed.load() && !name.empty()) {
        Clip* clip = addClip(name);
        {
            OptionalLock lock(mainFourTrackEngineLock());
            // addClip left the start at 0, so it is moved to the take's start under the lock
            // before overlaps are resolved.
            clip->setStart(startBars);
        }
        clip->resolveOverlaps();
        clip->_needsLayout = true;
        needsRedraw = true;
    }
    if (Clip* placeholder = recordingClip) {
        // Through the four-track when there is one, otherwise directly under the engine lock.
        if (mainFourTrack) {
            mainFourTrack->removeClip(this, placeholder);
        } else {
            OptionalLock lock(mainFourTrackEngineLock());
            removeClipLocked(placeholder);
        }
    }
}

bool Track::addClipFromClipboard()
{
    if (!mainFourTrack)
        return false;
    return addClipFromFile(mainFourTrack->workRoot() + kClipboardFileName);
}

bool Track::addClipFromFile(const std::string& sourcePath)
{
    if (!mainFourTrack)
        return false;
    FourTrack& ft = *mainFourTrack;
    char name[64];
    // Index 2 with counter 5 gives "/trk2_clip5"; the counter moves on even when the copy below
    // fails, so a failed number is not reused.
    std::snprintf(name, sizeof name, "/trk%d_clip%d", index, ft.clipCounter);
    ++ft.clipCounter;
    // The copy goes through a locked temporary renamed over the target: a clip still playing
    // an older file of this name (one Undo brought back) keeps its samples, and a copy killed
    // midway leaves only a temporary the next start removes.
    const std::string target = ft.workingFolder() + name + ".wav";
    // A nonzero result from the copy means failure: no clip is added and the caller gets false.
    if (copyFileAtPath(sourcePath, target) != 0)
        return false;
    Clip* clip = addClip(name);
    {
        OptionalLock lock(mainFourTrackEngineLock());
        clip->setStart(float(songPosition()));
    }
    clip->resolveOverlaps();
    ft.followNewClip(this, clip);
    return true;
}

void Track::pasteClip()
{
    if (!mainFourTrack)
        return;
    const Clip* kept = mainFourTrack->keptClip;
    if (!kept || !kept->hasSound())
        return;
    // The new clip gets the kept clip's folder, base name and frame range, so it plays the same
    // part of the same file; its start is replaced below.
    Clip* clip = new Clip(kept->folder(), kept->baseName(), kept->start(), kept->length(), kept->startFrame(),
                          kept->endFrame());
    clip->track = this;
    clip->_frame = ViewRect{kept->_frame.x, 0.0f, kept->_frame.w, _frame.h - 4.0f};
    clip->setHue(kept->hue);
    {
        // The start is set before the append inside one lock, so the audio thread never sees the
        // copy at the kept clip's old start.
        OptionalLock lock(mainFourTrackEngineLock());
        clip->setStart(float(songPosition()));
        addClipLocked(clip);
    }
    clip->resolveOverlaps();
    mainFourTrack->followNewClip(this, clip);
}

void Track::clear(bool all)
{
    // The clips are gathered first because removeClipLocked changes the child list that clips()
    // returns a reference to.
    std::vector<Clip*> removed;
    Clip* forgotten = nullptr;
    {
        OptionalLock lock(mainFourTrackEngineLock());
        nextClipX = 0;
        currentClip = nullptr;
        crossfadeClip = nullptr;
        crossfadeReader->clear();
        recordingClip = nullptr;
        playhead.store(0.0);
        volume.store(1.0f);
        pan.store(0.5f);
        if (mainFourTrack) {
            // The kept clip is noted under the lock and forgotten only after the lock is released.
            forgotten = mainFourTrack->keptClip;
            mainFourTrack->selectedClip = nullptr;
        }
        for (View* view : clips())
            removed.push_back(static_cast<Clip*>(view));
        for (Clip* clip : removed)
            removeClipLocked(clip);
        if (all) {
            armed.store(false);
            muted.store(false);
            soloed.store(false);
            looped.store(false);
        }
        loopStart->position = 0.0f;
        // The loop markers return to 0 and 4 bars.
        loopEnd->position = 4.0f;
    }
    needsRedraw = true;
    // The kept clip is forgotten first, so that every clip taken off leaves the project, and a
    // clip Cut from a track, in no list, goes too.
    if (mainFourTrack) {
        if (forgotten)
            mainFourTrack->setKeptClip(nullptr);
        for (Clip* clip : removed)
            mainFourTrack->discardClip(clip);
    } else {
        // Without a four-track nothing discards the clips, so each only lets go of its player.
        for (Clip* clip : removed)
            clip->releasePlayer();
    }
    // setValue fires the display's callback, which calls onVolume; without the display onVolume is
    // called directly, and either way the gain targets go back to 1.
    if (volumeSlider)
        volumeSlider->setValue(1.0f);
    else
        onVolume(1.0f);
    // The knob's callback stores pan 0.5 again and the knob shows the centre.
    if (panKnob)
        panKnob->setValue(0.5f);
    if (all) {
        if (mainFourTrack) {
            // The four-track's armed and solo indexes are reset only when they name this track.
            if (mainFourTrack->armedTrack.load() == index)
                mainFourTrack->armedTrack.store(-1);
            if (mainFourTrack->soloTrack.load() == index)
                mainFourTrack->soloTrack.store(-1);
        }
        for (View* s : {muteSwitch, soloSwitch, armSwitch, loopSwitch})
            showSwitch(s, false);
    }
}

void Track::onTrackMenuItem(int item)
{
    // Nothing happens without a four-track or while a take runs or is paused; every handled item
    // takes a snapshot before changing anything.
    if (!mainFourTrack || mainFourTrack->recordingOrPaused())
        return;
    FourTrack& ft = *mainFourTrack;
    switch (item) {
    case 0:
        // Only one import waits at a time; the track is remembered so the picker's result lands on
        // it.
        if (ft.importTrack)
            return;
        ft.takeSnapshot();
        ft.importTrack = this;
        if (fourTrackHooks.showMediaPicker)
            fourTrackHooks.showMediaPicker();
        break;
    case 1:
        ft.takeSnapshot();
        pasteClip();
        break;
    case 2:
        ft.takeSnapshot();
        clear(false);
        break;
    case 3:
        ft.takeSnapshot();
        // The paste target is remembered for the platform paste hook, which may be unset.
        ft.pasteTargetTrack = this;
        if (fourTrackHooks.audioPasteToFourTrack)
            fourTrackHooks.audioPasteToFourTrack();
        break;
    default:
        break;
    }
}

void Track::onVolume(float sliderValue)
{
    // Cube law: slider 0.5 gives volume 0.125, slider 1 gives 1; both gain targets take it until
    // updateGainTargets adds pan, mute and solo.
    const float v = sliderValue * sliderValue * sliderValue;
    volume.store(v);
    gainLeftTarget = v;
    gainRightTarget = v;
}

void Track::onMute() { muted.store(!muted.load()); }

void Track::onLoop() { looped.store(!looped.load()); }

void Track::onSolo()
{
    if (!mainFourTrack)
        return;
    FourTrack& ft = *mainFourTrack;
    // The toggle is judged by this track's own flag: tapping S on track 3 while track 1 is soloed
    // makes soloTrack 3 and turns track 1 off.
    const bool soloNow = !soloed.load();
    ft.soloTrack.store(soloNow ? index : -1);
    setExclusive(soloNow ? this : nullptr, &Track::soloed, &Track::soloSwitch);
}

void Track::onArm()
{
    if (!mainFourTrack)
        return;
    FourTrack& ft = *mainFourTrack;
    // A running or paused take ends on the track armed so far; a count-in stops clicking.
    if (ft.recordingOrPaused() || ft.state.load() == RecordRequested)
        ft.stop();
    // The stop comes first, so a take ends on the previously armed track before armed moves.
    const bool armNow = !armed.load();
    ft.armedTrack.store(armNow ? index : -1);
    setExclusive(armNow ? this : nullptr, &Track::armed, &Track::armSwitch);
}
