// Track: playback of one row, with its loop and the crossfade at the loop end.
#include "fourtrack/Track.h"

#include "dsp/EngineRates.h"
#include "fourtrack/Clip.h"
#include "fourtrack/LoopMarker.h"
#include "fourtrack/SamplerNode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {
// Plays one track's clips under a moving playhead, with its loop and a crossfade at the loop end.
// Clips are children of clipContainer, and later children lie on top. The Locked edits bump
// clipGeometryEdits so remembered lookups from walkClips go stale. renderRun alternates fast runs
// from renderSteady, which need a still-valid lookup and no loop edge, with single renderFrame
// steps. Gains ease toward the targets from updateGainTargets, and crossfade blends in a second
// reader that copies another clip's player.
double clipFraction(const Clip* clip, float t)
{
    const float length = clip->length();
    if (!(length > 0.0f))
        return 0.0;
    // A clip starting at 4 with length 2 gives 0.5 at t = 5; a zero or NaN length gives 0.
    return std::clamp(double((t - clip->start()) / length), 0.0, 1.0);
}
}  // namespace

// The gain coefficient sets a one-pole smoothing with a time constant of SR / 100 frames (10 ms);
// at 48000 it is about 0.00208.
Track::Track(int trackIndex)
    : View(ViewRect{}),
      clipContainer(new View(ViewRect{})),
      loopStart(new LoopMarker(0.0f)),
      loopEnd(new LoopMarker(4.0f)),
      crossfadeReader(std::make_unique<SamplerNode>()),
      index(trackIndex),
      gainLeftCoeff(1.0f - std::exp(-100.0f / SR)),
      gainRightCoeff(1.0f - std::exp(-100.0f / SR))
{
    addChild(clipContainer);
    addChild(loopStart);
    addChild(loopEnd);
}

Track::~Track() = default;

void Track::addClipLocked(Clip* clip)
{
    // Appended last, the clip lies on top for the lookups, and the edit count invalidates
    // remembered intervals.
    clipContainer->addChild(clip);
    clip->track = this;
    clipGeometryEdits.fetch_add(1, std::memory_order_relaxed);
    needsRedraw = true;
}

// Every pointer the audio side holds to the clip is dropped before it leaves the container. The
// crossfade reader is emptied when it shares this clip's sound.
void Track::removeClipLocked(Clip* clip)
{
    if (currentClip == clip)
        currentClip = nullptr;
    _playerOf = nullptr;
    _player = nullptr;
    if (crossfadeClip == clip)
        crossfadeClip = nullptr;
    if (crossfadeReader->owner() == clip)
        crossfadeReader->clear();
    if (recordingClip == clip)
        recordingClip = nullptr;
    clip->removeFromParent();
    clipGeometryEdits.fetch_add(1, std::memory_order_relaxed);
    needsRedraw = true;
}

void Track::raiseClipLocked(Clip* clip)
{
    std::vector<View*>& list = clipContainer->_children;
    auto it = std::find(list.begin(), list.end(), clip);
    if (it == list.end() || it + 1 == list.end())
        return;
    // Rotation moves the clip to the end and keeps the others' order: A B C with A raised becomes
    // B C A. A clip that is absent or already on top changes nothing and counts no edit.
    std::rotate(it, it + 1, list.end());
    clipGeometryEdits.fetch_add(1, std::memory_order_relaxed);
    needsRedraw = true;
}

Clip* Track::findClipAt(float t) const
{
    // The last in the list is the one on top.
    const std::vector<View*>& list = clipContainer->_children;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Clip* clip = static_cast<Clip*>(*it);
        if (clip == recordingClip)
            continue;
        // Strict bounds: a t exactly at a clip's start or end is not inside it.
        if (clip->start() < t && clip->start() + clip->length() > t)
            return clip;
    }
    return nullptr;
}

// Besides the top clip at t, records the nearest clip edges on each side, inside which the answer
// cannot change. For clips [0,4) and [2,6) at t = 3, the second is found and the interval is (2,
// 4).
Clip* Track::walkClips(float t, ClipLookup& memory) const
{
    // Read before the walk, so any edit counted after this read leaves the memory mismatched.
    const unsigned edits = clipGeometryEdits.load(std::memory_order_relaxed);
    float lo = -INFINITY;
    float hi = INFINITY;
    bool onEdge = false;
    Clip* found = nullptr;
    for (View* view : clipContainer->_children) {
        Clip* clip = static_cast<Clip*>(view);
        if (clip == recordingClip)
            continue;
        const float start = clip->start();
        const float end = start + clip->length();
        if (start < t && end > t)
            found = clip;  // the last one found lies on top
        for (float edge : {start, end}) {
            if (edge < t)
                lo = std::max(lo, edge);
            else if (edge > t)
                hi = std::min(hi, edge);
            else
                onEdge = true;
        }
    }
    // On an edge the answer holds for that instant only: nothing is remembered.
    memory.lo = onEdge ? t : lo;
    memory.hi = onEdge ? t : hi;
    memory.edits = edits;
    memory.recording = recordingClip;
    memory.clip = found;
    return found;
}

void Track::seekLocked(double t)
{
    playhead.store(t, std::memory_order_relaxed);
    currentClip = findClipAt(float(t));
    if (currentClip && currentClip->player())
        currentClip->player()->seek(clipFraction(currentClip, float(t)));
}

// Each pass advances at least one frame: when the steady run stops short, one frame goes through
// renderFrame.
void Track::renderRun(double step, int frames, float* left, float* right)
{
    for (int k = 0; k < frames;) {
        k += renderSteady(step, frames - k, left + k, right + k);
        if (k < frames) {
            renderFrame(step, left[k], right[k]);
            ++k;
        }
    }
}

int Track::renderSteady(double step, int frames, float* left, float* right)
{
    // The clip under the playhead stays the current one while the playhead lies inside the
    // interval of the last lookup (nothing edited since, the same take growing).
    const ClipLookup& memory = _mainLookup;
    // A remembered lookup is used only if it still names the current clip and recording take, with
    // no edit since.
    if (memory.clip != currentClip || memory.recording != recordingClip ||
        memory.edits != clipGeometryEdits.load(std::memory_order_relaxed))
        return 0;
    const float lo = memory.lo;
    const float hi = memory.hi;
    // Frames from the crossfade window on, and the frame that jumps back, take renderFrame.
    const bool loop = isLooped();
    const double fadeFrom = loop ? double(loopEnd->position - kCrossfadeBars) : HUGE_VAL;
    const double end = loop ? double(loopEnd->position) : HUGE_VAL;
    double ph = playhead.load(std::memory_order_relaxed);
    int n = 0;
    for (; n < frames; ++n) {
        const float t = float(ph);
        // The run stops at the edge of the remembered interval, or once the playhead is past the
        // start of the crossfade window.
        if (!(t > lo && t < hi) || ph > fadeFrom)
            break;
        const double after = ph + step;
        // A step that would pass the loop end is left to renderFrame, which handles the jump.
        if (after > end)
            break;
        ph = after;
    }
    if (n == 0)
        return 0;
    // The playhead moves by step per frame, while the player reads n whole frames from its own
    // position.
    playhead.store(ph, std::memory_order_relaxed);
    if (SamplerNode* player = currentPlayer()) {
        player->readFrames(n, left, right);
    } else {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
    }
    // The gains follow their targets frame by frame; once a step no longer changes them they
    // stand still.
    float gl = gainLeft, gr = gainRight;
    const float targetLeft = gainLeftTarget, targetRight = gainRightTarget;
    const float coeffLeft = gainLeftCoeff, coeffRight = gainRightCoeff;
    auto still = [](float g, float c, float target) {
        return std::bit_cast<uint32_t>(g + c * (target - g)) == std::bit_cast<uint32_t>(g);
    };
    // If one smoothing step would leave both gains bit for bit unchanged, the run uses them as
    // constants; otherwise both are updated per frame.
    if (still(gl, coeffLeft, targetLeft) && still(gr, coeffRight, targetRight)) {
        for (int k = 0; k < n; ++k) {
            left[k] = gl * left[k];
            right[k] = gr * right[k];
        }
    } else {
        for (int k = 0; k < n; ++k) {
            gl += coeffLeft * (targetLeft - gl);
            gr += coeffRight * (targetRight - gr);
            left[k] = gl * left[k];
            right[k] = gr * right[k];
        }
    }
    gainLeft = gl;
    gainRight = gr;
    return n;
}

void Track::enterClip(Clip* clip, float t)
{
    currentClip = clip;
    // The player is seeked to the same fraction of the clip as t.
    if (clip && clip->player())
        clip->player()->seek(clipFraction(clip, t));
}

void Track::crossfade(float& sl, float& sr)
{
    // Over the last 1/32 bar before the loop end the sound moves to the material 1/32 bar
    // before the loop start, which the main reader continues after the jump.
    const float e = loopEnd->position - kCrossfadeBars;
    const float t2 = loopStart->position - kCrossfadeBars;
    // The lookup runs on each crossfade frame, but the reader is re-copied and re-seeked only when
    // the clip under t2 changes.
    Clip* fadeClip = findClipAt(t2, _crossfadeLookup);
    if (fadeClip != crossfadeClip) {
        crossfadeClip = fadeClip;
        if (fadeClip && fadeClip->player()) {
            crossfadeReader->copyFrom(*fadeClip->player());
            crossfadeReader->seek(clipFraction(fadeClip, t2));
        } else {
            crossfadeReader->clear();
        }
    }
    if (!crossfadeClip)
        return;
    float xl, xr;
    crossfadeReader->nextFrame(xl, xr);
    // The weight stays within 0..1 however the markers moved.
    const float w = std::clamp(float((playhead.load(std::memory_order_relaxed) - double(e)) * 32.0), 0.0f, 1.0f);
    sl += (xl - sl) * w;
    sr += (xr - sr) * w;
}

// Clearing both clips makes the next frame look up the clip at the loop start afresh, and lets the
// next pass re-copy the crossfade reader.
void Track::wrapLoop()
{
    playhead.store(loopStart->position, std::memory_order_relaxed);
    currentClip = nullptr;
    crossfadeClip = nullptr;
}

void Track::updateGainTargets(int soloTrack)
{
    const float v = volume.load(std::memory_order_relaxed);
    // Pan 0.5 gives p 1 and full gain on both sides. Pan 0.75 at volume 1 gives p 1.5, q 0.5, left
    // 0.125 and right 1.
    const float p = 2.0f * pan.load(std::memory_order_relaxed);
    if (p > 1.0f) {
        const float q = 2.0f - p;
        gainLeftTarget = v * q * q * q;
        gainRightTarget = v;
    } else {
        gainLeftTarget = v;
        gainRightTarget = v * p * p * p;
    }
    // A muted track, or any track other than the soloed one when soloTrack is not -1, gets zero
    // targets; the smoothing then ramps it down.
    if (muted.load(std::memory_order_relaxed) || (soloTrack != -1 && soloTrack != index)) {
        gainLeftTarget = 0.0f;
        gainRightTarget = 0.0f;
    }
}
