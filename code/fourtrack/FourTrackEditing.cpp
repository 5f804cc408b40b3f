// FourTrack: the clip and project menus' operations, imports, pastes and the undo snapshot.
#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/LoopMarker.h"
#include "fourtrack/ProjectFile.h"
#include "fourtrack/ProjectStore.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "gfx/Layout.h"
#include "util/OptionalLock.h"

#include <cstdio>

void FourTrack::takeSnapshot() { saveProject(*this, kSnapshotName); }

bool FourTrack::undo() { return loadProject(*this, kSnapshotName); }

void FourTrack::onClipMenuItem(int item)
{
    Clip* clip = selectedClip;
    switch (item) {
    case 0:  // Cut: off its track, kept alive for Paste
        takeSnapshot();
        if (clip && clip->track) {
            {
                OptionalLock lock(_engineLock);
                clip->track->removeClipLocked(clip);
            }
            setKeptClip(clip);
            selectedClip = nullptr;  // off the page: its menu no longer applies
        }
        break;
    case 1:  // Copy
        if (clip)
            setKeptClip(clip);
        break;
    case 2:  // Split
        takeSnapshot();
        if (clip)
            clip->splitAtPlayhead();
        break;
    case 3:  // Loop over the clip
        if (clip && clip->track) {
            Track* track = clip->track;
            OptionalLock lock(_engineLock);
            track->looped.store(true);
            if (track->loopSwitch)
                track->loopSwitch->storeValue(1.0f);
            track->loopStart->position = clip->start();
            track->loopEnd->position = clip->start() + clip->length();
        }
        break;
    default:
        break;
    }
}

const char* FourTrack::onProjectMenuItem(int item)
{
    if (item >= 0 && item <= 4 && recordingOrPaused())
        return nullptr;
    switch (item) {
    case 0:
        undo();
        return nullptr;
    case 1:
        projectName = "Untitled";
        resetProject(true);
        return nullptr;
    case 2:
        showProjectBrowser(*this);
        return nullptr;
    case 3:
        showSaveProjectPrompt(*this);
        return nullptr;
    case 4:
    case 5:
    case 6:
        mixTarget = item - 3;
        startMixdown();
        return nullptr;
    case 7:
        recordAll.store(!recordAll.load());
        setStatus(recordAll.load() ? "recording all audio" : "recording only synth");
        return recordSourceText();
    case 8:
        followSong = !followSong;
        setStatus(followSong ? "follow song cursor on" : "follow song cursor off");
        return followSongText();
    default:
        return nullptr;
    }
}

void FourTrack::onClipImported()
{
    setStatus("creating clip");
    takeSnapshot();
    // The copy into the project's folder can still fail (a full or read-only disk): then no
    // clip came, and the line must not say that the import went well.
    const bool failed = importTrack && !importTrack->addClipFromClipboard();
    importTrack = nullptr;
    if (failed) {
        std::printf("Tessaro: the imported sound could not be saved as a clip in %s\n", workingFolder().c_str());
        std::fflush(stdout);
        setFailureStatus("import failed: the clip could not be saved");
        return;
    }
    setStatus("transcode complete");
}

void FourTrack::onAudioPasted(const std::string& path)
{
    if (pasteTargetTrack)
        pasteTargetTrack->addClipFromFile(path);
}

void FourTrack::followNewClip(Track* track, Clip* clip)
{
    // An import or paste finishes whenever its worker does. While a mix-down renders or a take
    // records, the song position belongs to them: a jump would skip part of the mix or move the
    // backing under the take, so the new clip stays where it landed and the view stays put.
    if (timeline && !rendering.load() && !recordingOrPaused()) {
        timeline->seek(clip->start() + clip->length());
        // Past the right edge of the lanes, the song position moves to their middle.
        if (const Layout* layout = Layout::instance()) {
            const float w = layout->rect(145).width - 1.0f;
            const double t = timeline->time();
            if ((t - scrollOffset) * pixelsPerBar - 9.0 > w)
                scrollOffset = float(t - w / (2.0f * pixelsPerBar));
        }
    }
    track->needsRedraw = true;
}
