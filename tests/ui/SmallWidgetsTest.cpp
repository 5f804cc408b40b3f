// The vertical slider's caret, the recorder's progress arc, the audio format text and
// intToText.
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/EngineRates.h"
#include "gfx/Layout.h"
#include "ui/AudioInfo.h"
#include "ui/BusyIndicator.h"
#include "ui/IntToText.h"
#include "ui/VSlider.h"

namespace {

// Each VSlider callback bumps this count; every case resets it to 0 before building its slider.
int g_sliderCallbacks = 0;
void countSlider(View*, const std::string&)
{
    ++g_sliderCallbacks;
}

// The value is (76 - y) / 68 over the caret's 8 .. 76 range, so dy -17 takes y from 42 to 25 and
// gives 51 / 68 = 0.75.
TEST(VSlider, CaretTravelsBetweenItsLimitsAndSetsTheValue)
{
    // Height 100, caret radius 8: the caret's y runs 8 .. 76 (value 1 .. 0).
    struct Case {
        float dy;     // finger movement from the grab point
        float caretY; // caret's y after it
        float value;
    };
    const Case cases[] = {
        {-100.0f, 8.0f, 1.0f}, {100.0f, 76.0f, 0.0f}, {0.0f, 42.0f, 0.5f}, {-17.0f, 25.0f, 0.75f},
    };
    for (const Case& c : cases) {
        WidgetHarness h;
        g_sliderCallbacks = 0;
        auto* slider = h.add<VSlider>(ViewRect{200.0f, 100.0f, 30.0f, 100.0f}, "trk:vol");
        slider->_callback = &countSlider;
        VSlider::Caret* caret = slider->caret();
        // The caret's frame is local to the slider: (30 - 16) / 2 = 7 across, 42 down.
        ASSERT_EQ(caret->_frame.y, 42.0f); // centred: (100 - 16) / 2
        EXPECT_EQ(caret->_frame.x, 7.0f);
        // Grab the caret at its centre and move in small steps: each move arrives local to the
        // caret's moved frame.
        const Point grab{215.0f, 100.0f + 42.0f + 8.0f};
        h.begin(grab);
        ASSERT_EQ(h.touched(), caret);
        for (int i = 1; i <= 10; ++i)
            h.move(Point{grab.x, grab.y + c.dy * float(i) / 10.0f});
        h.end(Point{grab.x, grab.y + c.dy});
        EXPECT_NEAR(caret->_frame.y, c.caretY, 1e-4f) << c.dy;
        EXPECT_NEAR(slider->value(), c.value, 1e-5f) << c.dy;
        // Each of the ten moves fires the callback once, even after the caret has stopped at a
        // limit, as with dy -100 or 100.
        EXPECT_EQ(g_sliderCallbacks, 10) << c.dy;
    }
}

TEST(VSlider, ValueFromOutsideDoesNotMoveTheCaret)
{
    WidgetHarness h;
    auto* slider = h.add<VSlider>(ViewRect{200.0f, 100.0f, 30.0f, 100.0f}, "trk:vol");
    slider->setValue(1.0f);
    EXPECT_EQ(slider->caret()->_frame.y, 42.0f);
}

TEST(BusyIndicator, ArcGrowsWithTheValue)
{
    // Scale 1, so the layout centres read below use the same units as the harness.
    Layout::init(1);
    struct Case {
        const char* name;
        float value;
        std::size_t points; // 0: no path at all
        LayoutId centre;
    };
    // A full turn is 64 points: value 0.5 gives half of them, values above 1 stay at 64, and value
    // 0 or a name the indicator doesn't know draws no path.
    const Case cases[] = {
        {"rec:busy", 0.5f, 32, 47}, {"rec:busy", 0.0f, 0, 47}, {"rec:play", 1.0f, 64, 46},
        {"rec:play", 3.0f, 64, 46}, {"other", 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        WidgetHarness h;
        View* panel = h.add<View>(ViewRect{0.0f, 0.0f, 1024.0f, 768.0f}, "panel");
        panel->_drawSelf = false;
        // The panel's content offset moves the arc 10 down, which is why the y checks add 10.
        panel->_contentOffsetY = 10.0f;
        auto* busy = h.add<BusyIndicator>(ViewRect{10.0f, 10.0f, 50.0f, 50.0f}, c.name, panel);
        busy->storeValue(c.value);
        const WidgetFrame f = h.frame();
        if (c.points == 0) {
            EXPECT_TRUE(f.paths.empty()) << c.name << " " << c.value;
            continue;
        }
        ASSERT_EQ(f.paths.size(), 1u) << c.name;
        const auto& points = f.paths[0].points;
        ASSERT_EQ(points.size(), c.points) << c.name << " " << c.value;
        const Point centre = Layout::instance()->point(c.centre);
        // Point 0 is at angle 2 pi: right of the centre, shifted by the parent's content offset.
        EXPECT_NEAR(points[0].first, centre.x + 21.0f, 1e-3f);
        EXPECT_NEAR(points[0].second, centre.y + 10.0f, 1e-3f);
        for (const auto& p : points)
            EXPECT_NEAR(std::hypot(p.first - centre.x, p.second - centre.y - 10.0f), 21.0f, 1e-3f);
        EXPECT_EQ(f.paths[0].state.a, 1.0f);
    }
}

TEST(AudioInfo, ShowsTheEngineRateAndBufferSize)
{
    WidgetHarness h;
    // SR and N are globals: they are put back straight after the frame and before any ASSERT, so a
    // failed check can't leave other tests with 48000 and 256.
    const float savedSR = SR;
    const int savedN = N;
    SR = 48000.0f;
    N = 256;
    auto* info = h.add<AudioInfo>(ViewRect{20.0f, 30.0f, 200.0f, 40.0f}, "audio:info");
    info->_fontSize = 14.7f;
    const WidgetFrame f = h.frame();
    SR = savedSR;
    N = savedN;
    const DrawnText* rate = f.text("Sample Rate: 48000 Hz");
    const DrawnText* size = f.text("Buffer Size: 256");
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(size, nullptr);
    // A size of 14.7 is drawn as 14.
    EXPECT_EQ(rate->fontSize, 14);
    EXPECT_EQ(size->point.y - rate->point.y, 20.0f);
    EXPECT_TRUE(rate->centre && rate->middle);
}

TEST(IntToText, DecimalText)
{
    // 2147483647 is the largest int, so its case checks that all ten digits are written.
    const std::pair<int, const char*> cases[] = {{0, "0"}, {-12, "-12"}, {2147483647, "2147483647"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(intToText(n), text);
}

} // namespace
