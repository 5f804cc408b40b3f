// The widget test harness itself: touches reach views through the window with their stamps and
// options, frames expose the deferred lists and texts, and the doubles record what they get.
#include "support/AllocationCounter.h"
#include "support/WidgetHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "App.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "gfx/Image.h"

namespace {

struct TouchRecord {
    std::string kind;
    int slot;
    double time;
    Point local;
    TouchInfo info;
    unsigned taps;
};

// Logs its touches, draws a picture and a text, and on release sends a CC and posts an event.
struct Probe : View {
    using View::View;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned taps) override
    {
        log.push_back({"begin", slot, time, local, info, taps});
    }
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override
    {
        log.push_back({"move", slot, time, local, info, 0});
    }
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override
    {
        log.push_back({"end", slot, time, local, info, 0});
        sendCcForParam(_name, 0.25f);
        auto* on = new SynthEventNoteOn;
        on->note = 60;
        mainSynth->postEvent(on);
    }
    void draw(double frameTime) override
    {
        drawnAt = frameTime;
        if (pic)
            pic->draw({2, 3});
        mainGraphics->setFontSize(20);
        mainGraphics->drawTextAligned({5, 6}, "hello", true, false);
    }
    std::vector<TouchRecord> log;
    Image* pic = nullptr;
    double drawnAt = -1.0;
};

TEST(WidgetHarness, TouchesReachTheViewThroughTheWindowWithStampsAndOptions)
{
    WidgetHarness h;
    View* parent = h.add<View>({100, 200, 300, 300});
    parent->_drawSelf = false;
    Probe* p = h.add<Probe>({10, 20, 50, 50}, "probe", parent);
    h.setTime(5.0);
    h.begin({115, 225}, 3, TouchOpts{2, 0.7f, true});
    EXPECT_EQ(h.touched(3), p);
    h.advance(0.5);
    h.move({500, 600}, 3);
    h.end({501, 601}, 3);

    ASSERT_EQ(p->log.size(), 3u);
    EXPECT_EQ(p->log[0].slot, 3);
    EXPECT_DOUBLE_EQ(p->log[0].time, 5.0);
    EXPECT_FLOAT_EQ(p->log[0].local.x, 5.0f);
    EXPECT_FLOAT_EQ(p->log[0].local.y, 5.0f);
    EXPECT_EQ(p->log[0].taps, 2u);
    EXPECT_FLOAT_EQ(p->log[0].info.pressure, 0.7f);
    EXPECT_TRUE(p->log[0].info.stylus);
    // Moves and the release go to the view that took the touch, far outside it.
    EXPECT_EQ(p->log[1].kind, "move");
    EXPECT_DOUBLE_EQ(p->log[1].time, 5.5);
    EXPECT_FLOAT_EQ(p->log[2].local.x, 501.0f - 110.0f);
    EXPECT_EQ(h.touched(3), nullptr);

    // A begin outside every view reaches none.
    h.tap({900, 10});
    EXPECT_EQ(p->log.size(), 3u);

    // A drag: begin, evenly spaced moves, end at the target; a tap carries its tap count.
    p->log.clear();
    h.drag({112, 222}, {112, 262}, 4);
    h.tap({112, 222}, 2);
    std::vector<std::string> kinds;
    std::vector<float> ys;
    for (const TouchRecord& r : p->log) {
        kinds.push_back(r.kind);
        ys.push_back(r.local.y);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"begin", "move", "move", "move", "move", "end", "begin", "end"}));
    // Points pass the screen projection, as the shell's do: equal up to rounding.
    EXPECT_THAT(ys, testing::Pointwise(testing::FloatNear(1e-3f), std::vector<float>{2, 12, 22, 32, 42, 42, 2, 2}));
    EXPECT_EQ(p->log[6].taps, 2u);
}

TEST(WidgetHarness, FrameShowsNamedPicturesAndTextsBeforeTheFlushAndAdvancesTheClock)
{
    WidgetHarness h;
    Probe* p = h.add<Probe>({40, 50, 20, 20}, "probe");
    p->pic = h.picture("dot", 8, 9);
    p->setAlpha(0.5f);
    h.setTime(2.0);

    const WidgetFrame f = h.frame();
    EXPECT_DOUBLE_EQ(p->drawnAt, 2.0);
    EXPECT_DOUBLE_EQ(h.now(), 2.0 + WidgetHarness::kFrameSeconds);
    const auto dots = f.picturesNamed("dot");
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_FLOAT_EQ(dots[0].x, 42.0f);
    EXPECT_FLOAT_EQ(dots[0].y, 53.0f);
    EXPECT_FLOAT_EQ(dots[0].w, 8.0f);
    EXPECT_FLOAT_EQ(dots[0].h, 9.0f);
    EXPECT_FLOAT_EQ(dots[0].state.a, 0.5f);
    const DrawnText* t = f.text("hello");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->point.x, 45.0f);
    EXPECT_FLOAT_EQ(t->point.y, 56.0f);
    EXPECT_EQ(t->fontSize, 20);
    EXPECT_TRUE(t->centre);
    EXPECT_FALSE(t->middle);
    // The lists were flushed: the next frame holds only its own drawing.
    EXPECT_EQ(h.frame().picturesNamed("dot").size(), 1u);
    EXPECT_GT(h.gl.countNamed("drawArrays"), 0u);
}

TEST(WidgetHarness, DoublesRecordCcCallsPostedEventsMidiAndEngineCalls)
{
    WidgetHarness h;
    h.add<Probe>({0, 0, 10, 10}, "fil:res");
    h.tap({5, 5});
    ASSERT_EQ(h.cc.calls.size(), 1u);
    EXPECT_EQ(h.cc.calls[0].name, "fil:res");
    EXPECT_FLOAT_EQ(h.cc.calls[0].value, 0.25f);
    auto events = h.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(dynamic_cast<SynthEventNoteOn*>(events[0].get())->note, 60);
    EXPECT_TRUE(h.takeEvents().empty());

    mainSynth->midiOut()->sendControlChange(1, 127, 0);
    ASSERT_EQ(h.midi.messages().size(), 1u);
    EXPECT_EQ(h.midi.messages()[0].data2, 127);

    mainSynth->setHold(true);
    ASSERT_FALSE(h.ui.calls.empty());
    EXPECT_EQ(h.ui.calls.back(), "hold 1");
}

TEST(WidgetHarness, GlobalsAreRestoredAfterward)
{
    Window* window = mainWindow;
    Synth* synth = mainSynth;
    Graphics* graphics = mainGraphics;
    {
        WidgetHarness h;
        EXPECT_EQ(mainWindow, &h.window());
        EXPECT_EQ(mainSynth, &h.synth());
    }
    EXPECT_EQ(mainWindow, window);
    EXPECT_EQ(mainSynth, synth);
    EXPECT_EQ(mainGraphics, graphics);
    sendCcForParam("fil:res", 1.0f); // no sink installed: nothing happens
}

int* g_leak = nullptr;
void allocateWithReport()
{
    alloccount::start("the probe");
    g_leak = new int(1);
    alloccount::stop();
}

TEST(AllocationCounter, CountsOnlyInsideTheCall)
{
    std::vector<int> v;
    EXPECT_EQ(allocationsDuring([&] { v.push_back(1); }), 1);
    v.reserve(10);
    EXPECT_EQ(allocationsDuring([&] { v.push_back(2); }), 0);
    EXPECT_NONFATAL_FAILURE(allocateWithReport(), "inside the probe");
    delete g_leak;
}

} // namespace
