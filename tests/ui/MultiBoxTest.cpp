// Drop-down box: a script of touches and frames through the window (open, pick by tap, pick by
// drag, close by a touch elsewhere that still reaches the view beneath), and the caption.
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include "gfx/Image.h"
#include "ui/MultiBox.h"

namespace {

int g_callbacks = 0;
void countCallback(View*, const std::string&)
{
    ++g_callbacks;
}

// Counts the touches that reach it.
struct TouchProbe : View {
    using View::View;
    void onTouchBegin(int, double, Point, const TouchInfo&, unsigned) override { ++begins; }
    int begins = 0;
};

constexpr ViewRect kBox{100.0f, 100.0f, 120.0f, 30.0f};

struct BoxRig {
    WidgetHarness h;
    TouchProbe* beneath;
    MultiBox* box;

    BoxRig()
    {
        g_callbacks = 0;
        beneath = h.add<TouchProbe>(ViewRect{400.0f, 400.0f, 100.0f, 100.0f}, "beneath");
        box = h.add<MultiBox>(kBox, "setup:box");
        box->_items = {"one", "two", "three", "four", "five"};
        box->_callback = &countCallback;
        frames(1); // layout: the list picture
    }
    // Frames as the app draws them: the tree, then the overlays.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            h.frame();
            h.window().drawOverlays(h.now());
            mainGraphics->flush();
        }
    }
    // A window point at a local y of the box.
    static Point row(float localY) { return {kBox.x + 60.0f, kBox.y + localY}; }
};

TEST(MultiBox, FirstTapOnlyOpensAndATapOnARowPicksAndCloses)
{
    BoxRig r;
    ASSERT_NE(r.box->listImage(), nullptr);
    EXPECT_EQ(r.box->listImage()->width(), int(kBox.w) + 32);
    EXPECT_EQ(r.box->listImage()->height(), 6 * 30 + 32);

    r.h.tap(BoxRig::row(15.0f));
    EXPECT_EQ(r.box->value(), 0.0f);
    EXPECT_EQ(g_callbacks, 0);
    r.frames(12);
    EXPECT_TRUE(r.box->isOpen());
    EXPECT_EQ(r.h.window().overlays().count(r.box), 1u);
    EXPECT_GT(r.box->opening(), 0.95f);

    r.h.tap(BoxRig::row(2 * 30.0f + 15.0f)); // the third row, below the box itself
    EXPECT_EQ(r.box->value(), 2.0f);
    EXPECT_EQ(g_callbacks, 1);
    r.frames(30);
    EXPECT_FALSE(r.box->isOpen());
    EXPECT_EQ(r.h.window().overlays().count(r.box), 0u);
}

TEST(MultiBox, DragHighlightsUnroundedAndPicksOnRelease)
{
    BoxRig r;
    r.h.begin(BoxRig::row(15.0f));
    r.frames(3); // opening
    ASSERT_TRUE(r.box->isOpen());
    r.h.move(BoxRig::row(50.0f));
    EXPECT_NEAR(r.box->value(), 50.0f / 30.0f, 1e-5f); // the highlight follows the finger
    r.h.move(BoxRig::row(400.0f));                     // far below the last of five rows
    EXPECT_EQ(r.box->value(), 4.0f);
    EXPECT_EQ(g_callbacks, 0);
    r.h.end(BoxRig::row(400.0f));
    EXPECT_EQ(r.box->value(), 4.0f);
    EXPECT_EQ(g_callbacks, 1);
    r.frames(30);
    EXPECT_FALSE(r.box->isOpen());
}

TEST(MultiBox, DragEndedBeforeTheListShowedLeavesTapsWorking)
{
    BoxRig r;
    r.h.drag(BoxRig::row(15.0f), BoxRig::row(80.0f)); // all before the next frame
    EXPECT_EQ(g_callbacks, 0);
    r.frames(5);
    ASSERT_TRUE(r.box->isOpen());
    r.h.tap(BoxRig::row(3 * 30.0f + 15.0f));
    EXPECT_EQ(r.box->value(), 3.0f);
    EXPECT_EQ(g_callbacks, 1);
}

TEST(MultiBox, TouchElsewhereClosesAndReachesTheViewBeneath)
{
    BoxRig r;
    r.h.tap(BoxRig::row(15.0f));
    r.frames(5);
    ASSERT_TRUE(r.box->isOpen());
    r.h.tap(Point{450.0f, 450.0f});
    EXPECT_EQ(r.beneath->begins, 1);
    EXPECT_EQ(g_callbacks, 0);
    r.frames(30);
    EXPECT_FALSE(r.box->isOpen());
    EXPECT_EQ(r.h.window().overlays().count(r.box), 0u);

    // Closed before it ever showed: it still leaves the overlays.
    r.h.begin(BoxRig::row(15.0f));
    r.h.end(BoxRig::row(15.0f));
    r.h.tap(Point{450.0f, 450.0f});
    r.frames(3);
    EXPECT_EQ(r.h.window().overlays().count(r.box), 0u);
    EXPECT_EQ(r.beneath->begins, 2);
}

TEST(MultiBox, CaptionUntilAValueIsSet)
{
    BoxRig r;
    r.box->_caption = "Pick one";
    WidgetFrame f = r.h.frame();
    EXPECT_NE(f.text("Pick one"), nullptr);
    EXPECT_EQ(f.text("one"), nullptr);
    r.box->setValue(1.0f);
    EXPECT_TRUE(r.box->_caption.empty());
    f = r.h.frame();
    ASSERT_NE(f.text("two"), nullptr);
    EXPECT_EQ(f.text("two")->state.g, 1.0f); // the box text is green
    r.box->setValue(7.0f);                    // outside the list: no item text
    f = r.h.frame();
    EXPECT_TRUE(f.texts.empty());
}

} // namespace
