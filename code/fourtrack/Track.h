// Track: one of the four rows of the four-track: its clips, playhead, volume and pan, gain
// smoothers, level meters, loop markers and the reader that crossfades at the loop end.
//
// The clips are the children of the clip container, in list order. The audio thread walks
// them (and reads the loop markers) inside the engine lock; the main thread changes the list
// and the ranges only under that lock (FourTrack::addClip and removeClip).
//
// Scalar settings (volume, pan, the four flags) are single words the main thread writes and
// the audio thread reads without the lock.
#pragma once

#include "fourtrack/Clip.h"
#include "fourtrack/LoopMarker.h"
#include "fourtrack/SamplerNode.h"
#include "ui/View.h"

#include <atomic>
#include <memory>
#include <string>

class Clip;
class LoopMarker;
class SamplerNode;
class TrackPopup;

// The audio thread's memory of one clip lookup: the clip found for a time and the open
// interval (lo, hi) around it in which no clip starts or ends, so the answer holds there.
struct ClipLookup {
    float lo = 1.0f, hi = 0.0f;  // empty: the first lookup walks
    unsigned edits = 0;
    const Clip* recording = nullptr;
    Clip* clip = nullptr;
};

class Track : public View {
public:
    // A loop shorter than this (bars) counts as not looped.
    static constexpr float kMinLoopBars = 1.0f / 32.0f;
    // Crossfade length before the loop end, bars.
    static constexpr float kCrossfadeBars = 0.03125f;

    explicit Track(int index);
    ~Track() override;

    // Engine lock held. Appends a clip to the list.
    void addClipLocked(Clip* clip);
    // Engine lock held. Takes the clip out of the list and lets go of it: the current and
    // crossfade clips and the crossfade reader are cleared when they point to it.
    void removeClipLocked(Clip* clip);
    // Engine lock held. Moves a clip to the end of the list: on top of any it overlaps, heard
    // and drawn over them.
    void raiseClipLocked(Clip* clip);
    // The clips in list order (the last on top).
    const std::vector<View*>& clips() const { return clipContainer->_children; }

    // The last clip in the list (the one on top), other than the recording clip, with
    // start < t < start + length (float).
    Clip* findClipAt(float t) const;
    // findClipAt through a lookup memory: walks the list only when t left the interval of
    // the last answer or a clip changed. Audio thread.
    Clip* findClipAt(float t, ClipLookup& memory) const
    {
        if (t > memory.lo && t < memory.hi && memory.recording == recordingClip &&
            memory.edits == clipGeometryEdits.load(std::memory_order_relaxed))
            return memory.clip;
        return walkClips(t, memory);
    }
    // Engine lock held: playhead to t; the clip under it is looked up and seeked.
    void seekLocked(double t);

    // Audio thread: one frame of this track at `step` bars per frame: the clip under the
    // playhead, the crossfade over the last 1/32 bar of a loop, the advance (back to the
    // loop start past its end; a playhead already past the end jumps without a crossfade),
    // and the gains.
    void renderFrame(double step, float& left, float& right)
    {
        double ph = playhead.load(std::memory_order_relaxed);
        const float t = float(ph);
        Clip* clip = findClipAt(t, _mainLookup);
        if (clip != currentClip)
            enterClip(clip, t);
        float sl = 0.0f, sr = 0.0f;
        if (SamplerNode* player = currentPlayer())
            player->nextFrame(sl, sr);
        const bool loop = isLooped();
        if (loop) {
            const float end = loopEnd->position;
            if (ph > end - kCrossfadeBars && ph <= end)
                crossfade(sl, sr);
        }
        ph += step;
        playhead.store(ph, std::memory_order_relaxed);
        if (loop && ph > loopEnd->position)
            wrapLoop();
        gainLeft += gainLeftCoeff * (gainLeftTarget - gainLeft);
        gainRight += gainRightCoeff * (gainRightTarget - gainRight);
        left = gainLeft * sl;
        right = gainRight * sr;
    }
    // Audio thread: `frames` frames of renderFrame into left and right: the stretches in
    // which only the clip's material moves run in a tight loop, every other frame (a clip
    // edge, the crossfade, the loop's jump) goes through renderFrame.
    void renderRun(double step, int frames, float* left, float* right);
    // Audio thread, once per block while playing or recording: gain targets from volume,
    // pan (cube law), mute and solo.
    void updateGainTargets(int soloTrack);

    // ---- recording and editing (main thread unless noted; TrackEditing.cpp) ----
    // A clip over the whole file folder + name + ".wav" at (nextClipX, 0, 64, height - 4),
    // appended; its length in bars from the file's frame count; nextClipX grows.
    Clip* addClip(const std::string& name);
    // The growing red placeholder of a take starting at startBars (no player).
    void beginRecordingClip(float startBars);
    // The take's file becomes a clip at startBars when the track is armed (resolving
    // overlaps); the placeholder always goes.
    void finishRecording(const std::string& name, float startBars);
    // The music-library import ("_clipboard.wav" in the caches folder) or a pasted file
    // becomes a new clip file "/trk%d_clip%d.wav" and a clip at the song position. False
    // when the copy failed (no clip then).
    bool addClipFromClipboard();
    bool addClipFromFile(const std::string& sourcePath);
    // A copy of the four-track's kept clip at the song position (nothing without one).
    void pasteClip();
    // Clips, playhead, volume, pan and loop back to their start; with all, the four switches
    // off too. Forgets the kept clip.
    void clear(bool all);
    // Track menu items 1 "Paste Clip" and 2 "Clear Track" (with the snapshot) and 0, 3 as
    // far as the model goes; ignored while recording or a take is paused.
    void onTrackMenuItem(int item);

    // Switch callbacks (the switch views are null until the page builds them; other tracks'
    // switches are set by value, never through their callbacks).
    void onVolume(float sliderValue);
    void onMute();
    void onSolo();
    void onArm();
    void onLoop();

    // ---- view (TrackView.cpp, main thread) ----
    // The row: volume display, track menu, lane with the loop handles, playhead and clip
    // container, header with the M, S, R and L switches.
    void load() override;
    // Places the playhead, the loop handles and the clips on the bar grid; the meters.
    void draw(double frameTime) override;
    View* lane = nullptr;
    View* header = nullptr;
    View* playheadMarker = nullptr;
    View* trackMenu = nullptr;

    // The row's controls, built by the page.
    View* volumeSlider = nullptr;
    View* muteSwitch = nullptr;
    View* soloSwitch = nullptr;
    View* armSwitch = nullptr;
    View* loopSwitch = nullptr;
    // The track window (made by load).
    TrackPopup* popup = nullptr;
    // The track window's pan knob (setValue fires its callback, which sets pan).
    View* panKnob = nullptr;

    bool isLooped() const
    {
        return looped.load(std::memory_order_relaxed) && loopEnd->position - loopStart->position >= kMinLoopBars;
    }

    // Fields the audio side uses, in the order of the row's data model.
    // The smoothed meters are written by the audio thread (mixBlock) and drawn by the main
    // thread.
    std::atomic<float> meterLeft{0.0f};
    float meterLeftTarget = 0.0f, meterLeftCoeff = 0.0005f;
    std::atomic<float> meterRight{0.0f};
    float meterRightTarget = 0.0f, meterRightCoeff = 0.0005f;
    bool needsRedraw = true;
    Clip* recordingClip = nullptr;
    View* clipContainer;
    LoopMarker* loopStart;
    LoopMarker* loopEnd;
    int nextClipX = 0;
    Clip* currentClip = nullptr;
    Clip* crossfadeClip = nullptr;
    std::unique_ptr<SamplerNode> crossfadeReader;
    int index;
    // Bars. Advanced by the audio thread, drawn by the main thread.
    std::atomic<double> playhead{0.0};
    std::atomic<float> volume{1.0f};
    std::atomic<float> pan{0.5f};
    float gainLeft = 0.0f, gainLeftTarget = 0.0f, gainLeftCoeff;
    float gainRight = 0.0f, gainRightTarget = 0.0f, gainRightCoeff;
    std::atomic<bool> armed{false}, muted{false}, soloed{false}, looped{false};

private:
    Clip* walkClips(float t, ClipLookup& memory) const;
    // The player of currentClip, looked up again when currentClip changes.
    SamplerNode* currentPlayer()
    {
        if (_playerOf != currentClip) {
            _playerOf = currentClip;
            _player = currentClip ? currentClip->player() : nullptr;
        }
        return _player;
    }
    // The frames from the playhead on, up to `frames`, that renderFrame would play from the
    // current clip alone: the clip lookup holds, no crossfade, no jump. Returns how many.
    int renderSteady(double step, int frames, float* left, float* right);
    // The rare paths of renderFrame.
    void enterClip(Clip* clip, float t);
    void crossfade(float& sl, float& sr);
    void wrapLoop();

    const Clip* _playerOf = nullptr;
    SamplerNode* _player = nullptr;
    ClipLookup _mainLookup;
    ClipLookup _crossfadeLookup;
};
