// Knobs through the window: travel, steps, inversion, double-tap reset, the dial frame drawn,
// Control Change per touch, and the value text a rate or delay knob shows on the tempo button.
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "gfx/Image.h"
#include "ui/BPMButton.h"
#include "ui/Knob.h"
#include "ui/WidgetImages.h"

namespace {

int g_knobCallbacks = 0;
void countKnob(View*, const std::string&)
{
    ++g_knobCallbacks;
}

constexpr ViewRect kKnob{100.0f, 100.0f, 60.0f, 60.0f};
constexpr Point kCentre{130.0f, 130.0f};

// The harness with the shared dial tables filled by named pictures ("dial7", "soft3"), so a
// frame tells which dial frame a knob drew. The real tables are put back afterwards.
struct KnobRig {
    WidgetHarness h;
    WidgetImages saved = widgetImages;

    KnobRig()
    {
        g_knobCallbacks = 0;
        char name[16];
        for (int i = 0; i < WidgetImages::kDialFrames; ++i) {
            std::snprintf(name, sizeof name, "dial%d", i);
            widgetImages.dial[i] = h.picture(name, 60, 60);
        }
        for (int i = 0; i < WidgetImages::kSoftDialFrames; ++i) {
            std::snprintf(name, sizeof name, "soft%d", i);
            widgetImages.softDial[i] = h.picture(name, 60, 60);
        }
    }
    ~KnobRig() { widgetImages = saved; }

    template <class K = UniPolarKnob>
    K* knob(const std::string& name, float value = 0.0f)
    {
        K* k = h.template add<K>(kKnob, name);
        k->_callback = &countKnob;
        k->setValue(value);
        g_knobCallbacks = 0;
        return k;
    }
    // Drags up by `points` in moves of `step` points, without lifting.
    void up(float points, float step)
    {
        for (float done = step; done <= points + 1e-3f; done += step)
            h.move(Point{kCentre.x, kCentre.y - done});
    }
    // The name of the dial picture the next frame draws.
    std::string dialDrawn()
    {
        const WidgetFrame f = h.frame();
        for (const DrawnPicture& p : f.pictures)
            if (!p.name.empty())
                return p.name;
        return "";
    }
};

TEST(Knob, FullTravelIs228PointsAndStaysAtTheTop)
{
    KnobRig r;
    auto* k = r.knob("fil:cutoff");
    r.h.begin(kCentre);
    r.up(114.0f, 19.0f);
    EXPECT_FLOAT_EQ(k->value(), 0.5f);
    r.up(228.0f, 19.0f); // a further 228 points: 114 of them beyond the top
    EXPECT_FLOAT_EQ(k->value(), 1.0f);
    r.h.move(Point{kCentre.x, kCentre.y - 300.0f});
    EXPECT_FLOAT_EQ(k->value(), 1.0f);
    r.h.end(Point{kCentre.x, kCentre.y - 300.0f});
    EXPECT_EQ(g_knobCallbacks, 19); // one per move
    // One CC per begin and per move, none at the end.
    ASSERT_EQ(r.h.cc.calls.size(), 20u);
    EXPECT_EQ(r.h.cc.calls.front().name, "fil:cutoff");
    EXPECT_FLOAT_EQ(r.h.cc.calls.front().value, 0.0f);
    EXPECT_FLOAT_EQ(r.h.cc.calls.back().value, 1.0f);
    EXPECT_EQ(r.dialDrawn(), "dial115");

    // setValue moves the dial, calls back, and sends no CC.
    k->setValue(0.25f);
    EXPECT_EQ(g_knobCallbacks, 20);
    EXPECT_EQ(r.h.cc.calls.size(), 20u);
    EXPECT_EQ(r.dialDrawn(), "dial29"); // 0.5 + 115 x 0.25
}

TEST(Knob, StepsMoveThreeTimesFasterAndShowTheirPictures)
{
    KnobRig r;
    auto* k = r.knob("osc:wave");
    k->_steps = {3, 30, 60, 90, 112};
    k->setValue(0.0f);
    EXPECT_EQ(r.dialDrawn(), "dial3");
    r.h.begin(kCentre);
    const float expected[] = {1, 2, 3, 4, 4};
    const char* pictures[] = {"dial30", "dial60", "dial90", "dial112", "dial112"};
    for (int i = 0; i < 5; ++i) {
        r.h.move(Point{kCentre.x, kCentre.y - 19.0f * float(i + 1)}); // a quarter of the travel
        EXPECT_EQ(k->value(), expected[i]) << i;
        EXPECT_EQ(r.dialDrawn(), pictures[i]) << i;
    }
    // Back down: the nearest step is shown. 9 points = 27 units: 3.53 steps -> 4; one more
    // point: 3.47 -> 3.
    const float top = kCentre.y - 19.0f * 5.0f;
    r.h.move(Point{kCentre.x, top + 9.0f});
    EXPECT_EQ(k->value(), 4.0f);
    r.h.move(Point{kCentre.x, top + 10.0f});
    EXPECT_EQ(k->value(), 3.0f);
    r.h.end(kCentre);

    // A step index from outside is clamped into the steps.
    k->setValue(9.0f);
    EXPECT_EQ(k->value(), 4.0f);
    k->setValue(-3.0f);
    EXPECT_EQ(k->value(), 0.0f);
    EXPECT_EQ(r.dialDrawn(), "dial3");
}

TEST(Knob, ANonFiniteValueCountsAsZeroAndTheKnobStillTurns)
{
    struct Case {
        const char* what;
        float value;
        bool inverted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : {Case{"NaN", nan, false}, Case{"NaN, inverted", nan, true}, Case{"+inf", inf, false},
                         Case{"-inf", -inf, false}}) {
        SCOPED_TRACE(c.what);
        KnobRig r;
        auto* k = r.knob("fil:cutoff", 0.5f);
        k->_inverted = c.inverted;
        k->setValue(c.value);
        EXPECT_EQ(k->value(), 0.0f);
        EXPECT_EQ(g_knobCallbacks, 1);
        EXPECT_EQ(r.dialDrawn(), c.inverted ? "dial115" : "dial0"); // value 0 of an inverted knob: the last frame
        // A drag of a quarter of the travel turns it by a quarter, up from 0 (down from 1 when
        // inverted, where 0 sits at the top of the travel).
        r.h.begin(kCentre);
        r.up(57.0f, 19.0f);
        r.h.end(Point{kCentre.x, kCentre.y - 57.0f});
        EXPECT_FLOAT_EQ(k->value(), c.inverted ? 0.0f : 0.25f);
        EXPECT_TRUE(std::isfinite(k->value()));
        if (c.inverted) {
            r.h.begin(kCentre);
            r.h.move(Point{kCentre.x, kCentre.y + 57.0f});
            r.h.end(Point{kCentre.x, kCentre.y + 57.0f});
            EXPECT_FLOAT_EQ(k->value(), 0.25f);
        }
    }
}

TEST(Knob, DialFrameForValueInversionAndKind)
{
    struct Case {
        const char* what;
        bool green;
        bool inverted;
        float value;
        const char* picture;
    };
    const Case cases[] = {
        {"grey 0", false, false, 0.0f, "dial0"},        {"grey 1", false, false, 1.0f, "dial115"},
        {"grey 0.5", false, false, 0.5f, "dial58"},     {"inverted at 1", false, true, 1.0f, "dial0"},
        {"inverted at 0", false, true, 0.0f, "dial115"}, {"beyond 1", false, false, 1.5f, "dial115"},
        {"below 0", false, false, -0.2f, "dial0"},      {"green 1", true, false, 1.0f, "soft89"},
        {"green 0.5", true, false, 0.5f, "soft45"},
    };
    for (const Case& c : cases) {
        KnobRig r;
        UniPolarKnob* k = c.green ? r.knob<GreenBiPolarKnob>("mix:pan") : r.knob<BiPolarKnob>("mix:pan");
        k->_inverted = c.inverted;
        k->setValue(c.value);
        EXPECT_EQ(r.dialDrawn(), c.picture) << c.what;
    }
}

TEST(Knob, InvertedKnobRunsDownwards)
{
    KnobRig r;
    auto* k = r.knob("env:att", 1.0f);
    k->_inverted = true;
    k->setValue(1.0f); // position at the bottom of the travel
    r.h.begin(kCentre);
    r.up(57.0f, 19.0f);
    EXPECT_FLOAT_EQ(k->value(), 0.75f);
    r.h.end(kCentre);
}

TEST(Knob, DoubleTapResets)
{
    struct Case {
        const char* name;
        bool resetFlag;
        int taps;
        float after;
        int callbacks;
    };
    const Case cases[] = {
        {"fil:cutoff", false, 2, 0.2f, 0}, {"fil:cutoff", true, 2, 0.5f, 1}, {"fil:cutoff", true, 1, 0.2f, 0},
        {"fil:drive", false, 2, 0.5f, 1},  {"fil:drive", true, 3, 0.5f, 2},  {"fil:drive", false, 1, 0.2f, 0},
    };
    for (const Case& c : cases) {
        KnobRig r;
        auto* k = r.knob(c.name, 0.2f);
        k->_resetOnDoubleTap = c.resetFlag;
        r.h.tap(kCentre, c.taps);
        EXPECT_FLOAT_EQ(k->value(), c.after) << c.name << " " << c.resetFlag << " " << c.taps;
        EXPECT_EQ(g_knobCallbacks, c.callbacks) << c.name << " " << c.resetFlag << " " << c.taps;
        ASSERT_EQ(r.h.cc.calls.size(), 1u);
        EXPECT_FLOAT_EQ(r.h.cc.calls[0].value, c.after); // the CC carries the reset value
    }
}

TEST(Knob, RateAndDelayKnobsShowTheirValueOnTheTempoButton)
{
    struct Case {
        const char* knob;
        bool delay;
        const char* sync;
        float syncValue;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"lfo:rate", false, "bpm:orbit", 0.0f, 0.5f, "4.0 Hz"},
        {"lfo:rate", false, "bpm:orbit", 1.0f, 0.5f, "1/3 Wn"},
        {"mlfo:rate", false, "bpm:mlfo", 1.0f, 1.0f, "1/64 Wn"},
        {"pth:rate", false, "bpm:path", 1.0f, 0.0f, "8 Wn"},
        {"del:time", true, "bpm:delay", 1.0f, 1.0f, "8 Qn"},
        {"del:time", true, "bpm:delay", 0.0f, 0.5f, "0.12 Sec"},
        // Values a preset or CC left outside 0..1: the labels stay inside their tables.
        {"lfo:rate", false, "bpm:orbit", 1.0f, 1.5f, "1/64 Wn"},
        {"lfo:rate", false, "bpm:orbit", 1.0f, -0.2f, "8 Wn"},
        {"lfo:rate", false, "bpm:orbit", 0.0f, 1.5f, "32.0 Hz"},
        {"mlfo:rate", false, "bpm:mlfo", 1.0f, -0.2f, "8 Wn"},
        {"pth:rate", false, "bpm:path", 1.0f, 1.5f, "1/64 Wn"},
        {"del:time", true, "bpm:delay", 1.0f, 1.5f, "8 Qn"},
        {"del:time", true, "bpm:delay", 1.0f, -0.2f, "1 Qn"},
    };
    for (const Case& c : cases) {
        KnobRig r;
        auto* button = r.h.add<BPMButton>(ViewRect{400.0f, 10.0f, 120.0f, 40.0f}, "pad:bpm");
        r.h.add<View>(ViewRect{600.0f, 10.0f, 10.0f, 10.0f}, c.sync)->storeValue(c.syncValue);
        auto* k = r.knob(c.knob, c.value);
        k->_rateKnob = !c.delay;
        k->_delayKnob = c.delay;
        r.h.begin(kCentre); // a touch shows the text without moving the value
        EXPECT_EQ(button->message(), c.text) << c.knob << " " << c.value;
        EXPECT_EQ(button->messageTimer(), BPMButton::kMessageFrames);
        const WidgetFrame f = r.h.frame();
        EXPECT_NE(f.text(c.text), nullptr) << c.text;
        r.h.end(kCentre);
    }
}

TEST(Knob, ValueTextNeedsTheButtonAndTheSwitch)
{
    KnobRig r;
    auto* k = r.knob("lfo:rate", 0.5f);
    k->_rateKnob = true;
    r.h.tap(kCentre); // no tempo button: nothing to show, but the CC still goes out
    EXPECT_EQ(r.h.cc.calls.size(), 1u);
    auto* button = r.h.add<BPMButton>(ViewRect{400.0f, 10.0f, 120.0f, 40.0f}, "pad:bpm");
    r.h.tap(kCentre); // no "bpm:orbit"
    EXPECT_TRUE(button->message().empty());
    r.h.add<View>(ViewRect{600.0f, 10.0f, 10.0f, 10.0f}, "bpm:orbit");
    k->_name = "fil:cutoff"; // a rate knob of another name shows nothing
    r.h.tap(kCentre);
    EXPECT_TRUE(button->message().empty());
    k->_name = "lfo:rate";
    r.h.tap(kCentre);
    EXPECT_EQ(button->message(), "4.0 Hz");
}

} // namespace
