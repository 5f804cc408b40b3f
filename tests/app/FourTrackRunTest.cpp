// The four-track page in the running app, driven by a headless script only: on the fifth tab a
// track is armed, Record counts in, MIDI notes play, Stop ends the take, and the screenshot
// shows the clip on its lane; Split and Cut from the clip menu change the clips on screen and
// Undo from the options menu brings them back.
#include "HeadlessRig.h"

#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "gfx/PngDecode.h"
#include "shell/HeadlessScript.h"
#include "ui/HTabGroup.h"
#include "ui/Popup.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string point(Point p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); }

Point centreOf(const View* v, float dx = 0.0f)
{
    const Point o = v->absoluteOrigin();
    return {o.x + v->_frame.w / 2.0f + dx, o.y + v->_frame.h / 2.0f};
}

std::string tap(Point p) { return "touch begin 0 " + point(p) + "\nframes 1\ntouch end 0 " + point(p) + "\nframes 1\n"; }
// A pause first (undrawn), so that an earlier tap nearby does not count into this one.
void doubleTap(HeadlessRig& rig, Point p)
{
    rig.pause(30);
    rig.runScript(tap(p) + tap(p));
}

struct Picture {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    // Mean of r, g and b (or of one channel 0..2) over a rectangle of points (scale 1).
    double mean(float x, float y, float w0, float h0, int channel = -1) const
    {
        double sum = 0;
        int n = 0;
        for (int j = int(y); j < int(y + h0) && j < h; ++j)
            for (int i = int(x); i < int(x + w0) && i < w; ++i, ++n) {
                const unsigned char* p = &rgba[size_t(j * w + i) * 4];
                sum += channel < 0 ? (p[0] + p[1] + p[2]) / 3.0 : double(p[channel]);
            }
        return n ? sum / n : -1.0;
    }
};

Picture shot(HeadlessRig& rig, const std::string& name)
{
    const std::string path = rig.dir.file(name);
    rig.runScript("screenshot " + path + "\n");
    Picture p;
    EXPECT_TRUE(loadPngRGBA(path, p.rgba, p.w, p.h)) << path;
    // TESSARO_SHOTS=folder keeps the pictures for a look.
    if (const char* keep = std::getenv("TESSARO_SHOTS"))
        std::system(("cp '" + path + "' '" + std::string(keep) + "/'").c_str());
    return p;
}

}  // namespace

TEST(FourTrackRun, ArmRecordStopSplitCutUndoFromAScript)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    SKIP_PIXELS_AFTER_AN_EARLIER_LAUNCH();
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    rig.runScript(tap(rigTabCentre(bar, 4)));
    ASSERT_EQ(bar->currentTab(), 4);
    // After start-up the page builds its pictures a few per frame.
    ASSERT_TRUE(rig.runFramesUntil([&] { return ft->pageBuilt; }, 600));
    Track* track = ft->tracks[0];
    ASSERT_NE(track, nullptr);
    const Picture before = shot(rig, "fourtrack-empty.png");

    // Arm track 1, Record (four beats of count-in), a held note for a bar, Stop.
    rig.runScript(tap(centreOf(track->armSwitch)));
    ASSERT_EQ(ft->armedTrack.load(), 0);
    rig.runScript(tap(centreOf(ft->buttons[kRecordButton])));
    // The audio thread counts the four beats in, starts the take and plays the note, the page
    // only shows them: the count-in and the note run on undrawn frames.
    rig.runSoundFrames(125);
    rig.runScript("midi 90 45 7f\n");
    rig.pause(120);
    rig.runScript("midi 80 45 00\n");
    rig.pause(5);
    EXPECT_EQ(ft->state.load(), Recording);
    // The growing take: a translucent red block from where it started. Its width follows what
    // the file writer thread has written, which can trail the song on a busy machine: more
    // frames until it shows the bar held (the take stays running, so it only grows).
    ASSERT_NE(track->recordingClip, nullptr);
    for (int more = 0; more < 600 && track->recordingClip && track->recordingClip->_frame.w <= 20.0f; ++more)
        rig.runScript("frames 1\n");
    ASSERT_NE(track->recordingClip, nullptr);
    const Picture growing = shot(rig, "fourtrack-recording.png");
    const Point g = track->recordingClip->absoluteOrigin();
    const float gw = std::min(track->recordingClip->_frame.w, 40.0f);
    EXPECT_GT(gw, 20.0f);
    EXPECT_GT(growing.mean(g.x + 2, g.y + 4, gw - 4, 20, 0), growing.mean(g.x + 2, g.y + 4, gw - 4, 20, 1) + 20.0);
    rig.runScript(tap(centreOf(ft->buttons[kStopButton])) + "frames 5\n");
    ASSERT_EQ(track->clips().size(), 1u);
    auto* take = static_cast<Clip*>(track->clips()[0]);
    ASSERT_TRUE(take->hasSound());
    EXPECT_GT(take->length(), 0.9f);
    const Picture recorded = shot(rig, "fourtrack-recorded.png");
    // The lane under the take was dark; now the clip's green block lights it.
    const Point lane = take->absoluteOrigin();
    const float w = std::min(take->_frame.w, 60.0f);
    EXPECT_GT(recorded.mean(lane.x + 4, lane.y + 4, w - 8, take->_frame.h - 8),
              before.mean(lane.x + 4, lane.y + 4, w - 8, take->_frame.h - 8) + 20.0);

    // The ruler: a double tap in the middle of the take moves the song position there.
    const float mid = take->start() + take->length() / 2.0f;
    const Point rulerAt = ft->timeline->absoluteOrigin();
    doubleTap(rig, {rulerAt.x + 2.0f + (mid - scrollOffset) * pixelsPerBar, rulerAt.y + 20.0f});
    EXPECT_NEAR(ft->timeline->time(), mid, 0.05);

    // Split from the clip menu (third row).
    Popup* menu = fourTrackMenus.clipMenu;
    doubleTap(rig, centreOf(take, -take->_frame.w / 4.0f));
    ASSERT_TRUE(menu->_open);
    const Point m = menu->absoluteOrigin();
    rig.runScript(tap({m.x + 70.0f, m.y + 2 * 30.0f + 15.0f}) + "frames 2\n");
    ASSERT_EQ(track->clips().size(), 2u);
    auto* right = static_cast<Clip*>(track->clips()[1]);
    const Picture split = shot(rig, "fourtrack-split.png");

    // Cut the right part (first row).
    doubleTap(rig, centreOf(right));
    ASSERT_TRUE(menu->_open);
    const Point m2 = menu->absoluteOrigin();
    rig.runScript(tap({m2.x + 70.0f, m2.y + 15.0f}) + "frames 2\n");
    ASSERT_EQ(track->clips().size(), 1u);
    const Picture cut = shot(rig, "fourtrack-cut.png");
    const Point rightAt = Point{lane.x + right->_frame.x, lane.y};
    // The Undo below replaces the clips with the snapshot's: the take's view goes with them.
    const float laneHeight = take->_frame.h;
    EXPECT_LT(cut.mean(rightAt.x + 4, rightAt.y + 4, 8, laneHeight - 8),
              split.mean(rightAt.x + 4, rightAt.y + 4, 8, laneHeight - 8) - 20.0);

    // Undo: the options button opens the project menu; its first row reads the snapshot back.
    View* options = mainWindow->findView("4trk:options");
    ASSERT_NE(options, nullptr);
    rig.runScript(tap(centreOf(options)));
    ASSERT_TRUE(fourTrackMenus.projectMenu->_open);
    const Point pm = fourTrackMenus.projectMenu->absoluteOrigin();
    rig.runScript(tap({pm.x + 90.0f, pm.y + 15.0f}) + "frames 2\n");
    ASSERT_EQ(track->clips().size(), 2u);
    const Picture undone = shot(rig, "fourtrack-undo.png");
    EXPECT_NEAR(undone.mean(rightAt.x + 4, rightAt.y + 4, 8, laneHeight - 8),
                split.mean(rightAt.x + 4, rightAt.y + 4, 8, laneHeight - 8), 10.0);
}
