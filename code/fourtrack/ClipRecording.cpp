// FourTrack: the takes of the clip recorder, from Record to the finished clip.
#include "dsp/EngineRates.h"
#include "fourtrack/Clip.h"
#include "fourtrack/ClipRecorder.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/Track.h"
#include "util/OptionalLock.h"

#include <cstdio>

bool FourTrack::prepareTake()
{
    // An earlier take ends first: a paused one into its clip, one still in its count-in
    // dropped. The stop halts the count-in under the lock, so the audio thread cannot start
    // the old take while its recorder is made ready again.
    if (_takeStarted.load() || (mainClipRecorder && mainClipRecorder->prepared()))
        stop();
    const int armed = armedTrack.load();
    if (armed < 0 || armed >= kNumTracks || !tracks[armed])
        return false;
    char name[64];
    std::snprintf(name, sizeof name, "/trk%d_clip%d", armed, clipCounter);
    _takeTrack = armed;
    _takeNumber = clipCounter;
    ++clipCounter;
    recordingClipName = name;
    if (!mainClipRecorder)
        return true;  // no recorder (a test of the transport alone): the take makes no file
    if (mainClipRecorder->prepare(workingFolder() + recordingClipName + ".wav", int(SR)))
        return true;
    clipCounter = _takeNumber;
    _takeTrack = -1;
    return false;
}

std::string FourTrack::recordingFailedText() const
{
    const std::string reason = mainClipRecorder ? mainClipRecorder->failureReason() : std::string();
    return reason.empty() ? "recording failed" : "recording failed: " + reason;
}

void FourTrack::recordBlock(const float* samples, int frames)
{
    if (mainClipRecorder)
        mainClipRecorder->pushSamples(samples, frames);
}

void FourTrack::finishTake()
{
    const bool started = _takeStarted.exchange(false);
    const int t = _takeTrack;
    Track* track = t >= 0 && t < kNumTracks ? tracks[t] : nullptr;
    _takeTrack = -1;
    if (!started) {
        // Stopped during the count-in: no take, and its number is free again.
        if (mainClipRecorder && mainClipRecorder->prepared()) {
            mainClipRecorder->finish(false);
            if (clipCounter == _takeNumber + 1)
                clipCounter = _takeNumber;
        }
        return;
    }
    _lostShown = 0;
    bool kept = false;  // without a recorder a take has no file
    if (mainClipRecorder) {
        kept = mainClipRecorder->finish(true);
        if (mainClipRecorder->failed())
            setFailureStatus(recordingFailedText());
    }
    if (track)
        track->finishRecording(kept ? recordingClipName : std::string(), float(recordingStartBar()));
}

void FourTrack::updateRecordingClip()
{
    if (!_takeStarted.load(std::memory_order_acquire) || !recordingOrPaused())
        return;
    Track* track = _takeTrack >= 0 && _takeTrack < kNumTracks ? tracks[_takeTrack] : nullptr;
    if (!track)
        return;
    if (!track->recordingClip)
        track->beginRecordingClip(float(recordingStartBar()));
    const int64_t written = mainClipRecorder ? mainClipRecorder->samplesWritten() : 0;
    if (track->recordingClip) {
        OptionalLock lock(_engineLock);
        track->recordingClip->setLength(float(double(written / 2) / samplesPerBar));
    }
    if (!mainClipRecorder)
        return;
    if (mainClipRecorder->failed() || mainClipRecorder->full()) {
        const bool full = !mainClipRecorder->failed();
        stop();
        setFailureStatus(full ? "recording stopped: the clip file is full" : recordingFailedText());
        return;
    }
    const int64_t lost = mainClipRecorder->lostSamples();
    if (lost > _lostShown) {
        _lostShown = lost;
        char text[96];
        std::snprintf(text, sizeof text, "recording: %lld samples lost", static_cast<long long>(lost));
        setFailureStatus(text);
    }
}
