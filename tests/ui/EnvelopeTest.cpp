// The envelope editor: the engine values it writes, handle drags, the zoom panel, and
// setValue from a second thread while the main thread draws.
#include "support/WidgetHarness.h"

#include "dsp/Synth.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/Envelope.h"
#include "ui/WidgetImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Three envelopes sit at rectangles 97 to 99 of the large layout, one per engine group, bound to
// the harness synth. lfoGroup and matrix exist so the zoom test can check that other views are
// hidden. The closing frame lays everything out before each test.
class EnvelopeTest : public ::testing::Test {
protected:
    EnvelopeTest() : h(1366, 1024)
    {
        const char* names[3] = {"amp:adsr", "fil:adsr", "env:adsr"};
        for (int i = 0; i < 3; ++i) {
            const LayoutRect r = large.rect(97 + i);
            env[i] = h.add<Envelope>(ViewRect{r.x, r.y, r.width, r.height}, names[i]);
            env[i]->setLayout(&large);
            env[i]->bindEngine(&h.synth());
        }
        lfoGroup = h.add<View>(ViewRect{300, 40, 100, 100}, "lfo:group");
        matrix = h.add<View>(ViewRect{300, 200, 100, 100}, "matrix");
        h.frame();
    }

    // Window point of an envelope's local point.
    Point at(const Envelope* e, Point local) const { return Point{e->_frame.x + local.x, e->_frame.y + local.y}; }

    // large and small are declared before h, so they are built before the constructor body reads
    // them and destroyed after the harness that holds the envelopes pointing at them.
    Layout large{0};
    Layout small{1};
    WidgetHarness h;
    Envelope* env[3] = {};
    View* lfoGroup = nullptr;
    View* matrix = nullptr;
};

TEST_F(EnvelopeTest, StagesBecomeTheEngineValuesOfTheirGroup)
{
    struct Case {
        int envelope;
        float a, d, s, r;
        EnvelopeSettings engine;
    };
    // Each row is the envelope index, the four stage values and the expected engine settings.
    // Attack gains 0.01 and release 0.07 over the stage value, sustain passes through, and inputs
    // past 1 or below 0 give 1 and 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, {0.01f, 0.15f, 0.0f, 0.07f}},
        {1, 0, 0, 0, 0, {0.01f, 0.15f, 0.0f, 0.07f}},
        {2, 0, 0, 0, 0, {0.01f, 0.19f, 0.0f, 0.07f}},  // the modulation envelope's shortest decay
        {2, 0.5f, 0.1f, 0.5f, 0.5f, {0.51f, 0.25f, 0.5f, 0.57f}},
        {0, 2, 2, 2, 2, {1, 1, 1, 1}},                    // large values clamp
        {1, -1, -1, -1, -1, {0, 0, 0, 0}},
    };
    Synth::AtomicEnvelope* groups[3] = {&h.synth().ampAdsr, &h.synth().filAdsr, &h.synth().envAdsr};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.envelope << " " << c.a << " " << c.d);
        env[c.envelope]->setValue(c.a, c.d, c.s, c.r);
        const EnvelopeSettings got = groups[c.envelope]->load();
        EXPECT_NEAR(got.attack, c.engine.attack, 1e-6f);
        EXPECT_NEAR(got.decay, c.engine.decay, 1e-6f);
        EXPECT_NEAR(got.sustain, c.engine.sustain, 1e-6f);
        EXPECT_NEAR(got.release, c.engine.release, 1e-6f);
    }

    // Another name writes nothing, but still repaints.
    static int callbacks = 0;
    Envelope* other = h.add<Envelope>(ViewRect{0, 600, 229, 109}, "xyz:adsr");
    other->bindEngine(&h.synth());
    other->_callback = [](View*, const std::string&) { ++callbacks; };
    const EnvelopeSettings before = h.synth().ampAdsr.load();
    other->setValue(0.3f, 0.3f, 0.3f, 0.3f);
    EXPECT_EQ(h.synth().ampAdsr.load(), before);
    EXPECT_TRUE(other->redrawRequested());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(EnvelopeTest, HandlesFollowTheirFormulas)
{
    Envelope* e = env[0];
    // t is a third of the width. Release is read from x past 2t, and attack and decay from x past
    // a 4-point offset, each as a fraction of t.
    const float w = e->_frame.w, hgt = e->_frame.h, t = w / 3;
    e->setValue(0.2f, 0.3f, 0.5f, 0.4f);
    h.frame();  // the draw repaints and places the handles

    // handle(i) takes a point index where 0 is the start, so handle(3) is grabbed as handle 2,
    // release. An x of 2.25 t gives release 0.25, and dragging past the width clamps it to 1.
    h.begin(at(e, e->handle(3)));
    ASSERT_EQ(e->selectedHandle(), 2);
    h.move(at(e, Point{2 * t + 0.25f * t, 10}));
    EXPECT_NEAR(e->release(), 0.25f, 1e-5f);
    h.move(at(e, Point{w + 50, 10}));
    EXPECT_FLOAT_EQ(e->release(), 1.0f);
    h.end(at(e, Point{w, 10}));
    // A frame after each end re-places the handles, since the next begin aims at handle()
    // positions.
    h.frame();

    const Point p1 = e->handle(1);
    h.begin(at(e, e->handle(2)));
    ASSERT_EQ(e->selectedHandle(), 1);
    // The decay corner moves both ways: 0.6 t past p1 plus 4 gives decay 0.6, and a y of a quarter
    // of the height gives sustain 0.25.
    h.move(at(e, Point{p1.x + 4 + 0.6f * t, 0.25f * hgt}));
    EXPECT_NEAR(e->decay(), 0.6f, 1e-5f);
    EXPECT_NEAR(e->sustain(), 0.25f, 1e-5f);
    h.move(at(e, Point{p1.x + 4 + 0.6f * t, -30}));  // dragged to the top edge: S = 0, shown as 127
    EXPECT_EQ(e->sustain(), 0.0f);
    int shown[4];
    e->shownValues(shown);
    EXPECT_EQ(shown[2], 127);
    h.end(at(e, Point{p1.x, 0}));
    h.frame();

    h.begin(at(e, e->handle(1)));
    ASSERT_EQ(e->selectedHandle(), 0);
    h.move(at(e, Point{4 + 0.7f * t, 40}));
    EXPECT_NEAR(e->attack(), 0.7f, 1e-5f);
    h.end(at(e, Point{4, 40}));
}

TEST_F(EnvelopeTest, OverlappingHandlesPreferTheLaterStageAndAMissChangesNothing)
{
    Envelope* e = env[1];
    e->setValue(0, 0, 0, 0);  // attack peak and decay corner both at (0, 0)
    h.frame();
    // (3, 3) is within reach of both handles at (0, 0) and picks index 1, decay.
    h.begin(at(e, Point{3, 3}));
    EXPECT_EQ(e->selectedHandle(), 1);
    h.end(at(e, Point{3, 3}));

    e->setValue(0.9f, 0.05f, 0.1f, 0.0f);
    h.frame();
    h.begin(at(e, e->handle(0)));  // the start point is never a handle
    EXPECT_EQ(e->selectedHandle(), -1);
    h.move(at(e, Point{150, 50}));
    h.move(at(e, Point{20, 80}));
    EXPECT_FLOAT_EQ(e->attack(), 0.9f);
    EXPECT_FLOAT_EQ(e->decay(), 0.05f);
    EXPECT_FLOAT_EQ(e->sustain(), 0.1f);
    EXPECT_FLOAT_EQ(e->release(), 0.0f);
}

TEST_F(EnvelopeTest, DoubleTapZoomsAndUnzooms)
{
    Envelope* e = env[1];
    const LayoutRect zoomed = large.rect(101);
    // The second argument 2 makes a double tap. Zooming gives the frame rectangle 101 and a new
    // image of that width, and hides the other envelopes, lfoGroup and matrix.
    h.tap(at(e, Point{100, 50}), 2);
    ASSERT_TRUE(e->zoomed());
    EXPECT_EQ(e->_frame.x, zoomed.x);
    EXPECT_EQ(e->_frame.w, zoomed.width);
    EXPECT_EQ(e->_frame.h, zoomed.height);
    ASSERT_NE(e->_image, nullptr);
    EXPECT_EQ(e->_image->width(), int(zoomed.width));
    for (View* v : {static_cast<View*>(env[0]), static_cast<View*>(env[2]), lfoGroup, matrix})
        EXPECT_EQ(v->alpha(), 0.0f) << v->_name;

    // The zoomed panel shows the four numbers.
    e->setValue(0.5f, 0.25f, 0.0f, 1.0f);
    const WidgetFrame f = h.frame();
    // 63 and 31 match 0.5 and 0.25 times 127 with the fraction dropped. Each number is drawn 747
    // points past the frame's left edge.
    for (const char* number : {"63", "31", "127"}) {
        const DrawnText* t = f.text(number);
        ASSERT_NE(t, nullptr) << number;
        EXPECT_EQ(t->point.x, e->_frame.x + 747.0f);
    }

    h.tap(at(e, Point{100, 50}), 2);
    EXPECT_FALSE(e->zoomed());
    // Unzoomed, the envelope returns to rectangle 98's position, but its size comes from rectangle
    // 100.
    const LayoutRect home = large.rect(98);
    EXPECT_EQ(e->_frame.x, home.x);
    EXPECT_EQ(e->_frame.y, home.y);
    EXPECT_EQ(e->_frame.w, large.rectWidth(100));
    EXPECT_EQ(e->_frame.h, large.rectHeight(100));
    for (View* v : {static_cast<View*>(env[0]), static_cast<View*>(env[1]), static_cast<View*>(env[2]), lfoGroup,
                    matrix})
        EXPECT_EQ(v->alpha(), 1.0f) << v->_name;
}

TEST_F(EnvelopeTest, TheZoomShowsTheSharedPicturesThatTheScreenHas)
{
    const WidgetImages saved = widgetImages;
    struct Case {
        const Layout* layout;
        bool zoomPictures;  // the small screen has none
        float numbersX;
    };
    // Each case builds its own harness and empties widgetImages, so only the pictures set here can
    // be drawn. The saved set is restored after the loop.
    for (const Case& c : {Case{&large, true, 747}, Case{&small, false, 536}}) {
        WidgetHarness own(1366, 1024);
        widgetImages = WidgetImages();
        const char* titles[3] = {"title-amp", "title-fil", "title-env"};
        for (int i = 0; i < 3; ++i)
            widgetImages.envelopeTitles[i] = own.picture(titles[i], 100, 20);
        if (c.zoomPictures) {
            widgetImages.envelopeZoom[0] = own.picture("zoom-params", 50, 200);
            for (int i = 0; i < 3; ++i)
                widgetImages.envelopeZoom[1 + i] = own.picture(std::string("zoom-") + titles[i], 100, 20);
        }
        Envelope* e = own.add<Envelope>(ViewRect{48, 45, 229, 109}, "env:adsr");
        e->setLayout(c.layout);
        own.frame();
        own.tap(Point{100, 60}, 2);
        ASSERT_TRUE(e->zoomed());
        const WidgetFrame f = own.frame();
        EXPECT_EQ(f.picturesNamed("title-env").size(), 1u);
        EXPECT_TRUE(f.picturesNamed("title-amp").empty());
        EXPECT_EQ(f.picturesNamed("zoom-params").size(), c.zoomPictures ? 1u : 0u);
        EXPECT_EQ(f.picturesNamed("zoom-title-env").size(), c.zoomPictures ? 1u : 0u);
        // With untouched stages a 0 is drawn in the numbers column, 747 points in on the large
        // layout and 536 on the small.
        const DrawnText* a = f.text("0");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->point.x, e->_frame.x + c.numbersX);
    }
    widgetImages = saved;
}

TEST_F(EnvelopeTest, LoadMakesTheStageLabelsOnce)
{
    // A second load must not add labels again: the envelope still has four, the last named
    // env:adsr:r with text R.
    env[2]->load();
    env[2]->load();
    ASSERT_EQ(env[2]->_children.size(), 4u);
    EXPECT_EQ(env[2]->_children[3]->_name, "env:adsr:r");
    EXPECT_EQ(env[2]->_children[3]->_text, "R");
    EXPECT_EQ(h.window()._midiLearnViews.size(), 12u);
}

TEST_F(EnvelopeTest, SetValueFromAnotherThreadWhileTheMainThreadDraws)
{
    Envelope* e = env[0];
    std::atomic<bool> done{false};
    std::thread incoming([&] {
        // The last write, i = 100000, has i % 100 and i % 50 both 0, giving attack 0, decay 0.5,
        // sustain 1 and release 0.25. Decay 0.5 reaches the engine as 0.65.
        for (int i = 0; i <= 100000; ++i)
            e->setValue(float(i % 100) / 100.0f, 0.5f, 1.0f - float(i % 50) / 50.0f, 0.25f);
        done = true;
    });
    int frames = 0;
    // Draws while the writer runs, and at least three frames in all even if the thread finishes
    // first.
    while (!done || frames < 3) {
        h.frame();
        ++frames;
    }
    incoming.join();
    h.frame();
    // The last values reached the engine and the picture.
    EXPECT_FLOAT_EQ(e->attack(), 0.0f);
    EXPECT_NEAR(h.synth().ampAdsr.load().decay, 0.65f, 1e-6f);
    EXPECT_FALSE(e->redrawRequested());
    // With attack 0 the decay corner sits at half of a segment, where a segment is a third of the
    // width less 4.
    const float seg = e->_frame.w / 3 - 4;
    EXPECT_FLOAT_EQ(e->handle(2).x, 0.5f * seg);
    EXPECT_FALSE(e->_needsLayout);
}

} // namespace
