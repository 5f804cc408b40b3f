// Clip: one stretch of sound on a track, playing a frame range of one clip file.
//
// The clip keeps its start and its length in bars in the spare rectangle (x the start, w the
// length). It owns its player, which is null when the clip has no file name; a player whose
// file was missing or unreadable plays silence.
//
// Threads: main thread, except that the audio thread reads the start, the length and the
// player inside the engine lock; changes to them are made under that lock.
#pragma once

#include "ui/View.h"

#include <atomic>
#include <memory>
#include <string>

class SamplerNode;
class Track;

// The colour triple of a hue 0..1 (six sectors between the clip colours' corners).
ViewColor clipHueColour(float hue);

// Counts every change of a clip's start or length and of a track's clip list, so that the
// audio thread's cached clip lookups know when to walk the list again.
extern std::atomic<unsigned> clipGeometryEdits;

class Clip : public View {
public:
    // folder + name + ".wav" is the clip file (name "/trk%d_clip%d"); an empty name makes no
    // player.
    // A negative startFrame or endFrame plays the whole file.
    Clip(const std::string& folder, const std::string& name, float startBars, float lengthBars,
         int startFrame = -1, int endFrame = -1);
    ~Clip() override;

    float start() const { return _spare.x; }
    float length() const { return _spare.w; }
    // Under the engine lock while the clip is on a track. Always through these (not the
    // spare rectangle directly): they tell the tracks' lookups.
    void setStart(float bars)
    {
        _spare.x = bars;
        clipGeometryEdits.fetch_add(1, std::memory_order_relaxed);
    }
    void setLength(float bars)
    {
        _spare.w = bars;
        clipGeometryEdits.fetch_add(1, std::memory_order_relaxed);
    }

    SamplerNode* player() const { return _player.get(); }
    // A player with a readable file (a missing file leaves a silent player).
    bool hasSound() const;
    // The clip file's base name ("/trk%d_clip%d"); empty for the recording placeholder.
    const std::string& baseName() const { return _name; }
    // The player's frame range (0, 0 without a player).
    int startFrame() const;
    int endFrame() const;

    // ---- editing (main thread; list and range changes take the engine lock) ----
    // hue and the colour triple from it.
    void setHue(float h);
    // Cuts the clip at fraction f of its length: the player's range ends at the cut and the
    // length shrinks. With keepRight, the part after the cut is returned as a new clip (same
    // file, track, hue), added nowhere yet. Null (and no change) without a player.
    Clip* splitOff(double f, bool keepRight);
    // Splits at the song position; the right part joins the clip's track. "nothing to
    // split" when the position is not strictly inside.
    void splitAtPlayhead();
    // The clip landed: it takes precedence over what lies under it on its track. It moves to
    // the end of the list (on top); a clip from the same start or to the same end is replaced
    // as far as it lies under it, one that only touches it stays; kept right parts are
    // appended after the walk.
    void resolveOverlaps();

    // The owning track (null until added).
    Track* track = nullptr;
    // Colour position 0..1.
    float hue = 0.3f;
    // Main thread, once the clip left its track (and the track's readers let go of it under
    // the engine lock): frees the player and its share of the file's mapping. The four-track
    // does it when the clip leaves the project (FourTrack::discardClip), then releases the
    // clip itself for the sweep.
    void releasePlayer();

    // The folder the clip file is in.
    const std::string& folder() const { return _folder; }

    // ---- view (ClipView.cpp, main thread) ----
    // The block in the colour triple and, with a player, its waveform (at most 2048 columns).
    void load() override;
    // A clip with a player shows its picture; the growing take (no player) is a plain
    // translucent rectangle in its colour, so that growing makes no new picture each frame.
    void draw(double frameTime) override;
    // A drag moves the clip along the grid (snapped to a quarter bar with snap on) and drops
    // it on release; a double tap opens the clip menu.
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    float touchX = 0.0f, touchY = 0.0f;
    float savedAlpha = 0.7f;

private:
    std::string _folder;
    std::unique_ptr<SamplerNode> _player;
};
