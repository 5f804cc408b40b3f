// FourTrack: the mix-down. The audio thread renders the song inside its frame loop, 32 mix
// frames per engine frame, into the ring of a ClipRecorder; that recorder's writer thread
// writes the file under a temporary name, and the main thread joins it and renames the file
// to "_clipboard.wav" once the render has ended.
#include "fourtrack/FourTrackHooks.h"
#include "dsp/EngineRates.h"
#include "fourtrack/Clip.h"
#include "fourtrack/ClipRecorder.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Window.h"
#include "util/OptionalLock.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kMixFramesPerEngineFrame = 32;
constexpr float kShortestRender = 0.125f;  // bars
constexpr const char* kRenderingTitle = "Rendering mix...";

void onStopRenderButton(View*, const std::string&)
{
    if (mainFourTrack)
        mainFourTrack->onStopRender();
}

// Why a render's file failed, in the system's words where it gave them.
std::string mixFailureReason(const ClipRecorder& writer)
{
    if (writer.failed() && !writer.failureReason().empty())
        return writer.failureReason();
    if (writer.full())
        return "the mix file is full";
    return std::string();
}

bool renderAlertShown()
{
    return sharedAlertPopup && mainWindow && mainWindow->modalPopup() == sharedAlertPopup &&
           sharedAlertPopup->_title && sharedAlertPopup->_title->_text == toUpperCase(kRenderingTitle);
}
}  // namespace

void handOverMixToShell(int target, const std::string& path, const std::string& name)
{
    switch (target) {
    case 1:
        if (fourTrackHooks.showUpload)
            fourTrackHooks.showUpload();
        break;
    case 2:
        if (fourTrackHooks.audioCopy)
            fourTrackHooks.audioCopy(path);
        break;
    case 3:
        if (fourTrackHooks.audioShareExport)
            fourTrackHooks.audioShareExport(path, name);
        break;
    default:
        break;
    }
}

void FourTrack::startMixdown()
{
    // A running take ends first, so that its clip counts in the render's length.
    if (recordingOrPaused())
        stop();
    float end = 0.0f;
    for (Track* track : tracks) {
        if (!track)
            continue;
        for (const View* v : track->clips()) {
            const auto* clip = static_cast<const Clip*>(v);
            if (clip != track->recordingClip)
                end = std::max(end, clip->start() + clip->length());
        }
    }
    if (end < kShortestRender) {
        if (showAlert)
            showAlert("Nothing to render", "", "Ok");
        return;
    }
    // No render without its file: the hand-over must never get an older one.
    if (!mixWriter)
        mixWriter = std::make_unique<ClipRecorder>();
    if (!mixWriter->prepare(mixPath(), int(SR))) {
        const std::string why = mixFailureReason(*mixWriter);
        std::printf("Tessaro: the mix file %s could not be created: %s\n", mixPath().c_str(), why.c_str());
        if (showAlert)
            showAlert("Could not create the mix file", why.c_str(), "Ok");
        setFailureStatus(renderFailedText());
        return;
    }
    {
        // One hold of the lock: the first rendered frame is the song's frame 0.
        OptionalLock lock(_engineLock);
        if (state.load() != Stopped)
            stopLocked();
        seekLocked(0.0);
        masterGainTarget.store(1.0f);
        resetLights();
        setLit(kPlayButton, true);
        state.store(Playing);
        previousState.store(-1);
        renderEnd.store(end);
        renderFrameCounter = 0;
        renderFinished.store(false);
        renderCancelled.store(false);
        mixWriter->start();
        rendering.store(true);
    }
    finishTake();
    showLights();
    if (sharedAlertPopup) {
        AlertPopup::show(sharedAlertPopup, 0, "", kRenderingTitle, "Stop", onStopRenderButton);
        sharedAlertPopup->_cancel->setAlpha(0.0f);
    }
}

void FourTrack::renderMixFrames()
{
    ClipRecorder* writer = mixWriter.get();
    if (!writer || !timeline) {
        finishMixdown();
        return;
    }
    // The writer is behind: this engine frame renders nothing, the next one goes on.
    if (writer->roomSamples() < 2 * kMixFramesPerEngineFrame)
        return;
    float frames[2 * kMixFramesPerEngineFrame];
    // Up to 32 mix frames; the run ends at the first frame past the render's end.
    const double end = renderEnd.load(std::memory_order_relaxed);
    const int n = mixBlock(frames, nullptr, kMixFramesPerEngineFrame, end);
    writer->pushSamples(frames, n);
    if (timeline->time() > end) {
        finishMixdown();
        return;
    }
    renderFrameCounter = n + 1;
}

void FourTrack::finishMixdown()
{
    rendering.store(false);
    if (mixWriter)
        mixWriter->stopAccepting();
    renderEnd.store(0.0f);
    renderFrameCounter = 0;
    stopLocked();
    renderFinished.store(true);
    renderCancelled.store(false);
}

void FourTrack::onStopRender()
{
    {
        OptionalLock lock(_engineLock);
        // The natural end may have come first: then the render is already finished.
        if (!rendering.load())
            return;
        finishMixdown();
        renderCancelled.store(true);
    }
    showLights();
}

void FourTrack::showRenderProgress()
{
    if (!rendering.load())
        return;
    // A writer that failed or filled its file ends the render; the report says so.
    if (mixWriter && (mixWriter->failed() || mixWriter->full())) {
        onStopRender();
        return;
    }
    const float end = renderEnd.load();
    const double t = timeline ? timeline->time() : 0.0;
    if (end > 0.0f) {
        char text[48];
        std::snprintf(text, sizeof text, "rendering: %d%%\n", int(t / double(end) * 100.0));
        setStatus(text);
    }
}

std::string FourTrack::renderFailedText() const
{
    const std::string reason = mixWriter ? mixFailureReason(*mixWriter) : std::string();
    return reason.empty() ? "render failed" : "render failed: " + reason;
}

void FourTrack::completeMixdown()
{
    if (!renderFinished.exchange(false))
        return;
    if (renderAlertShown())
        togglePopup(sharedAlertPopup);
    showLights();
    const bool kept = mixWriter && mixWriter->finish(true);
    if (!kept || mixWriter->failed() || mixWriter->full()) {
        const std::string text = renderFailedText();
        std::printf("Tessaro: %s (%s)\n", text.c_str(), mixPath().c_str());
        setFailureStatus(text);
        mixTarget = 0;
        return;
    }
    if (renderCancelled.load()) {
        setStatus("canceled render");
        return;
    }
    setStatus("finished rendering, copied to clipboard");
    if (handOverMix)
        handOverMix(mixTarget, mixPath(), projectName);
    mixTarget = 0;
}
