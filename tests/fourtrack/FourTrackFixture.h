// A four-track with its four rows and ruler in a temporary caches folder, and clip files
// written into its working folder.
#pragma once

#include "dsp/CountIn.h"
#include "dsp/EngineRates.h"
#include "fourtrack/Clip.h"
#include "fourtrack/ClipRecorder.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/LoopMarker.h"
#include "fourtrack/SamplerNode.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"
#include "ui/AutoRelease.h"
#include "util/Mutex.h"

#include <functional>
#include <memory>
#include <string>

namespace fourtracktest {

// A 16-bit PCM file of `channels` channels whose sample k (interleaved) is value(k).
inline std::string pcm16(int channels, int frames, const std::function<int16_t(int)>& value)
{
    WavBytes w;
    w.riff().fmt(1, uint16_t(channels), 44100, 16).text("data").u32(uint32_t(frames * channels * 2));
    w.bytes.reserve(w.bytes.size() + size_t(frames) * channels * 2);
    for (int k = 0; k < frames * channels; ++k)
        w.u16(uint16_t(value(k)));
    return w.bytes;
}

struct FourTrackRig {
    TempDir dir;
    Mutex engineLock;
    CountIn countIn;
    std::unique_ptr<FourTrack> fourTrack;

    FourTrackRig()
    {
        resetAudioRatesToDefaults();
        masterGain = 0.0f;
        masterGainTarget.store(0.0f);
        scrollOffset = 0.0f;  // the grid as a fresh project has it
        pixelsPerBar = 32.0f;
        fourTrack = std::make_unique<FourTrack>(ViewRect{}, dir.path() + "/", &engineLock, &countIn);
        fourTrack->setTempo(120.0f);
        for (int i = 0; i < FourTrack::kNumTracks; ++i)
            fourTrack->addTrack(new Track(0));
        fourTrack->setTimeline(new Timeline(fourTrack.get()));
        fourTrack->showAlert = nullptr;
    }
    ~FourTrackRig()
    {
        // A take the test left running ends as Stop ends it: the recorder belongs to the
        // process, and an app started later in it would find the take still held.
        if (mainClipRecorder && mainClipRecorder->prepared())
            fourTrack->stop();
        // The clips the test let go of are freed, as the app's frame does.
        AutoRelease::sweep(engineLock);
        resetAudioRatesToDefaults();
    }

    Track* track(int i) const { return fourTrack->tracks[i]; }

    // Writes a clip file into the working folder; returns its base name ("/name").
    std::string writeClip(const std::string& base, const std::string& bytes) const
    {
        dir.write(fourTrack->projectDir + "/" + base + ".wav", bytes);
        return "/" + base;
    }

    // A clip of the whole file at startBars, lengthBars long, on track i.
    Clip* addClip(int i, const std::string& name, float startBars, float lengthBars)
    {
        Clip* clip = new Clip(fourTrack->workingFolder(), name, startBars, lengthBars);
        fourTrack->addClip(track(i), clip);
        return clip;
    }

    // One frame of the mix with silent input.
    void mix(float out[2])
    {
        const float in[2] = {0.0f, 0.0f};
        fourTrack->mixFrame(out, in);
    }
};

}  // namespace fourtracktest
