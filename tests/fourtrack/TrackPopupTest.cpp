// The track window and the page's per-frame work: opening by a touch on the volume display,
// the drag that closes on release, the tap that leaves it open for the pan knob, the meters;
// follow song and the blinking pause button.
#include "FourTrackFixture.h"

#include "fourtrack/TrackPopup.h"
#include "gfx/Layout.h"
#include "support/WidgetHarness.h"
#include "ui/Knob.h"
#include "ui/VSlider.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

struct PopupRig {
    PopupRig()
    {
        Layout::init(1);
        resetAudioRatesToDefaults();
        pixelsPerBar = 32.0f;
        scrollOffset = 0.0f;
        page = h.add<FourTrack>(ViewRect{38.0f, 40.0f, 628.0f, 361.0f}, "", nullptr, dir.path() + "/", &lock,
                                &countIn);
        page->setTempo(120.0f);
        page->showAlert = nullptr;
        h.frame();
    }
    ~PopupRig()
    {
        pixelsPerBar = 32.0f;
        scrollOffset = 0.0f;
        resetAudioRatesToDefaults();
    }
    // The middle of track i's closed window, in window coordinates.
    Point volumeDisplay(int i) const
    {
        TrackPopup* p = page->tracks[i]->popup;
        const Point o = p->absoluteOrigin();
        return {o.x + p->_frame.w / 2.0f, o.y + p->_frame.h / 2.0f};
    }

    WidgetHarness h;
    TempDir dir;
    Mutex lock;
    CountIn countIn;
    FourTrack* page = nullptr;
};

}  // namespace

TEST(TrackPopup, ADragSetsTheVolumeAndClosesOnRelease)
{
    PopupRig rig;
    Track* track = rig.page->tracks[1];
    TrackPopup* popup = track->popup;
    ASSERT_NE(popup, nullptr);
    const ViewRect closed = popup->_frame;
    const Point at = rig.volumeDisplay(1);
    rig.h.begin(at);
    EXPECT_TRUE(popup->isOpen);
    EXPECT_EQ(mainWindow->modalPopup(), popup);
    EXPECT_EQ(popup->_frame.w, float(popup->windowImage->width()));
    EXPECT_EQ(popup->_frame.x, closed.x - float(5 + popup->windowImage->width() / 2));
    EXPECT_EQ(popup->slider->alpha(), 1.0f);
    for (int k = 1; k <= 5; ++k)
        rig.h.move({at.x, at.y + 8.0f * float(k)});
    const float v = popup->slider->value();
    EXPECT_LT(v, 0.9f);
    EXPECT_GT(v, 0.3f);
    rig.h.end({at.x, at.y + 40.0f});
    EXPECT_FALSE(popup->isOpen);
    EXPECT_EQ(popup->_frame.x, closed.x);
    EXPECT_EQ(popup->_frame.h, closed.h);
    EXPECT_EQ(popup->slider->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(track->volumeSlider->value(), v);
    EXPECT_FLOAT_EQ(track->volume.load(), v * v * v);
    rig.h.frame();  // drawn closed: nothing of the window shows
}

TEST(TrackPopup, ATapLeavesItOpenForThePanKnobAndATouchElsewhereClosesIt)
{
    PopupRig rig;
    Track* track = rig.page->tracks[0];
    TrackPopup* popup = track->popup;
    rig.h.tap(rig.volumeDisplay(0));
    ASSERT_TRUE(popup->isOpen);
    EXPECT_EQ(mainWindow->modalPopup(), popup);
    EXPECT_EQ(track->volume.load(), 1.0f);  // set again to what it was
    // Opening another track's window closes this one.
    TrackPopup* other = rig.page->tracks[2]->popup;
    rig.h.tap(rig.volumeDisplay(2));
    EXPECT_FALSE(popup->isOpen);
    EXPECT_TRUE(other->isOpen);
    // Its pan knob turns: the track's pan follows.
    const Point knob = other->panKnob->absoluteOrigin();
    rig.h.drag({knob.x + 38.0f, knob.y + 38.0f}, {knob.x + 38.0f, knob.y - 10.0f});
    EXPECT_TRUE(other->isOpen);
    EXPECT_NE(rig.page->tracks[2]->pan.load(), 0.5f);
    EXPECT_EQ(rig.page->tracks[2]->pan.load(), other->panKnob->value());
    // A touch far away closes it.
    rig.h.tap({2.0f, 2.0f});
    EXPECT_FALSE(other->isOpen);
    EXPECT_EQ(mainWindow->modalPopup(), nullptr);
    EXPECT_EQ(other->slider->alpha(), 0.0f);
    // Clearing the track resets the pan through the knob.
    rig.page->tracks[2]->clear(false);
    EXPECT_EQ(other->panKnob->value(), 0.5f);
    EXPECT_EQ(rig.page->tracks[2]->pan.load(), 0.5f);
}

TEST(TrackPopup, MeterPictureIndex)
{
    struct Case {
        float value;
        int index;
    };
    for (Case c : {Case{0.0f, 0}, Case{-1.0f, 0}, Case{0.2f, 15}, Case{25.0f / 78.0f, 25}, Case{1.0f, 25}})
        EXPECT_EQ(TrackPopup::meterIndex(c.value), c.index) << c.value;
}

TEST(FourTrackFrame, FollowSongScrollsAndThePauseButtonBlinks)
{
    PopupRig rig;
    FourTrack* page = rig.page;
    const float limit = Layout::instance()->rect(145).width - 9.0f;
    page->followSong = true;
    page->state.store(Playing);
    page->timeline->setTime((limit + 109.0f) / pixelsPerBar);
    page->followSongStep();
    EXPECT_NEAR(scrollOffset, 0.109f, 1e-4f);
    page->followSong = false;
    page->followSongStep();
    EXPECT_NEAR(scrollOffset, 0.109f, 1e-4f);

    page->onPause();
    ASSERT_EQ(page->state.load(), Paused);
    int changes = 0;
    bool lit = page->isLit(kPauseButton);
    for (int frame = 1; frame <= 40; ++frame) {
        page->blinkTransport();
        if (page->isLit(kPauseButton) != lit) {
            lit = !lit;
            ++changes;
            EXPECT_EQ(frame % 10, 0) << frame;
            EXPECT_EQ(page->buttons[kPauseButton]->value(), lit ? 1.0f : 0.0f);
        }
    }
    EXPECT_EQ(changes, 4);
}
