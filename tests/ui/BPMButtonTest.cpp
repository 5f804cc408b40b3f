// Tempo button: drag and tap tempo through the window on the harness clock, applyTempo only at
// touch end, the setter's range, the beat blink and the knob message, and the clock path
// (through the engine's MIDI handling) allocating nothing.
#include "support/AllocationCounter.h"
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppEngineUi.h"
#include "EngineBinder.h"
#include "dsp/Synth.h"
#include "gfx/Layout.h"
#include "ui/BPMButton.h"

namespace {

constexpr ViewRect kButton{100.0f, 100.0f, 200.0f, 60.0f};

struct TempoRig {
    WidgetHarness h;
    BPMButton* button;

    TempoRig()
    {
        Layout::init(1);
        button = h.add<BPMButton>(kButton, "pad:bpm");
        button->setTempo(100.0f);
        button->applyTempo();
    }
    // Window points of the drag part and of the tap area.
    Point dragAt(float localY) const { return {kButton.x + 10.0f, kButton.y + localY}; }
    Point tapAt() const { return {kButton.x + kButton.w - 2.0f, kButton.y + 30.0f}; }
    void tapAfter(double seconds)
    {
        h.advance(seconds);
        h.tap(tapAt());
    }
};

TEST(BPMButton, TapAreaIsTheRightPartAsWideAsItsLayoutRectangle)
{
    TempoRig r;
    ASSERT_GT(BPMButton::tapAreaWidth(), 0.0f);
    ASSERT_LT(BPMButton::tapAreaWidth(), kButton.w - 10.0f);
    r.h.begin(r.tapAt());
    EXPECT_TRUE(r.button->tapMode());
    r.h.end(r.tapAt());
    EXPECT_FALSE(r.button->tapMode());
    r.h.begin(r.dragAt(30.0f));
    EXPECT_FALSE(r.button->tapMode());
    r.h.end(r.dragAt(30.0f));
}

TEST(BPMButton, TapTempo)
{
    struct Case {
        const char* what;
        double interval;
        int taps;
        float expected[6]; // tempo after each tap
    };
    const Case cases[] = {
        {"0.5 s apart: 120 from the fourth tap", 0.5, 5, {100, 100, 100, 120, 120}},
        {"0.2 s apart: 300 clamped", 0.2, 4, {100, 100, 100, 240}},
        {"1.0 s apart: 60", 1.0, 4, {100, 100, 100, 60}},
        {"1.5 s apart: every tap starts a series", 1.5, 6, {100, 100, 100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        TempoRig r;
        for (int i = 0; i < c.taps; ++i) {
            r.tapAfter(c.interval);
            EXPECT_FLOAT_EQ(r.button->tempo(), c.expected[i]) << c.what << ", tap " << i + 1;
            EXPECT_FLOAT_EQ(r.button->appliedTempo(), c.expected[i]) << c.what << ", tap " << i + 1;
        }
    }
}

TEST(BPMButton, PauseStartsANewTapSeries)
{
    TempoRig r;
    for (int i = 0; i < 4; ++i)
        r.tapAfter(0.5); // 120
    r.tapAfter(1.5);     // a new series from a count of 0
    r.tapAfter(0.75);
    r.tapAfter(0.75);
    EXPECT_FLOAT_EQ(r.button->tempo(), 120.0f);
    r.tapAfter(0.75); // the fourth tap of the series: 80
    EXPECT_FLOAT_EQ(r.button->tempo(), 80.0f);
}

TEST(BPMButton, DragIsCubicWholeNumbersAndAppliedOnlyAtTheEnd)
{
    TempoRig r;
    r.button->setTempo(100.7f);
    r.h.begin(r.dragAt(50.0f));
    EXPECT_FLOAT_EQ(r.button->tempo(), 100.0f); // whole number at the begin
    struct Step {
        float y;        // local y of the move
        float expected; // tempo after it
    };
    const Step steps[] = {
        {40.0f, 106.0f}, // 10 points up: clamped to 4, +6.4 -> 106.4 shown as 106
        {39.0f, 106.0f}, // 1 point: +0.1 -> 106.5
        {38.0f, 106.0f}, // 106.6
        {30.0f, 113.0f}, // 113.0
        {50.0f, 106.0f}, // 20 down: -6.4 -> 106.6
    };
    for (const Step& s : steps) {
        r.h.move(r.dragAt(s.y));
        EXPECT_FLOAT_EQ(r.button->tempo(), s.expected) << s.y;
        EXPECT_FLOAT_EQ(r.button->appliedTempo(), 100.0f) << "applied during the drag";
    }
    r.h.end(r.dragAt(50.0f));
    EXPECT_FLOAT_EQ(r.button->appliedTempo(), 106.0f);

    // The drag tempo stops at the range's ends.
    r.h.begin(r.dragAt(50.0f));
    for (int i = 1; i <= 40; ++i) // 40 moves of 5 points up: +6.4 each, far past 240
        r.h.move(r.dragAt(50.0f - 5.0f * float(i)));
    EXPECT_FLOAT_EQ(r.button->tempo(), 240.0f);
    r.h.move(r.dragAt(-149.0f)); // one point down from the top
    EXPECT_FLOAT_EQ(r.button->tempo(), 239.0f); // 239.9 shown whole
    r.h.end(r.dragAt(-149.0f));

    const WidgetFrame f = r.h.frame();
    EXPECT_NE(f.text("239.0"), nullptr);
}

TEST(BPMButton, SetterKeepsTheTempoInRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        float expected;
    };
    const Case cases[] = {{0.0f, 60.0f},    {-5.0f, 60.0f},  {1000.0f, 240.0f}, {std::nanf(""), 100.0f},
                          {inf, 100.0f},    {-inf, 100.0f},  {133.5f, 133.5f}};
    for (const Case& c : cases) {
        BPMButton button(kButton);
        button.setTempo(100.0f);
        button.setTempo(c.in);
        EXPECT_FLOAT_EQ(button.tempo(), c.expected) << c.in;
        EXPECT_FLOAT_EQ(button.tempoPointer()->load(), c.expected) << c.in;
    }
}

TEST(BPMButton, BlinksFourFramesPerBeatAndShowsAMessageForFiftyFrames)
{
    TempoRig r;
    r.button->setTempo(60.0f); // a beat per second: 60 frames
    std::vector<int> lit;
    for (int frame = 0; frame < 130; ++frame) {
        const WidgetFrame f = r.h.frame();
        // The tap picture is drawn at alpha 0.5; the canvas is not drawn by the button.
        bool drawn = false;
        for (const DrawnPicture& p : f.pictures)
            drawn = drawn || p.state.a == 0.5f;
        if (drawn)
            lit.push_back(frame);
    }
    // Frames 0..3 (the first draw starts a beat), then the next beat about 60 frames later.
    ASSERT_GE(lit.size(), 8u);
    EXPECT_EQ(std::vector<int>(lit.begin(), lit.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(lit[5] - lit[4], 1);
    EXPECT_GE(lit[4], 60);
    EXPECT_LE(lit[4], 62);
    EXPECT_EQ(r.button->flashCounter(), 0); // stops at 0

    r.button->showMessage("4.0 Hz");
    int shown = 0;
    for (int frame = 0; frame < 80; ++frame) {
        const WidgetFrame f = r.h.frame();
        if (f.text("4.0 Hz"))
            ++shown;
        else
            EXPECT_NE(f.text("60.0"), nullptr);
    }
    EXPECT_EQ(shown, BPMButton::kMessageFrames);
    EXPECT_EQ(r.button->messageTimer(), 0); // stops at 0
}

TEST(BPMButton, MidiClockReachesTheButtonThroughTheEngineWithoutAllocating)
{
    TempoRig r;
    AppEngineUi sink;
    sink.setViews(bindEngine(r.h.synth(), r.h.window(), &sink));
    EXPECT_EQ(r.h.synth().binding().tempo, r.button->tempoPointer());
    const std::uint8_t clock[3] = {0xF8, 0, 0};
    const std::uint8_t start[3] = {0xFA, 0, 0};
    const std::uint8_t stop[3] = {0xFC, 0, 0};
    double t = 500.0;
    const long allocations = allocationsDuring([&] {
        r.h.synth().handleMidiMessage(start, t);
        for (int i = 0; i < 600; ++i)
            r.h.synth().handleMidiMessage(clock, t += 1.0 / 48.0);
        r.h.synth().handleMidiMessage(stop, t);
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_NEAR(r.button->tempo(), 120.0f, 0.05f);
    EXPECT_FLOAT_EQ(r.button->appliedTempo(), 100.0f); // the clock applies nothing
}

TEST(BPMButton, MidiStartRestartsTheBeatBlink)
{
    TempoRig r;
    r.h.frame(); // the first beat
    for (int i = 0; i < 10; ++i)
        r.h.frame();
    EXPECT_EQ(r.button->flashCounter(), 0);
    r.button->onClockStart();
    r.h.frame();
    EXPECT_EQ(r.button->flashCounter(), BPMButton::kFlashFrames - 1);
}

} // namespace
