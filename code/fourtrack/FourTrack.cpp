// FourTrack: transport, timing, project reset and the per-frame mix of the four tracks.
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackHooks.h"

#include "dsp/EngineRates.h"
#include "dsp/PhraseRecorder.h"
#include "fourtrack/Clip.h"
#include "fourtrack/ClipRecorder.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/LoopMarker.h"
#include "fourtrack/ProjectStore.h"
#include "fourtrack/SamplerNode.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "ui/AlertPopup.h"
#include "ui/Window.h"
#include "util/FileSystem.h"
#include "util/OptionalLock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

FourTrack* mainFourTrack = nullptr;
FourTrackHooks fourTrackHooks;

namespace {
// The shared alert, or (before the main page built it) the title and message on standard output.
void sharedAlert(const char* title, const char* message, const char* button)
{
    if (sharedAlertPopup)
        AlertPopup::show(sharedAlertPopup, 0, message, title, button, nullptr);
    else if (message[0])
        std::printf("%s: %s\n", title, message);
    else
        std::printf("%s\n", title);
}
}  // namespace

FourTrack::FourTrack(const ViewRect& frame, const std::string& workRoot, Mutex* engineLock, CountIn* countIn)
    : View(frame, 1.0f),
      levelCoeff(1.0f - std::exp(-100.0f / SR)),
      showAlert(sharedAlert),
      _workRoot(workRoot),
      _engineLock(engineLock),
      _countIn(countIn)
{
    _backgroundColor = ViewColor{1.0f, 1.0f, 1.0f};
    mainFourTrack = this;
    phraseRecorder = mainPhraseRecorder;
    if (_countIn) {
        _countIn->gain = 1.0f;
        _countIn->gainTarget.store(1.0f);
        _countIn->setListener(this);
    }
    masterGainCoeff = 1.0f - std::exp(-100.0f / SR);
    computeBarTiming(fourTrackBpm);
    clearWorkingFolder();
    // A load killed before its swap left the project it was bringing in beside the working
    // project; the working folder is this instance's alone, so it goes with it.
    removeTreeAtPath(workingFolder() + kProjectLoadingSuffix);
}

FourTrack::~FourTrack()
{
    if (_countIn)
        _countIn->setListener(nullptr);
    if (mainFourTrack == this)
        mainFourTrack = nullptr;
}

Track* FourTrack::addTrack(Track* track)
{
    if (trackCount >= kNumTracks)
        return track;
    track->index = trackCount;
    tracks[trackCount++] = track;
    addChild(track);
    return track;
}

void FourTrack::setTimeline(Timeline* ruler)
{
    timeline = ruler;
    addChild(ruler);
}

// ---- lights ------------------------------------------------------------------------------------

void FourTrack::setLit(TransportButton b, bool lit)
{
    if (lit)
        _lights.fetch_or(1u << b, std::memory_order_relaxed);
    else
        _lights.fetch_and(~(1u << b), std::memory_order_relaxed);
}

void FourTrack::resetLights() { _lights.store(0, std::memory_order_relaxed); }

void FourTrack::showLights()
{
    // A switch draws the picture of its value.
    for (int b = 0; b < kNumTransportButtons; ++b) {
        if (buttons[b])
            buttons[b]->storeValue(isLit(TransportButton(b)) ? 1.0f : 0.0f);
    }
}

void FourTrack::draw(double frameTime)
{
    showLights();
    updateRecordingClip();
    View::draw(frameTime);
    showRenderProgress();
    followSongStep();
    blinkTransport();
    completeMixdown();
    drawStatusLine();
}

void FourTrack::setStatus(const std::string& text)
{
    statusText = text;
    statusFrames = kStatusFrames;
    _statusHeld = false;
}

int FourTrack::failureStatusFrames(const std::string& text)
{
    const size_t characters = std::min<size_t>(text.size(), 1000);
    return std::max(kStatusFrames, kFailureNoticeFrames + kFailureFramesPerCharacter * int(characters));
}

void FourTrack::setFailureStatus(const std::string& text)
{
    statusText = text;
    statusFrames = failureStatusFrames(text);
    _statusHeld = true;
}

void FourTrack::onTouchWithin(View*)
{
    // The failure's reading time still runs; after it the line is free again.
    _statusHeld = false;
}

// ---- transport ---------------------------------------------------------------------------------

void FourTrack::onPlay()
{
    {
        OptionalLock lock(_engineLock);
        const int s = state.load();
        const int before = previousState.load();
        if (s == RecordRequested || (s == Paused && before == RecordRequested)) {
            // Play does not stop a count-in: the prepared take records when it ends, from the
            // bar where Record was pressed, so nothing plays before then.
            setLit(kPauseButton, false);
            state.store(RecordRequested);
            previousState.store(-1);
            showLights();
            return;
        }
        if (s == Playing || s == Recording || (s == Paused && before == Recording)) {
            stopLocked();
        } else {
            masterGainTarget.store(1.0f);
            resetLights();
            setLit(kPlayButton, true);
            state.store(Playing);
            previousState.store(-1);
        }
    }
    finishTake();
    showLights();
}

void FourTrack::onPause()
{
    {
        OptionalLock lock(_engineLock);
        setLit(kPauseButton, false);
        const int s = state.load();
        if (s == Paused) {
            // A count-in resumes silent: the tracks play once the take starts.
            masterGainTarget.store(previousState.load() == RecordRequested ? 0.0f : 1.0f);
            state.store(previousState.load());
            previousState.store(-1);
        } else if (s == Playing || s == Recording || s == RecordRequested) {
            masterGainTarget.store(0.0f);
            previousState.store(s);
            state.store(Paused);
            transportBlinkCounter.store(0);
        }
    }
    showLights();
}

void FourTrack::stop()
{
    {
        OptionalLock lock(_engineLock);
        stopLocked();
    }
    finishTake();
    showLights();
}

void FourTrack::stopLocked()
{
    if (_countIn)
        _countIn->stop();
    // No sample reaches the take after this; the main thread joins its writer and makes the
    // clip once the lock is let go (finishTake).
    if (mainClipRecorder)
        mainClipRecorder->stopAccepting();
    masterGainTarget.store(0.0f);
    resetLights();
    setLit(kStopButton, true);
    state.store(Stopped);
    previousState.store(-1);
}

void FourTrack::onRecord()
{
    if (state.load() == Recording) {
        setLit(kRecordButton, true);
        showLights();
        return;
    }
    if (armedTrack.load() < 0) {
        setLit(kRecordButton, false);
        showLights();
        if (showAlert)
            showAlert("Must arm a track", "", "Ok");
        return;
    }
    // An earlier take ends first: a paused one into its clip, one still in its count-in
    // dropped. A take that lands replaces what lies under it: Undo gives back the project as
    // it was before Record.
    if (_takeStarted.load() || (mainClipRecorder && mainClipRecorder->prepared()) || state.load() == RecordRequested ||
        (state.load() == Paused && previousState.load() == RecordRequested))
        stop();
    takeSnapshot();
    // The file, its name and the writer are ready before the audio thread can start the take.
    if (!prepareTake()) {
        setLit(kRecordButton, false);
        showLights();
        setFailureStatus(recordingFailedText());
        return;
    }
    {
        OptionalLock lock(_engineLock);
        resetLights();
        setLit(kRecordButton, true);
        // The take starts where the song position is now, whatever the count-in's length:
        // the tracks fall silent (a running playback fades out) and hold until it starts.
        _recordOrigin.store(timeline ? timeline->time() : 0.0, std::memory_order_relaxed);
        masterGainTarget.store(0.0f);
        state.store(RecordRequested);
        previousState.store(-1);
        transportBlinkCounter.store(0);
        if (_countIn)
            _countIn->start(CountIn::kFourTrack);  // with no count-in beats, records at once
    }
    showLights();
}

void FourTrack::startRecording()
{
    if (armedTrack.load(std::memory_order_relaxed) < 0)
        return;
    resetLights();
    setLit(kRecordButton, true);
    state.store(Recording, std::memory_order_relaxed);
    previousState.store(-1, std::memory_order_relaxed);
    // The take begins at the bar where Record was pressed; a playback that was fading out
    // during the count-in moved the playheads on, which go back there. The tracks fade in.
    const double origin = _recordOrigin.load(std::memory_order_relaxed);
    if (!timeline || timeline->time() != origin)
        seekLocked(origin);
    masterGainTarget.store(1.0f, std::memory_order_relaxed);
    // Its placeholder clip appears on the next frame (main thread).
    _recordingStartBar.store(origin, std::memory_order_relaxed);
    _takeStarted.store(true, std::memory_order_release);
    if (mainClipRecorder)
        mainClipRecorder->start();
}

void FourTrack::onRewind()
{
    OptionalLock lock(_engineLock);
    seekLocked(0.0);
    scrollOffset = 0.0f;
}

// ---- seeking -----------------------------------------------------------------------------------

Clip* FourTrack::findClipAt(const Track* track, float t) const { return track->findClipAt(t); }

bool FourTrack::snapOn() const { return snapToggle && snapToggle->value() > 0.0f; }

void FourTrack::seekLocked(double t)
{
    // A seek during a count-in moves where the take will start.
    const int s = state.load(std::memory_order_relaxed);
    if (s == RecordRequested || (s == Paused && previousState.load(std::memory_order_relaxed) == RecordRequested))
        _recordOrigin.store(t, std::memory_order_relaxed);
    if (timeline)
        timeline->setTime(t);
    for (Track* track : tracks) {
        if (track)
            track->seekLocked(t);
    }
}

void Timeline::seek(double t)
{
    if (_owner->snapOn())
        t = double(int(t * 4.0 + 0.5)) / 4.0;
    OptionalLock lock(_owner->engineLock());
    _owner->seekLocked(t);
}

// ---- clips -------------------------------------------------------------------------------------

void FourTrack::addClip(Track* track, Clip* clip)
{
    OptionalLock lock(_engineLock);
    track->addClipLocked(clip);
}

void FourTrack::removeClip(Track* track, Clip* clip)
{
    {
        OptionalLock lock(_engineLock);
        track->removeClipLocked(clip);
    }
    discardClip(clip);
}

void FourTrack::discardClip(Clip* clip)
{
    if (!clip || clip == keptClip)
        return;
    if (selectedClip == clip)
        selectedClip = nullptr;
    if (clip->_liveCount == 0)
        return;  // released already
    if (mainWindow)
        mainWindow->forgetView(clip);
    clip->releasePlayer();
    clip->detachFromTree();
    clip->track = nullptr;
    clip->_liveCount = 0;
}

void FourTrack::setKeptClip(Clip* clip)
{
    Clip* old = keptClip;
    keptClip = clip;
    if (old && old != clip && !old->parent())
        discardClip(old);
}

// ---- timing and project ------------------------------------------------------------------------

void FourTrack::setTempo(float bpm)
{
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    {
        OptionalLock lock(_engineLock);  // the audio thread steps the playheads by the bar length
        computeBarTiming(bpm);
    }
    for (Track* track : tracks) {
        if (track)
            track->needsRedraw = true;
    }
}

void FourTrack::clearWorkingFolder()
{
    const std::string folder = workingFolder();
    removeTreeAtPath(folder);
    makeDirectoriesAtPath(folder, 0);
}

void FourTrack::resetProject(bool cleanup)
{
    // 1. A running transport stops (finishing a recording).
    if (state.load() != Stopped)
        stop();
    {
        OptionalLock lock(_engineLock);
        // 2. Song position and playheads to 0.
        seekLocked(0.0);
        // 4.
        clipCounter = 0;
        state.store(Stopped);
        previousState.store(3);
        soloTrack.store(-1);
        armedTrack.store(-1);
        selectedClip = nullptr;
        scrollOffset = 0.0f;
        pixelsPerBar = 32.0f;
        importTrack = nullptr;
        rendering.store(false);
        mixTarget = 0;
        recordAll.store(false);
        followSong = false;
        // 5. The click at full gain again (the metronome knob keeps its value).
        if (_countIn) {
            _countIn->gain = 1.0f;
            _countIn->gainTarget.store(1.0f);
        }
    }
    // The selector keeps its choice across a new or loaded project: the count-in and the
    // looper count it again.
    if (countInSelector)
        applyCountInLength();
    // The kept clip is forgotten (and leaves with the project when Cut held it alone).
    setKeptClip(nullptr);
    // 3. The working folder, emptied after the lock (file work stays outside it).
    if (cleanup)
        clearWorkingFolder();
    // 6. Every track cleared: clips removed, settings back to their start.
    for (Track* track : tracks) {
        if (!track)
            continue;
        while (!track->clips().empty())
            removeClip(track, static_cast<Clip*>(track->clips().back()));
        OptionalLock lock(_engineLock);
        track->volume.store(1.0f);
        track->pan.store(0.5f);
        track->muted.store(false);
        track->soloed.store(false);
        track->armed.store(false);
        track->looped.store(false);
        track->loopStart->position = 0.0f;
        track->loopEnd->position = 4.0f;
        track->nextClipX = 0;
        track->recordingClip = nullptr;
        track->needsRedraw = true;
    }
}

// ---- engine side -------------------------------------------------------------------------------

void FourTrack::updateTrackGains()
{
    masterGainCoeff = 0.01f;
    const int s = state.load(std::memory_order_relaxed);
    if (s != Playing && s != Recording)
        return;
    const int solo = soloTrack.load(std::memory_order_relaxed);
    for (Track* track : tracks) {
        if (track)
            track->updateGainTargets(solo);
    }
}

int FourTrack::processBlock(float* out, const float* in, int frames)
{
    // While a mix-down renders, the four-track is silent: each frame renders the next mix
    // frames into the file. The render's end stops the transport and the count-in, which the
    // engine must see from the next frame on, not before: one frame per call.
    if (rendering.load(std::memory_order_relaxed)) {
        renderMixFrames();
        out[0] = out[1] = 0.0f;
        return 1;
    }
    for (int done = 0; done < frames;) {
        float* const o = out + 2 * done;
        const int m = mixBlock(o, in + 2 * done, std::min(frames - done, kMixBlock));
        for (int k = 0; k < m; ++k) {
            o[2 * k] *= _blockLevel[k];
            o[2 * k + 1] *= _blockLevel[k];
        }
        done += m;
    }
    return frames;
}

int FourTrack::mixBlock(float* out, const float* in, int frames, double endTime)
{
    frames = std::min(frames, kMixBlock);
    // 2., 5., 6. Frame by frame: whether it mixes (playing or recording, or while a fade
    // still runs), the song position it moves, the master fade (stepped before use) and the
    // playback level. With an end time, the run ends at the frame that passes it.
    const int s = state.load(std::memory_order_relaxed);
    const bool playing = s == Playing || s == Recording;
    const float target = masterGainTarget.load(std::memory_order_relaxed);
    const float levelGoal = levelTarget.load(std::memory_order_relaxed);
    const double step = invSamplesPerBar;
    double time = timeline ? timeline->time() : 0.0;
    float gain = masterGain;
    float playbackLevel = level;
    int count = frames;
    for (int k = 0; k < frames; ++k) {
        const bool mixing = playing || std::fabs(target - gain) > 0.0001f;
        _blockMixing[k] = mixing;
        if (mixing)
            time += step;
        gain += masterGainCoeff * (target - gain);
        playbackLevel += levelCoeff * (levelGoal - playbackLevel);
        _blockGain[k] = gain;
        _blockLevel[k] = playbackLevel;
        if (timeline && time > endTime) {
            count = k + 1;
            break;
        }
    }
    masterGain = gain;
    level = playbackLevel;
    if (timeline)
        timeline->setTime(time);

    // 3. Each track's frames over the runs of mixing frames; silence where none mixes (and
    // for a track not built, which then adds nothing).
    for (int i = 0; i < kNumTracks; ++i) {
        Track* track = tracks[i];
        float* left = _trackLeft[i];
        float* right = _trackRight[i];
        for (int k = 0; k < count;) {
            int e = k;
            while (e < count && _blockMixing[e] == _blockMixing[k])
                ++e;
            if (track && _blockMixing[k]) {
                track->renderRun(step, e - k, left + k, right + k);
            } else {
                std::fill(left + k, left + e, 0.0f);
                std::fill(right + k, right + e, 0.0f);
            }
            k = e;
        }
    }

    // 1., 3., 4., 7. Frame by frame: the armed track's meter shows the live input, each
    // mixing frame adds to its track's meter and to the mix in track order, the meters
    // follow, and the mix leaves at the master fade.
    const int armed = armedTrack.load(std::memory_order_relaxed);
    const int armedIndex = armed >= 0 && armed < kNumTracks && tracks[armed] ? armed : -1;
    float meterLeft[kNumTracks], meterRight[kNumTracks];
    float targetLeft[kNumTracks], targetRight[kNumTracks];
    float coeffLeft[kNumTracks], coeffRight[kNumTracks];
    for (int i = 0; i < kNumTracks; ++i) {
        const Track* track = tracks[i];
        meterLeft[i] = track ? track->meterLeft.load(std::memory_order_relaxed) : 0.0f;
        meterRight[i] = track ? track->meterRight.load(std::memory_order_relaxed) : 0.0f;
        targetLeft[i] = track ? track->meterLeftTarget : 0.0f;
        targetRight[i] = track ? track->meterRightTarget : 0.0f;
        coeffLeft[i] = track ? track->meterLeftCoeff : 0.0f;
        coeffRight[i] = track ? track->meterRightCoeff : 0.0f;
    }
    for (int k = 0; k < count; ++k) {
        if (armedIndex >= 0) {
            targetLeft[armedIndex] = std::fabs(in ? in[2 * k] : 0.0f);
            targetRight[armedIndex] = std::fabs(in ? in[2 * k + 1] : 0.0f);
        }
        float mixLeft = 0.0f, mixRight = 0.0f;
        if (_blockMixing[k]) {
            for (int i = 0; i < kNumTracks; ++i) {
                const float l = _trackLeft[i][k], r = _trackRight[i][k];
                targetLeft[i] += std::fabs(l);
                targetRight[i] += std::fabs(r);
                mixLeft += l;
                mixRight += r;
            }
        }
        for (int i = 0; i < kNumTracks; ++i) {
            meterLeft[i] += coeffLeft[i] * (targetLeft[i] - meterLeft[i]);
            meterRight[i] += coeffRight[i] * (targetRight[i] - meterRight[i]);
            targetLeft[i] = targetRight[i] = 0.0f;
        }
        out[2 * k] = mixLeft * _blockGain[k];
        out[2 * k + 1] = mixRight * _blockGain[k];
    }
    for (int i = 0; i < kNumTracks; ++i) {
        if (Track* track = tracks[i]) {
            track->meterLeft.store(meterLeft[i], std::memory_order_relaxed);
            track->meterRight.store(meterRight[i], std::memory_order_relaxed);
            track->meterLeftTarget = 0.0f;
            track->meterRightTarget = 0.0f;
        }
    }
    return count;
}

Mutex* mainFourTrackEngineLock() { return mainFourTrack ? mainFourTrack->engineLock() : nullptr; }
