// Clip editing: colours, splits and the overlap rules of a clip that lands on a track.
#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/SamplerNode.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "util/OptionalLock.h"

#include <cmath>
#include <vector>

namespace {

// The player's range ends at fraction g of it; the length follows.
void trimEnd(Clip* clip, double g)
{
    SamplerNode* player = clip->player();
    const int s = player->startFrame;
    const int e = player->endFrame;
    OptionalLock lock(mainFourTrackEngineLock());
    player->setRange(s, int(double(e - s) * g + double(s)));
    clip->setLength(float(clip->length() * g));
}

// Off the track, and out of the project unless Cut or Copy kept the clip.
void dropClip(Track* track, Clip* clip)
{
    if (mainFourTrack) {
        mainFourTrack->removeClip(track, clip);
        return;
    }
    track->removeClipLocked(clip);
    clip->releasePlayer();
}
}  // namespace

ViewColor clipHueColour(float hue)
{
    const float b = hue * 5.98333f;
    const float k = std::floor(b);
    const float t = b - k;
    switch (int(k)) {
    case 0: return {0.9f, 0.27f + 0.63f * t, 0.27f};
    case 1: return {0.9f - 0.63f * t, 0.9f, 0.27f};
    case 2: return {0.27f, 0.9f, 0.27f + 0.63f * t};
    case 3: return {0.27f, 0.9f - 0.63f * t, 0.9f};
    case 4: return {0.27f + 0.63f * t, 0.27f, 0.9f};
    default: return {0.9f, 0.27f, 0.9f - 0.63f * t};
    }
}

int Clip::startFrame() const { return _player ? _player->startFrame : 0; }
int Clip::endFrame() const { return _player ? _player->endFrame : 0; }

void Clip::setHue(float h)
{
    hue = h;
    _color = clipHueColour(h);
    _needsLayout = true;
}

Clip* Clip::splitOff(double f, bool keepRight)
{
    if (!hasSound())
        return nullptr;
    const int s = _player->startFrame;
    const int e = _player->endFrame;
    const int m = int(double(e - s) * f + double(s));
    const float old = length();
    {
        OptionalLock lock(mainFourTrackEngineLock());
        _player->setRange(s, m);
        setLength(float(old * f));
    }
    _needsLayout = true;
    if (track)
        track->needsRedraw = true;
    if (!keepRight)
        return nullptr;
    Clip* right = new Clip(_folder, _name, start() + length(), old - length(), m, e);
    right->_frame.y = _frame.y;
    right->_frame.h = _frame.h;
    right->track = track;
    right->setHue(hue);
    return right;
}

void Clip::splitAtPlayhead()
{
    if (!hasSound() || !mainFourTrack || !mainFourTrack->timeline)
        return;
    const float t = float(mainFourTrack->timeline->time());
    if (!(start() < t && t < start() + length())) {
        mainFourTrack->setStatus("nothing to split");
        return;
    }
    Clip* right = splitOff((t - start()) / length(), true);
    if (right && track) {
        OptionalLock lock(mainFourTrackEngineLock());
        track->addClipLocked(right);
    }
}

void Clip::resolveOverlaps()
{
    if (!track || !_parent)
        return;
    const float a = start();
    const float b = start() + length();
    std::vector<Clip*> kept;
    // The clip that lands last lies on top: last in the list, which is drawn last and which
    // the tracks' lookups prefer where clips still overlap (a silent clip is never cut).
    {
        OptionalLock lock(mainFourTrackEngineLock());
        track->raiseClipLocked(this);
    }
    // A copy: the walk takes clips off the list.
    const std::vector<View*> others = _parent->_children;
    for (View* view : others) {
        Clip* s = static_cast<Clip*>(view);
        if (s == this || s == track->recordingClip)
            continue;
        const float c = s->start();
        const float d = s->length();
        const float e = c + d;
        // A clip under it from the same start, or ending at the same end, is replaced as if it
        // reached past that edge; clips that only touch it stay.
        if (c == a && e <= b) {
            dropClip(track, s);  // the same start, not longer
        } else if (c == a && e > b) {
            if (Clip* part = s->splitOff((b - e) / d + 1.0f, true))  // the same start, longer
                kept.push_back(part);
            dropClip(track, s);
        } else if (a < c && c < b && e <= b) {
            dropClip(track, s);  // inside (or ending at its end)
        } else if (c < a && a < e && e <= b) {
            s->_needsLayout = true;  // its tail under this clip
            if (s->hasSound()) {
                trimEnd(s, double((a - c) / d));
                track->needsRedraw = true;
            }
        } else if (a < c && c < b && e > b) {
            if (Clip* part = s->splitOff((b - e) / d + 1.0f, true))  // its head under this clip
                kept.push_back(part);
            dropClip(track, s);
        } else if (c < a && e > b) {
            if (Clip* part = s->splitOff((b - e) / d + 1.0f, true))  // this clip inside it
                kept.push_back(part);
            if (s->hasSound()) {
                trimEnd(s, double((a - c) / (b - c)));
                s->_needsLayout = true;
                track->needsRedraw = true;
            }
        }
    }
    if (kept.empty())
        return;
    OptionalLock lock(mainFourTrackEngineLock());
    for (Clip* part : kept)
        track->addClipLocked(part);
}
