// Track: building and drawing the row.
#include "fourtrack/Track.h"

#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/FourTrackPage.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/LoopMarker.h"
#include "fourtrack/TrackPopup.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/PictureSwitch.h"
#include "ui/Popup.h"
#include "ui/Switch.h"
#include "ui/VSlider.h"

#include <algorithm>

namespace {
constexpr const char* kPictures = "graphics/UI/4Track/";

// Device class 0 counts as a large screen; without a Layout instance it is false.
bool largeScreen() { return Layout::instance() && Layout::instance()->deviceClass() == 0; }

Track* trackOf(View* v)
{
    // The search starts at the parent, so a switch in the header or the slider on the row finds
    // its Track.
    for (View* p = v ? v->_parent : nullptr; p; p = p->_parent)
        if (auto* track = dynamic_cast<Track*>(p))
            return track;
    return nullptr;
}

Switch* addSwitch(View* header, float x, float y, const char* name, const char* text, ViewCallback callback)
{
    auto* s = new Switch(ViewRect{x, y, 0.0f, 0.0f});
    // For example, name "Loop" gives "graphics/UI/4Track/SmallLoopOn.png" and
    // "graphics/UI/4Track/SmallLoopOff.png".
    const std::string on = std::string(kPictures) + "Small" + name + "On.png";
    const std::string off = std::string(kPictures) + "Small" + name + "Off.png";
    setSwitchPictures(s, on.c_str(), off.c_str());
    s->_text = text;
    s->_callback = callback;
    header->addChild(s);
    return s;
}

void placeMarker(LoopMarker* marker, View* lane, int image, const char* name, ViewRect onTopClip)
{
    // The marker is taken from any parent first so it ends up as a child of the lane alone.
    marker->removeFromParent();
    marker->_imagePath = layoutImage(image);
    marker->_name = name;
    marker->_onTop = true;
    marker->_onTopClip = onTopClip;
    marker->_touchClippedByParent = true;
    marker->_useHomeFrame = true;
    lane->addChild(marker);
}

void drawMeter(float level, Point at, float scale)
{
    const std::vector<Image*>& frames = fourTrackPictures.stripMeters;
    if (frames.empty())
        return;
    const int n = int(frames.size());
    // Level times 3 times the frame count, clamped: with 20 frames a level of 0.1 gives frame 6,
    // and any level from one third up gives the last frame.
    const int i = int(std::clamp(level * 3.0f * float(n), 0.0f, float(n - 1)));
    if (frames[std::size_t(i)])
        frames[std::size_t(i)]->drawScaled(at, scale, scale);
}
}  // namespace

void Track::load()
{
    const float h = _frame.h;
    // The row is built once; later loads only set the background and load the children.
    if (!lane) {
        const Point sliderAt = layoutPoint(137);
        auto* slider = new VSlider(ViewRect{sliderAt.x, sliderAt.y, 32.0f, h - 1.0f});
        slider->storeValue(1.0f);
        showSliderValue(slider, 1.0f);
        slider->_touchEnabled = false;  // a display: the track window sets the volume
        // The display's value reaches the track through its row, so the popup's applyVolume ends
        // in onVolume.
        slider->_callback = [](View* v, const std::string&) {
            if (Track* track = trackOf(v))
                track->onVolume(v->value());
        };
        addChild(slider);
        volumeSlider = slider;

        const Point popupAt = layoutPoint(138);
        popup = new TrackPopup(this, ViewRect{popupAt.x, popupAt.y, 32.0f, h - 1.0f});
        addChild(popup);
        popup->build();

        trackMenu = addTrackMenu(this);

        const LayoutRect laneRect = layoutRect(145);
        // The lane's height is the row height less the layout rectangle's height.
        lane = new View(ViewRect{laneRect.x, laneRect.y, laneRect.width, h - laneRect.height});
        lane->_backgroundColor = ViewColor{0.1f, 0.1f, 0.1f};
        lane->_clipFrame = lane->_frame;
        lane->_clipChildren = true;
        lane->_drawSelf = false;
        addChild(lane);

        const LayoutRect headerRect = layoutRect(146);
        header = new View(ViewRect{headerRect.x, headerRect.y, headerRect.width, h - headerRect.height});
        header->_backgroundColor = ViewColor{0.15f, 0.15f, 0.15f};
        header->_drawSelf = false;
        addChild(header);

        muteSwitch = addSwitch(header, 31.0f, 1.0f, "M", "", [](View* v, const std::string&) {
            if (Track* t = trackOf(v))
                t->onMute();
        });
        Switch* solo = addSwitch(header, 31.0f, 30.0f, "S", "S", [](View* v, const std::string&) {
            if (Track* t = trackOf(v))
                t->onSolo();
        });
        solo->_toggleOnRelease = false;  // the callback sets every track's S
        soloSwitch = solo;
        Switch* arm = addSwitch(header, 1.0f, 1.0f, "R", "R", [](View* v, const std::string&) {
            if (Track* t = trackOf(v))
                t->onArm();
        });
        arm->_toggleOnRelease = false;  // the callback sets every track's R
        armSwitch = arm;
        loopSwitch = addSwitch(header, 1.0f, 30.0f, "Loop", "L", [](View* v, const std::string&) {
            if (Track* t = trackOf(v))
                t->onLoop();
        });

        const LayoutRect clip = layoutRect(151);
        const ViewRect onTopClip{clip.x, clip.y, clip.width, clip.height};
        // The two markers are linked as partners and the start one is flagged, so each knows the
        // other.
        loopStart->track = this;
        loopEnd->track = this;
        loopStart->isStart = true;
        loopStart->partner = loopEnd;
        loopEnd->partner = loopStart;
        placeMarker(loopStart, lane, 140, "loop:start", onTopClip);
        placeMarker(loopEnd, lane, 141, "loop:end", onTopClip);

        playheadMarker = new View(ViewRect{});
        playheadMarker->_imagePath = layoutImage(142);
        playheadMarker->_onTop = true;
        playheadMarker->_onTopClip = onTopClip;
        playheadMarker->_touchEnabled = false;
        lane->addChild(playheadMarker);

        // The clip container is moved into the lane: as wide as layout rectangle 144 and as high
        // as the row.
        clipContainer->removeFromParent();
        clipContainer->_frame = ViewRect{0.0f, 0.0f, layoutRect(144).width, h};
        clipContainer->_clipFrame = clipContainer->_homeFrame = clipContainer->_frame;
        clipContainer->_backgroundColor = ViewColor{1.0f, 1.0f, 1.0f};
        clipContainer->_drawSelf = false;
        lane->addChild(clipContainer);

        const float v = slider->value();
        // The same cube as onVolume, so a fresh row starts at volume 1 and gain target 1.
        volume.store(v * v * v);
        gainLeftTarget = gainRightTarget = v * v * v;
    }
    _backgroundColor = ViewColor{0.15f, 0.15f, 0.15f};
    View::load();
}

void Track::draw(double)
{
    const double ppb = double(pixelsPerBar);
    const double scroll = double(scrollOffset);
    if (playheadMarker)
        playheadMarker->_frame.x = float((playhead.load(std::memory_order_relaxed) - scroll) * ppb - 7.0);
    // On screens with a scale above 1 both handles shift right by 8.
    const float o = screenScale > 1.0f ? 8.0f : 0.0f;
    loopStart->_frame.x = float((double(loopStart->position) - scroll) * ppb - 8.0 + o);
    loopEnd->_frame.x = float((double(loopEnd->position) - scroll) * ppb - 21.0 + o);
    const float shown = looped.load(std::memory_order_relaxed) ? 1.0f : 0.0f;
    // The handles and the playhead marker are hidden while the loop switch is off.
    for (View* v : {static_cast<View*>(loopStart), static_cast<View*>(loopEnd), playheadMarker})
        if (v)
            v->setAlpha(shown);
    // The start handle takes touches on its upper half, the end handle on its lower half.
    const ViewRect s = loopStart->_frame;
    loopStart->_homeFrame = ViewRect{s.x, s.y, s.w, s.h / 2.0f};
    const ViewRect e = loopEnd->_frame;
    loopEnd->_homeFrame = ViewRect{e.x, e.y + e.h / 2.0f, e.w, e.h / 2.0f};

    const float left = meterLeft.load(std::memory_order_relaxed);
    const float right = meterRight.load(std::memory_order_relaxed);
    if (mainGraphics) {
        DrawState& state = mainGraphics->state();
        state.r = state.g = state.b = state.a = 1.0f;
        const float scale = largeScreen() ? 0.5f : 1.0f;
        const Point at = layoutPoint(143);
        drawMeter(left, at, scale);
        drawMeter(right, Point{at.x + 3.0f, at.y}, scale);
    }
    // The popup draws its own meters from these copies.
    if (popup) {
        popup->leftMeter = left;
        popup->rightMeter = right;
    }

    for (View* v : clipContainer->_children) {
        auto* clip = static_cast<Clip*>(v);
        // Frames are rederived from bars on every draw: start 3, scroll 1 at 50 pixels per bar
        // gives x 100.
        clip->_frame.x = (clip->start() - scrollOffset) * pixelsPerBar;
        clip->_frame.w = clip->length() * pixelsPerBar;
    }
    // needsRedraw is consumed here by marking every clip for layout.
    if (needsRedraw) {
        needsRedraw = false;
        for (View* v : clipContainer->_children)
            v->_needsLayout = true;
    }
}
