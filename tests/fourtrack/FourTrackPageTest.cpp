// The four-track page as a musician meets it: the ruler's labels, ticks, scrolling, glide and
// zoom; dragging clips and loop handles; the clip's picture; the clip and project menus.
#include "FourTrackFixture.h"

#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/FourTrackPage.h"
#include "gfx/GlApi.h"
#include "gfx/Layout.h"
#include "gfx/VertexBuffer.h"
#include "support/WidgetHarness.h"
#include "dsp/PhraseRecorder.h"
#include "ui/MultiBox.h"
#include "ui/Popup.h"
#include "ui/VSlider.h"
#include "util/OptionalLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace {

using fourtracktest::pcm16;

// Builds one FourTrack page inside a WidgetHarness after setting the globals it reads (layout,
// pixelsPerBar, scrollOffset, trackRedrawCountdown) to known values. The destructor puts the
// layout, zoom, scroll and audio rates back, so the next test starts from the same state. All
// members are constructed before the constructor body runs, so the directory, lock and count-in
// whose addresses the page keeps already exist when it is added.
struct PageRig {
    // deviceClass 1: the 1024 x 768 screen's geometry; 0: the 1366 x 1024 screen's.
    explicit PageRig(int deviceClass = 1)
    {
        // Set before the page is added because the rows take their geometry from the device class;
        // the first test compares them with trackRowGeometry of that class.
        Layout::init(deviceClass);
        resetAudioRatesToDefaults();
        pixelsPerBar = 32.0f;
        scrollOffset = 0.0f;
        // -1 means no delayed repaint of the clips is pending. A finished zoom sets it to 60, and
        // it returns to -1 once the rows are marked (see the zoom test).
        trackRedrawCountdown = -1;
        // The page is given the project folder with a trailing slash, plus the addresses of the
        // rig's lock and count-in, which must outlive it.
        page = h.add<FourTrack>(ViewRect{38.0f, 40.0f, 628.0f, 361.0f}, "", nullptr, dir.path() + "/", &lock,
                                &countIn);
        page->setTempo(120.0f);
        page->showAlert = nullptr;
        h.frame();  // the page builds itself
    }
    ~PageRig()
    {
        // Device class 1 is the constructor's default, so the next rig built without an argument
        // sees the same layout.
        Layout::init(1);
        pixelsPerBar = 32.0f;
        scrollOffset = 0.0f;
        resetAudioRatesToDefaults();
    }

    Track* track(int i) const { return page->tracks[i]; }
    Timeline* ruler() const { return page->timeline; }

    // A clip file of `bars` bars (120 bpm, 44.1 kHz: 88200 frames a bar) as a clip at startBars.
    Clip* clipOn(int i, const std::string& base, float startBars, float bars, int16_t level = 8000)
    {
        // int() truncates any part-frame. For example, 2 bars at 88200 frames a bar gives 176400
        // stereo frames.
        const int frames = int(bars * samplesPerBar);
        // Every sample is `level`. The file is written before addClip because addClip is given
        // only the base name to find it by.
        dir.write(page->projectDir + base + ".wav", pcm16(2, frames, [level](int) { return level; }));
        Clip* clip = track(i)->addClip(base);
        {
            // The start is changed while holding the mutex the page was given; the mix tests make
            // the same edits under their engine lock.
            OptionalLock l(&lock);
            clip->setStart(startBars);
        }
        return clip;
    }

    // Screen point `local` inside view v (the harness's points are window coordinates).
    static Point at(const View* v, Point local)
    {
        // Adds the view's window-space origin, so tests can name points in a view's own
        // coordinates.
        const Point o = v->absoluteOrigin();
        return {o.x + local.x, o.y + local.y};
    }

    WidgetHarness h;
    TempDir dir;
    Mutex lock;
    CountIn countIn;
    FourTrack* page = nullptr;
};

// Keeps the 10-point texts made only of digits, which are the ruler's bar numbers. The empty check
// matters because find_first_not_of on an empty string also returns npos.
std::vector<std::string> labels(const WidgetFrame& f)
{
    std::vector<std::string> out;
    for (const DrawnText& t : f.texts)
        if (t.fontSize == 10 && !t.text.empty() && t.text.find_first_not_of("0123456789") == std::string::npos)
            out.push_back(t.text);
    return out;
}

}  // namespace

TEST(FourTrackPage, LoadBuildsFourRowsOfTheDeviceGeometryAndTheirControls)
{
    PageRig rig;
    const TrackRowGeometry g = trackRowGeometry(Layout::instance()->deviceClass());
    for (int i = 0; i < FourTrack::kNumTracks; ++i) {
        Track* t = rig.track(i);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->index, i);
        // Rows stack up from the page's bottom edge: track 3 sits one pitch above `below`, and
        // track 0 sits four pitches above it.
        EXPECT_FLOAT_EQ(t->_frame.y, rig.page->_frame.h - g.below - float(4 - i) * g.pitch);
        EXPECT_FLOAT_EQ(t->_frame.h, g.height);
        // The loop handles and the clip container share the lane as parent, and the start handle
        // knows its end handle as partner.
        EXPECT_EQ(t->loopStart->_parent, t->lane);
        EXPECT_EQ(t->clipContainer->_parent, t->lane);
        EXPECT_EQ(t->loopStart->partner, t->loopEnd);
        EXPECT_NE(t->armSwitch, nullptr);
        EXPECT_FLOAT_EQ(t->volume.load(), 1.0f);
    }
    EXPECT_EQ(rig.page->trackCount, 4);
    EXPECT_NE(rig.ruler(), nullptr);
    // The stop button is lit right after load.
    EXPECT_EQ(rig.page->buttons[kStopButton]->value(), 1.0f);
    EXPECT_EQ(fourTrackMenus.clipMenu->_items.size(), 6u);
    EXPECT_EQ(fourTrackMenus.projectMenu->_items.back(), "Follow Song Off");
    // A second load (the page's picture rebuilt) builds nothing twice.
    const size_t children = rig.page->_children.size();
    // load() is called again on the already-built page; the child count must not change.
    rig.page->load();
    EXPECT_EQ(rig.page->_children.size(), children);
}

TEST(FourTrackPage, RulerLabelsAndTicksFollowTheZoom)
{
    PageRig rig;
    Timeline* ruler = rig.ruler();
    rig.h.nameImage(ruler->tickImage, "tick");
    const int count = Timeline::visibleBars();
    struct Case {
        float ppb;
        int labelEvery;      // bars between numbers
        int fullTickEvery;   // bars between full ticks
        bool quarterTicks;
    };
    // At 10 points a bar, numbers appear every 4 bars and full ticks every 2. At 40 points, every
    // bar is numbered and quarter ticks appear.
    for (const Case c : {Case{10.0f, 4, 2, false}, Case{20.0f, 2, 1, false}, Case{40.0f, 1, 1, true}}) {
        SCOPED_TRACE(c.ppb);
        pixelsPerBar = c.ppb;
        scrollOffset = 0.0f;
        const WidgetFrame f = rig.h.frame();
        std::vector<std::string> expected; // those that start inside the ruler (no font here: no width)
        // At scroll 0, bar index b sits at ppb·b and is labelled b + 1. At 10 points a bar this
        // expects "1", "5", "9" and so on, for as long as the start stays at or left of
        // numbersRight().
        for (int bar = 0; bar < count && c.ppb * float(bar) <= ruler->numbersRight(); bar += c.labelEvery)
            expected.push_back(std::to_string(bar + 1));
        EXPECT_EQ(labels(f), expected);

        std::vector<float> full, quarter;
        for (const DrawnPicture& p : f.picturesNamed("tick"))
            (p.h > 6.0f ? full : quarter).push_back(p.x);
        ASSERT_GE(full.size(), 3u);
        for (size_t i = 1; i < full.size(); ++i)
            EXPECT_NEAR(full[i] - full[i - 1], c.ppb * float(c.fullTickEvery), 0.01f);
        if (c.quarterTicks) {
            // Three quarter ticks between full ticks (the ruler's edge may clip the last ones).
            const auto between = std::count_if(quarter.begin(), quarter.end(), [&](float x) { return x < full.back(); });
            EXPECT_EQ(size_t(between), 3 * (full.size() - 1));
            // At 40 points a bar, the first quarter tick lies 10 points after the first full tick.
            EXPECT_NEAR(quarter[0] - full[0], c.ppb / 4.0f, 0.01f);
        } else {
            EXPECT_TRUE(quarter.empty());
        }
    }
    // The song position as bar.beat from 1.
    char text[16];
    // Bar and beat both count from 1. 1.5 bars is bar 2 and beat 0.5·4 + 1 = 3; 2.99 bars is bar 3
    // and beat int(0.99·4) + 1 = 4.
    for (auto [t, s] : {std::pair{0.0, "1.1"}, {1.5, "2.3"}, {2.99, "3.4"}}) {
        Timeline::positionText(t, text);
        EXPECT_STREQ(text, s);
    }
}

TEST(FourTrackPage, RulerNumbersAreWholeOrNotDrawnAtEveryZoomOutStep)
{
    for (int deviceClass : {1, 0}) {
        SCOPED_TRACE(deviceClass == 1 ? "1024x768" : "1366x1024");
        PageRig rig(deviceClass);
        // The checks need real text widths, so without a typeface the test is skipped rather than
        // run.
        if (!rig.h.loadFont())
            GTEST_SKIP() << "no UI typeface installed";
        Timeline* ruler = rig.ruler();
        const float right = ruler->numbersRight();
        // Clear of the song position's readout, which starts at layout point 148.
        EXPECT_LE(right, layoutPoint(148).x - Timeline::kReadoutGap);
        EXPECT_LE(right, ruler->_frame.w);
        const Point origin = ruler->absoluteOrigin();
        const auto widthOf = [](const std::string& s) {
            mainGraphics->setFontSize(int(Timeline::kRulerNumberSize));
            return mainGraphics->textWidth(s);
        };
        // Steps the zoom down from 32 by 2 points a bar until it reaches the ruler's minimum. Each
        // step is checked at several scrolls, including part bars.
        for (float ppb = 32.0f; ppb >= Timeline::kMinPixelsPerBar; ppb -= 2.0f) {
            for (float scroll : {0.0f, 0.3f, 0.5f, 2.75f, 7.1f}) {
                SCOPED_TRACE(std::to_string(ppb) + " points a bar, scrolled " + std::to_string(scroll));
                pixelsPerBar = ppb;
                scrollOffset = scroll;
                std::array<Timeline::RulerNumber, Timeline::kMaxRulerNumbers> numbers;
                // rulerNumbers fills at most kMaxRulerNumbers entries and returns how many it
                // filled.
                const int n = ruler->rulerNumbers(numbers.data());
                ASSERT_GT(n, 0);
                const int m = Timeline::labelMask(ppb);
                for (int i = 0; i < n; ++i) {
                    const Timeline::RulerNumber& r = numbers[size_t(i)];
                    EXPECT_GE(r.x, 0.0f) << r.bar;
                    EXPECT_LE(r.x + widthOf(std::to_string(r.bar)), right) << r.bar;
                    // x is ppb·(bar − 1 − scroll). At 32 points a bar and scroll 0.5, bar 2 lies
                    // at 16.
                    EXPECT_NEAR(r.x, ppb * (float(r.bar - 1) - scroll), 1e-3f);
                }
                // Nothing whole is left out: the next number after the last one shown would be cut.
                const int next = numbers[size_t(n - 1)].bar + m + 1;
                EXPECT_GT(ppb * (float(next - 1) - scroll) + widthOf(std::to_string(next)), right);

                // What the frame draws is exactly these, at these places.
                const WidgetFrame f = rig.h.frame();
                scrollOffset = scroll; // the frame's glide step ran
                std::vector<std::pair<std::string, float>> drawn, expected;
                for (const DrawnText& t : f.texts)
                    if (t.fontSize == 10 && !t.text.empty() && t.text.find_first_not_of("0123456789") == std::string::npos)
                        drawn.push_back({t.text, t.point.x - origin.x});
                for (int i = 0; i < n; ++i)
                    expected.push_back({std::to_string(numbers[size_t(i)].bar), numbers[size_t(i)].x});
                ASSERT_EQ(drawn.size(), expected.size());
                for (size_t i = 0; i < drawn.size(); ++i) {
                    EXPECT_EQ(drawn[i].first, expected[i].first);
                    EXPECT_NEAR(drawn[i].second, expected[i].second, 1e-3f);
                }
            }
        }
    }
}

TEST(FourTrackPage, RulerDragScrollsGlidesAndSpringsBack)
{
    PageRig rig;
    Timeline* ruler = rig.ruler();
    // Starts the drag inside the ruler, away from its left edge.
    const Point p = PageRig::at(ruler, {250.0f, 40.0f});
    rig.h.begin(p);
    rig.h.move({p.x - 30.0f, p.y});
    // 30 points left at 32 points a bar scrolls 30/32 = 0.9375 bars.
    EXPECT_NEAR(scrollOffset, 0.9375f, 1e-4f);
    rig.h.end({p.x - 30.0f, p.y});
    // Release keeps the last move's step, in bars, as the glide velocity.
    EXPECT_NEAR(ruler->velocity, 0.9375f, 1e-4f);
    rig.h.frame();
    // One frame adds the velocity to the scroll (0.9375 + 0.9375 = 1.875) and keeps 95% of the
    // velocity.
    EXPECT_NEAR(scrollOffset, 1.875f, 1e-3f);
    EXPECT_NEAR(ruler->velocity, 0.9375f * 0.95f, 1e-4f);

    // Left of bar 0 it springs back, by 0.91 a frame, to exactly 0.
    ruler->velocity = 0.0f;
    scrollOffset = -1.0f;
    rig.h.frame();
    // From −1, one frame leaves −0.91.
    EXPECT_FLOAT_EQ(scrollOffset, -0.91f);
    // Repeated shrinking by 0.91 would still leave about −0.003 after 61 frames, so the exact 0
    // expected here means the spring ends by landing on zero.
    for (int i = 0; i < 60; ++i)
        rig.h.frame();
    EXPECT_EQ(scrollOffset, 0.0f);
    EXPECT_EQ(ruler->velocity, 0.0f);
}

TEST(FourTrackPage, RulerZoomStaysInItsLimitsAndRepaintsTheClipsLater)
{
    PageRig rig;
    Timeline* ruler = rig.ruler();
    const Point p = PageRig::at(ruler, {250.0f, 20.0f});
    // Inside the limits the middle stays in place.
    rig.h.begin(p);
    // 16 points of downward drag raise the zoom from 32 to 36 points a bar, and the scroll shifts
    // so that the ruler's middle stays under the same bar.
    rig.h.move({p.x, p.y + 16.0f});
    EXPECT_NEAR(pixelsPerBar, 36.0f, 1e-3f);
    EXPECT_NEAR(scrollOffset, 16.0f * ruler->_frame.w / (8.0f * 32.0f * 36.0f), 1e-3f);
    // Far down: held at 256, and nothing shifts there.
    const float before = scrollOffset;
    rig.h.move({p.x, p.y + 4000.0f});
    // Zoom is held at 256 points a bar; the scroll does not move while the zoom is clamped.
    EXPECT_EQ(pixelsPerBar, 256.0f);
    EXPECT_FLOAT_EQ(scrollOffset, before);
    rig.h.move({p.x, p.y - 8000.0f});
    // The lower limit is 6 points a bar.
    EXPECT_EQ(pixelsPerBar, 6.0f);
    rig.h.end({p.x, p.y - 8000.0f});
    // Release schedules the clips' repaint 60 frames later instead of on every zoom step.
    EXPECT_EQ(trackRedrawCountdown, 60);
    for (Track* t : rig.page->tracks)
        t->needsRedraw = false;
    for (int i = 0; i < 60; ++i)
        rig.h.frame();
    EXPECT_FALSE(rig.track(0)->needsRedraw);
    rig.h.frame();  // the ruler, drawn after the rows, marks them on the 61st frame
    EXPECT_TRUE(rig.track(0)->needsRedraw);
    // The countdown is back to idle once it has fired.
    EXPECT_EQ(trackRedrawCountdown, -1);
}

TEST(FourTrackPage, DoubleTapOnTheRulerSeeksASingleTapDoesNot)
{
    PageRig rig;
    Timeline* ruler = rig.ruler();
    // A single tap leaves the song position at 0.
    rig.h.tap(PageRig::at(ruler, {66.0f, 20.0f}));
    EXPECT_EQ(ruler->time(), 0.0);
    // A double tap at the same place seeks to bar 2, and the seek reaches the tracks' playheads as
    // well.
    rig.h.tap(PageRig::at(ruler, {66.0f, 20.0f}), 2);
    EXPECT_NEAR(ruler->time(), 2.0, 1e-3);
    EXPECT_NEAR(rig.track(3)->playhead, 2.0, 1e-3);
}

TEST(FourTrackPage, LoopHandlesKeepTheirOrderAndStayRightOfBarZero)
{
    PageRig rig;
    struct Case {
        const char* what;
        float start, end;
        bool dragStart;
        float to;  // where the drag takes the handle, bars
        float wantStart, wantEnd;
    };
    // Order is enforced on release. An end dropped left of the start is brought to the start, a
    // start dropped right of the end is brought to the end, and either handle dropped left of 0
    // rests at 0, taking the end to 0 with it.
    const Case cases[] = {
        {"end left of start", 2.0f, 4.0f, false, 1.0f, 2.0f, 2.0f},
        {"start right of end", 2.0f, 4.0f, true, 5.0f, 4.0f, 4.0f},
        {"start below 0", 1.0f, 4.0f, true, -0.5f, 0.0f, 4.0f},
        {"end below 0", 0.0f, 4.0f, false, -1.0f, 0.0f, 0.0f},
        {"plain move", 0.0f, 4.0f, false, 6.0f, 0.0f, 6.0f},
    };
    Track* t = rig.track(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->loopStart->position = c.start;
        t->loopEnd->position = c.end;
        LoopMarker* m = c.dragStart ? t->loopStart : t->loopEnd;
        const float from = m->position;
        // Touch points are in the handle's own coordinates. Only the move's difference matters:
        // (to − from)·pixelsPerBar points.
        m->onTouchBegin(0, 0.0, Point{10.0f, 5.0f}, TouchInfo{}, 1);
        m->onTouchMove(0, 0.0, Point{10.0f + (c.to - from) * pixelsPerBar, 5.0f}, TouchInfo{});
        // During the drag the handle follows the finger freely, even past its partner or below 0.
        EXPECT_NEAR(m->position, c.to, 1e-4f);
        m->onTouchEnd(0, 0.0, Point{}, TouchInfo{});
        EXPECT_NEAR(t->loopStart->position, c.wantStart, 1e-4f);
        EXPECT_NEAR(t->loopEnd->position, c.wantEnd, 1e-4f);
    }
}

TEST(FourTrackPage, LoopHandlesAreShownAndTouchedOnlyOnLoopedTracks)
{
    PageRig rig;
    Track* t = rig.track(0);
    rig.h.frame();
    // Handles are invisible until the track is looped.
    EXPECT_EQ(t->loopStart->alpha(), 0.0f);
    t->looped.store(true);
    t->loopStart->position = 1.0f;
    rig.h.frame();
    EXPECT_EQ(t->loopStart->alpha(), 1.0f);
    // At 32 points a bar, the handle for bar 1 is drawn 8 points left of 32.
    EXPECT_FLOAT_EQ(t->loopStart->_frame.x, 32.0f - 8.0f);
    // The start handle answers on its upper half only.
    EXPECT_FLOAT_EQ(t->loopStart->_homeFrame.h, t->loopStart->_frame.h / 2.0f);
    // The end handle answers only on its lower half, so the two handles' touch areas do not
    // overlap.
    EXPECT_FLOAT_EQ(t->loopEnd->_homeFrame.y, t->loopEnd->_frame.y + t->loopEnd->_frame.h / 2.0f);
}

TEST(FourTrackPage, DraggedClipSnapsToAQuarterBarAndEveryMoveCounts)
{
    PageRig rig;
    Clip* clip = rig.clipOn(0, "/trk0_clip0", 2.0f, 1.0f);
    rig.h.frame();
    // Snap on: a drag of 0.6 bar lands at 2.5.
    rig.page->snapToggle->storeValue(1.0f);
    const Point p = PageRig::at(clip, {5.0f, 10.0f});
    rig.h.begin(p);
    EXPECT_EQ(rig.h.touched(), clip);
    // A dragged clip is drawn at half alpha and returns to 0.7 on release.
    EXPECT_FLOAT_EQ(clip->alpha(), 0.5f);
    // 0.6 bar is 19.2 points, taking the clip from 2 to 2.6. The nearest quarter is 2.5 (0.1
    // away), not 2.75 (0.15 away).
    rig.h.move({p.x + 0.6f * 32.0f, p.y});
    rig.h.end({p.x + 0.6f * 32.0f, p.y});
    EXPECT_FLOAT_EQ(clip->start(), 2.5f);
    EXPECT_FLOAT_EQ(clip->alpha(), 0.7f);

    // Snap off: three moves in one frame add up (each measured from where the clip is).
    rig.page->snapToggle->storeValue(0.0f);
    const Point q = PageRig::at(clip, {5.0f, 10.0f});
    rig.h.begin(q);
    for (int i = 1; i <= 3; ++i)
        rig.h.move({q.x + 8.0f * float(i), q.y});
    rig.h.end({q.x + 24.0f, q.y});
    EXPECT_NEAR(clip->start(), 2.5f + 24.0f / 32.0f, 1e-3f);

    // Dropped left of bar 0, it rests at 0.
    const Point r = PageRig::at(clip, {5.0f, 10.0f});
    rig.h.begin(r);
    // 120 points is 3.75 bars, taking 3.25 to −0.5, so the clip rests at 0.
    rig.h.move({r.x - 120.0f, r.y});
    rig.h.end({r.x - 120.0f, r.y});
    EXPECT_EQ(clip->start(), 0.0f);
}

TEST(FourTrackPage, ClipWaveformHasAColumnAPointUpTo2048AndNoneUnderTwo)
{
    PageRig rig;
    Clip* clip = rig.clipOn(2, "/trk2_clip0", 0.0f, 1.0f);
    rig.h.frame();
    // The waveform's vertices are the ones in black at half alpha; other colours belong to the
    // block behind it.
    const uint32_t wave = VertexBuffer::packColor(0.0f, 0.0f, 0.0f, 0.5f);
    // Widths of 1 give no columns, 2 and 300 give one column a point, and 3000 is capped at 2048.
    for (auto [width, columns] : {std::pair{1.0f, 0}, {2.0f, 2}, {300.0f, 300}, {3000.0f, 2048}}) {
        SCOPED_TRACE(width);
        clip->_frame.w = width;
        clip->rebuildImage();
        rig.h.gl.calls.clear();
        clip->load();
        std::set<float> xs;
        // Counts the distinct x of wave-coloured vertices in triangle-strip draws recorded by the
        // fake GL during load().
        for (const GlCall& call : rig.h.gl.callsNamed("drawArrays")) {
            if (call.args[0] != GL_TRIANGLE_STRIP)
                continue;
            for (size_t v = 0; v < call.colors.size(); ++v)
                if (call.colors[v] == wave)
                    xs.insert(call.positions[2 * v]);
        }
        EXPECT_EQ(int(xs.size()), columns);
        if (columns > 0) {
            // The last column lies at the clip's width, or at 2048 when the width is larger.
            EXPECT_NEAR(*xs.rbegin(), std::min(width, 2048.0f), 1e-2f);
        }
    }
    // The block takes the clip's colour: hue 0.3 at alpha 0.7.
    EXPECT_NEAR(clip->_color.r, 0.39915061f, 1e-5f);
    EXPECT_FLOAT_EQ(clip->_color.g, 0.9f);
    EXPECT_FLOAT_EQ(clip->_color.b, 0.27f);
    EXPECT_FLOAT_EQ(clip->alpha(), 0.7f);
}

TEST(FourTrackPage, ClipMenuSplitsCutsAndUndoRestores)
{
    PageRig rig;
    Clip* clip = rig.clipOn(1, "/trk1_clip0", 1.0f, 2.0f);
    rig.page->clipCounter = 1;
    clip->setHue(0.6f);
    rig.h.frame();

    // A double tap opens the menu 40 left of and 90 above the finger, showing the clip's hue.
    const Point p = PageRig::at(clip, {20.0f, 10.0f});
    rig.h.tap(p, 2);
    Popup* menu = fourTrackMenus.clipMenu;
    ASSERT_TRUE(menu->_open);
    const Point m = menu->absoluteOrigin();
    EXPECT_NEAR(m.x, p.x - 40.0f, 1.0f);
    EXPECT_NEAR(m.y, p.y - 90.0f, 1.0f);
    EXPECT_EQ(rig.page->selectedClip, clip);
    VSlider* hue = fourTrackMenus.clipColourSlider;
    EXPECT_FLOAT_EQ(hue->value(), 0.6f);
    const float r = hue->caret()->_cornerRadius;
    // The caret's travel is the slider height less four corner radii, and hue 0.6 puts it at 1 −
    // 0.6 = 0.4 of that travel from the top.
    EXPECT_NEAR(hue->caret()->_frame.y, r + (hue->_frame.h - 4.0f * r) * 0.4f, 1e-3f);

    // Menu rows are 30 points tall; each tap lands in the middle of its row, so row 2 is at y 75.
    auto choose = [&](int row) {
        const Point at = PageRig::at(menu, {70.0f, 30.0f * float(row) + 15.0f});
        rig.h.tap(at);
        rig.h.frame();
    };
    // Split at the song position 2.5: two clips, cut there.
    rig.ruler()->setTime(2.5);
    // Row 2 splits. The clip from bar 1, 2 bars long, becomes 1 to 2.5 and 2.5 to 3, and the right
    // part keeps hue 0.6.
    choose(2);
    ASSERT_EQ(rig.track(1)->clips().size(), 2u);
    auto* right = static_cast<Clip*>(rig.track(1)->clips()[1]);
    EXPECT_FLOAT_EQ(clip->length(), 1.5f);
    EXPECT_FLOAT_EQ(right->start(), 2.5f);
    EXPECT_FLOAT_EQ(right->hue, 0.6f);

    // Cut the right part through its own menu.
    rig.h.tap(PageRig::at(right, {10.0f, 10.0f}), 2);
    ASSERT_TRUE(menu->_open);
    // Row 0 cuts. The cut clip is kept in keptClip rather than lost, which is what undo relies on.
    choose(0);
    EXPECT_EQ(rig.track(1)->clips().size(), 1u);
    EXPECT_EQ(rig.page->keptClip, right);

    // Undo from the project menu (options button): both parts are back.
    openProjectMenu();
    ASSERT_TRUE(fourTrackMenus.projectMenu->_open);
    // The first row of the project menu is undo.
    const Point undo = PageRig::at(fourTrackMenus.projectMenu, {90.0f, 15.0f});
    rig.h.tap(undo);
    rig.h.frame();
    ASSERT_EQ(rig.track(1)->clips().size(), 2u);
    std::vector<float> starts;
    for (View* v : rig.track(1)->clips())
        starts.push_back(static_cast<Clip*>(v)->start());
    // Sorted because the test does not rely on the order clips() returns after undo.
    std::sort(starts.begin(), starts.end());
    EXPECT_FLOAT_EQ(starts[0], 1.0f);
    EXPECT_FLOAT_EQ(starts[1], 2.5f);
}

TEST(FourTrackPage, StatusLineShowsTheMessageThenTheRecordingTime)
{
    char text[48];
    for (auto [seconds, want] : {std::pair{0.5, "recording: 0.50 sec"}, {59.994, "recording: 59.99 sec"},
                                 {90.0, "recording: 1.50 min"}}) {
        // Under a minute the time is shown in seconds with two decimals (59.994 shows 59.99); 90
        // seconds shows 1.50 min.
        formatRecordingTime(seconds, text);
        EXPECT_STREQ(text, want);
    }
    PageRig rig;
    rig.page->setStatus("project successfully saved!");
    const Point line = Layout::instance()->point(158);
    // The message stays 120 frames and is gone on the 121st, at the status line's layout point
    // 158.
    for (int frame = 0; frame < 121; ++frame) {
        const WidgetFrame f = rig.h.frame();
        const DrawnText* shown = f.text("project successfully saved!");
        if (frame < 120) {
            ASSERT_NE(shown, nullptr) << frame;
            EXPECT_FLOAT_EQ(shown->point.x, rig.page->absoluteOrigin().x + line.x);
        } else {
            EXPECT_EQ(shown, nullptr);
        }
    }
}

TEST(FourTrackPage, TheCountInSelectorSetsTheLooperToStartOnTheSameClick)
{
    // The RECORD looper starts recording on the frame the count-in's start click sounds.
    PhraseRecorder phrase;
    // The page and count-in work with the global phrase recorder; it is swapped for a local one
    // and put back after the rig is gone.
    PhraseRecorder* previous = mainPhraseRecorder;
    mainPhraseRecorder = &phrase;
    {
        PageRig rig;
        MultiBox* selector = nullptr;
        // Walks the page's view tree for the MultiBox whose first item is "Off", which is the
        // count-in selector.
        std::function<void(View*)> find = [&](View* v) {
            if (auto* box = dynamic_cast<MultiBox*>(v); box && !box->_items.empty() && box->_items[0] == "Off")
                selector = box;
            for (View* c : v->_children)
                find(c);
        };
        find(rig.page);
        ASSERT_NE(selector, nullptr);
        // Frames from arming to the start click, and to the looper's recording.
        auto startFrames = [&](int& click, int& loop) {
            // Both count-in and looper are set to 480 bpm, so beats are short and the loop ends
            // quickly.
            rig.countIn.applyTempo(480.0f);
            phrase.applyTempo(480.0f);
            phrase.stop();
            rig.countIn.start(CountIn::kRecorder);
            phrase.toggleRecord();
            click = loop = -1;
            // Each audio frame goes through the phrase recorder and then the count-in. The click
            // is noted when the count-in's beat reaches beatsBeforeStart; the cap of 200000 frames
            // stops a run that never starts.
            for (int f = 0; f < 200000 && (click < 0 || loop < 0); ++f) {
                if (click < 0 && rig.countIn.beat == rig.countIn.beatsBeforeStart)
                    click = f;
                float frame[2] = {0.0f, 0.0f};
                phrase.process(frame);
                rig.countIn.process(frame);
                if (loop < 0 && phrase.state() == PhraseRecorder::kRecording)
                    loop = f;
            }
            rig.countIn.stop();
        };
        // Selector items 0 to 3 give 0, 4, 8 and 16 count-in beats. Item 2 is visited again after
        // 3 to check that a change back also takes effect.
        const int beats[] = {0, 4, 8, 16};
        for (int item : {0, 1, 2, 3, 2}) {
            selector->setValue(float(item));
            for (bool reset : {false, true}) {
                if (reset)
                    rig.page->resetProject(false);  // as a project load does
                int click = 0, loop = 0;
                startFrames(click, loop);
                EXPECT_EQ(rig.countIn.beatsBeforeStart, beats[item]);
                EXPECT_EQ(click, loop) << beats[item] << " beats, reset " << reset;
                // Each beat takes 2·halfBeat + 1 frames, so with 4 beats recording starts
                // 4·(2·halfBeat + 1) frames in, and with 0 beats on frame 0.
                EXPECT_EQ(loop, beats[item] * (2 * rig.countIn.halfBeat + 1)) << beats[item] << " beats";
            }
        }
    }
    mainPhraseRecorder = previous;
}
