// TrackPopup: open, drag, release and draw (see the header).
#include "fourtrack/TrackPopup.h"

#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/FourTrackPage.h"
#include "fourtrack/Track.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/Knob.h"
#include "ui/VSlider.h"
#include "ui/Window.h"

#include <algorithm>
#include <cmath>

namespace {
TrackPopup* popupOf(View* v)
{
    // The walk starts at the view itself and returns the nearest TrackPopup above it; the slider
    // and knob are its children.
    for (View* p = v; p; p = p->_parent)
        if (auto* popup = dynamic_cast<TrackPopup*>(p))
            return popup;
    return nullptr;
}
}  // namespace

void onTrackVolumeSlider(View* slider, const std::string&)
{
    if (TrackPopup* popup = popupOf(slider))
        popup->applyVolume();
}

void onTrackPanKnob(View* knob, const std::string&)
{
    TrackPopup* popup = popupOf(knob);
    // The pan is taken straight from the knob's value, centred at 0.5 by build.
    if (popup && popup->track)
        popup->track->pan.store(knob->value());
}

TrackPopup::TrackPopup(Track* owner, const ViewRect& closed) : View(closed, 1.0f), closedFrame(closed), track(owner) {}

// For example, 0.1 times 78 is 7.8, which gives frame 7; any value from about 0.32 up gives 25,
// and negatives give 0.
int TrackPopup::meterIndex(float value) { return int(std::clamp(value * 78.0f, 0.0f, 25.0f)); }

void TrackPopup::load()
{
    View::load();
    build();
}

void TrackPopup::build()
{
    // A slider already present means the content exists, so the track's load and this view's load
    // can both call build.
    if (slider)
        return;
    windowImage = new Image("graphics/UI/4Track/FloatingWindows/4TrackFloatingControlWindow.png");
    slider = new VSlider(ViewRect{110.0f, 21.0f, 50.0f, 112.0f});
    slider->setAlpha(0.0f);
    slider->_callback = onTrackVolumeSlider;
    addChild(slider);
    panKnob = new GreenBiPolarKnob(ViewRect{33.0f, 39.0f, 76.0f, 76.0f});
    panKnob->setAlpha(0.0f);
    panKnob->setValue(0.5f);
    panKnob->_callback = onTrackPanKnob;
    addChild(panKnob);
    // The track keeps the knob, so its clear can reset pan through it.
    if (track)
        track->panKnob = panKnob;
}

void TrackPopup::applyVolume()
{
    if (!slider || !track || !track->volumeSlider)
        return;
    if (auto* vs = dynamic_cast<VSlider*>(track->volumeSlider))
        showSliderValue(vs, slider->value());
    track->volumeSlider->setValue(slider->value());
}

void TrackPopup::onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount)
{
    if (isOpen)
        return;
    build();
    if (mainWindow) {
        View* other = mainWindow->_modalPopup;
        // Any other modal popup is closed first, so only one is open at a time.
        if (other && other != this)
            other->close();
        mainWindow->_modalPopup = this;
    }
    _modal = 1;
    slider->setAlpha(1.0f);
    panKnob->setAlpha(1.0f);
    const int pw = windowImage ? windowImage->width() : 0;
    const int ph = windowImage ? windowImage->height() : 0;
    // The frame grows to the picture's size: moved left by 5 plus half the width and up by half
    // the height less 32.
    _frame.x -= float(5 + pw / 2);
    _frame.y -= float(ph / 2 - 32);
    _frame.w = float(pw);
    _frame.h = float(ph);
    // The touch's offset from the new frame top is kept for onTouchEnd to measure how far the
    // finger moved.
    touchDY = local.y - _frame.y;
    const float v = track && track->volumeSlider ? track->volumeSlider->value() : 1.0f;
    showSliderValue(slider, v);
    slider->setValue(v);
    if (VSlider::Caret* caret = slider->caret())
        caret->onTouchBegin(slot, time, local, info, tapCount);
    isOpen = true;
}

void TrackPopup::onTouchMove(int slot, double time, Point local, const TouchInfo& info)
{
    VSlider::Caret* caret = slider ? slider->caret() : nullptr;
    if (!caret)
        return;
    const Point p{local.x, local.y + _frame.y};
    caret->onTouchMove(slot, time, p, info);
    caret->_touchStart = p;
}

void TrackPopup::onTouchEnd(int slot, double time, Point local, const TouchInfo& info)
{
    // A move beyond the threshold closes the window; a tap leaves it open.
    if (std::fabs(touchDY - local.y) > kMoveThreshold) {
        isOpen = false;
        _frame = closedFrame;
        _modal = 0;
        if (slider)
            slider->setAlpha(0.0f);
        if (panKnob)
            panKnob->setAlpha(0.0f);
        applyVolume();
    }
    if (VSlider::Caret* caret = slider ? slider->caret() : nullptr)
        caret->onTouchEnd(slot, time, local, info);
}

void TrackPopup::close()
{
    isOpen = false;
    _frame = closedFrame;
    _modal = 0;
    // Unlike the close after a drag, this also clears the window's modal pointer when it points
    // here.
    if (mainWindow && mainWindow->_modalPopup == this)
        mainWindow->_modalPopup = nullptr;
    if (slider)
        slider->setAlpha(0.0f);
    if (panKnob)
        panKnob->setAlpha(0.0f);
    touchDY = 0.0f;
    applyVolume();
}

void TrackPopup::draw(double)
{
    Graphics* g = mainGraphics;
    if (!g)
        return;
    DrawState& state = g->state();
    state.r = state.g = state.b = state.a = 1.0f;
    // The draw colour is reset to white even when the window is closed.
    if (!_modal)
        return;
    if (windowImage)
        windowImage->draw(Point{0.0f, 0.0f});
    const std::vector<Image*>& meters = fourTrackPictures.windowMeters;
    // meterIndex yields 0 to 25, so fewer than 26 frames draws no meters.
    if (meters.size() < 26)
        return;
    if (Image* left = meters[std::size_t(meterIndex(leftMeter))])
        left->drawScaled(Point{175.0f, 19.0f}, 1.0f, 1.0f);
    if (Image* right = meters[std::size_t(meterIndex(rightMeter))])
        right->drawScaled(Point{183.0f, 19.0f}, 1.0f, 1.0f);
}
