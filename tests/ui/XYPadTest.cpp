// The XY pad: origin dragging, path editing, and the per-block modulation of a real engine's
// voices (orbit, path modes, tempo sync, timbre read targets, trails).
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "dsp/TempoSync.h"
#include "App.h"
#include "ui/XYPad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kW = 400.0f;
constexpr float kH = 300.0f;
constexpr float kS = 16.0f;  // the margin before the pictures are loaded

class XYPadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAudioRatesToDefaults();
        synth = std::make_unique<Synth>();
        pad = std::make_unique<XYPad>(ViewRect{0, 0, kW, kH});
        pad->bindEngine(synth.get(), &orbitSync, &pathSync, nullptr, Point{100, 50});
        for (SmoothedParam* p : {synth->lfoRate, synth->lfoAmtX, synth->lfoAmtY, synth->pthRate, synth->pthOrg})
            p->jumpTo(0.0f);
    }

    void begin(float x, float y, unsigned taps = 1, bool stylus = false, float inclination = 0.0f)
    {
        TouchInfo info;
        info.stylus = stylus;
        info.inclination = inclination;
        pad->onTouchBegin(0, 0.0, Point{x, y}, info, taps);
    }
    void move(float x, float y, bool stylus = false)
    {
        TouchInfo info;
        info.stylus = stylus;
        pad->onTouchMove(0, 0.0, Point{x, y}, info);
    }
    // A path along x from the origin: points at dx = 0 and dx = length.
    void straightPath(float length)
    {
        synth->clearPath();
        synth->appendPathPoint(0.0f, 0.0f, 0.0f);
        synth->appendPathPoint(length, 0.0f, 1.0f);
    }

    std::atomic<float> orbitSync{0.0f};
    std::atomic<float> pathSync{0.0f};
    std::unique_ptr<Synth> synth;
    std::unique_ptr<XYPad> pad;
};

TEST_F(XYPadTest, OriginStartsAtTheBottomCentreAndSetValueFiresNoCallback)
{
    EXPECT_FLOAT_EQ(pad->originX(), kW / 2);
    EXPECT_FLOAT_EQ(pad->originY(), kH - kS / 2);
    static int calls = 0;
    calls = 0;
    pad->_callback = [](View*, const std::string&) { ++calls; };
    pad->setValue(0.25f, 0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(pad->originX(), 0.25f * (kW - kS) + kS / 2);
    EXPECT_FLOAT_EQ(pad->normalisedOriginX(), 0.25f);
    EXPECT_FLOAT_EQ(pad->normalisedOriginY(), 0.5f);
    pad->setValue(-3.0f, 7.0f);  // out of range: the margin holds
    EXPECT_FLOAT_EQ(pad->originX(), kS / 2);
    EXPECT_FLOAT_EQ(pad->originY(), kH - kS / 2);
}

TEST_F(XYPadTest, FingerDragsTheOriginByItsMotionAndStopsHalfAMarginInside)
{
    static std::vector<std::pair<float, float>> sent;
    sent.clear();
    XYPad::sendPadOriginCcs = [](float x, float y) { sent.emplace_back(x, y); };
    pad->setValue(0.5f, 0.5f);
    const float x0 = pad->originX(), y0 = pad->originY();

    // A touch far from the origin neither moves it nor sends the touch point.
    begin(10, 20);
    EXPECT_FLOAT_EQ(pad->originX(), x0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(sent[0].first, 0.5f);
    move(40, 10);
    EXPECT_FLOAT_EQ(pad->originX(), x0 + 30);
    EXPECT_FLOAT_EQ(pad->originY(), y0 - 10);
    EXPECT_EQ(sent.size(), 2u);

    struct Drag {
        float dx, dy, x, y;
    };
    for (const Drag& d : {Drag{-1000, 0, kS / 2, -1}, Drag{1000, 0, kW - kS / 2, -1}, Drag{0, -1000, -1, kS / 2},
                          Drag{0, 1000, -1, kH - kS / 2}}) {
        pad->setValue(0.5f, 0.5f);
        begin(200, 150);
        move(200 + d.dx, 150 + d.dy);
        if (d.x >= 0) {
            EXPECT_FLOAT_EQ(pad->originX(), d.x);
        }
        if (d.y >= 0) {
            EXPECT_FLOAT_EQ(pad->originY(), d.y);
        }
    }
    XYPad::sendPadOriginCcs = nullptr;
}

TEST_F(XYPadTest, PathEditingAddsSelectsAndDeletesPoints)
{
    pad->setValue(0.5f, 0.5f);
    pad->setPathEdit(true);
    const float ox = pad->originX(), oy = pad->originY();

    begin(ox + 100, oy + 50, 1, true, 0.6f);  // empty space: a point, relative to the origin
    ASSERT_EQ(synth->pathSize(), 1);
    EXPECT_FLOAT_EQ(synth->path[0].x.load(), 100);
    EXPECT_FLOAT_EQ(synth->path[0].y.load(), 50);
    EXPECT_FLOAT_EQ(synth->path[0].z.load(), 0.6f);
    EXPECT_EQ(pad->selectedPoint(), -1);

    begin(ox + 100, oy + 50, 2);  // a double tap on the only point keeps it
    EXPECT_EQ(synth->pathSize(), 1);

    begin(ox - 80, oy, 1);
    begin(ox - 100, oy + 20, 3);  // a third tap selects the point within reach
    EXPECT_EQ(synth->pathSize(), 2);
    EXPECT_EQ(pad->selectedPoint(), 1);
    move(ox - 60, oy - 30);       // the selected point follows the finger
    EXPECT_FLOAT_EQ(synth->path[1].x.load(), -60);
    EXPECT_FLOAT_EQ(synth->path[1].y.load(), -30);

    begin(ox + 110, oy + 40, 2);  // within 32 of point 0: deleted, the other moves down
    ASSERT_EQ(synth->pathSize(), 1);
    EXPECT_FLOAT_EQ(synth->path[0].x.load(), -60);
    begin(ox + 200, oy, 2);       // a double tap on empty space adds nothing
    EXPECT_EQ(synth->pathSize(), 1);

    // A stylus reaches 16 points only.
    begin(ox - 60 + 20, oy - 30, 3, true);
    EXPECT_EQ(pad->selectedPoint(), -1);
    EXPECT_EQ(synth->pathSize(), 2);
}

TEST_F(XYPadTest, DrawnPathsSpacePointsByTravelAndStopAt255)
{
    struct Case {
        bool stylus;
        float spacing;
    };
    for (const Case c : {Case{false, 40}, Case{true, 30}}) {
        SCOPED_TRACE(c.stylus);
        synth->clearPath();
        pad->setValue(0.0f, 0.5f);
        pad->setPathEdit(true);
        const float oy = pad->originY();
        begin(20, oy, 1, c.stylus);
        for (float x = 20; x <= 380; x += 2)
            move(x, oy, c.stylus);
        const int n = synth->pathSize();
        ASSERT_GE(n, 8);
        for (int i = 1; i < n; ++i) {
            const float gap = synth->path[i].x.load() - synth->path[i - 1].x.load();
            EXPECT_GT(gap, c.spacing);
            EXPECT_LE(gap, c.spacing + 2);
        }
    }

    synth->clearPath();
    for (int i = 0; i < Synth::kMaxPathPoints; ++i)
        ASSERT_TRUE(synth->appendPathPoint(float(i), 0, 0));
    begin(5, 5);  // far from every point, but the path is full
    EXPECT_EQ(synth->pathSize(), 255);
    EXPECT_FALSE(synth->appendPathPoint(1, 1, 1));
}

// The place on the path as the pad reads it back: with the path (0,0) -> (100,0) and no orbit,
// the voice sits at origin x + 100 q.
float pathPlace(const Synth& synth, const XYPad& pad, int voice)
{
    return (synth.voices[voice].padPositionX - pad.originX()) / 100.0f;
}

TEST_F(XYPadTest, PathModesBounceWrapAndStop)
{
    pad->setValue(0.2f, 0.5f);
    straightPath(100);

    // Back and forth with a start offset of 0.3: q runs between 0.3 and 1.
    pad->setPathMode(1);
    synth->pthOrg->jumpTo(0.3f);
    synth->pthRate->jumpTo(0.1f);  // 3.2 cycles per second
    float lo = 2, hi = -2;
    for (int b = 0; b < 3000; ++b) {
        pad->updateModulation();
        const float q = pathPlace(*synth, *pad, 0);
        lo = std::min(lo, q);
        hi = std::max(hi, q);
    }
    EXPECT_NEAR(lo, 0.3f, 0.02f);
    EXPECT_NEAR(hi, 1.0f, 0.02f);
    EXPECT_GE(lo, 0.3f - 1e-4f);

    // A loop running backwards (a negative matrix rate) wraps instead of freezing at 0.
    pad->setPathMode(0);
    synth->pthOrg->jumpTo(0.0f);
    synth->pthRate->jumpTo(-0.1f);
    std::vector<float> seen;
    for (int b = 0; b < 3000; ++b) {
        pad->updateModulation();
        const float pos = synth->voices[1].pathPosition;
        ASSERT_GE(pos, 0.0f);
        ASSERT_LT(pos, 1.0f);
        seen.push_back(pos);
    }
    EXPECT_GT(*std::max_element(seen.begin(), seen.end()) - *std::min_element(seen.begin(), seen.end()), 0.9f);
    EXPECT_LT(seen[100], seen[99]);  // moving downwards between wraps

    // Stop: both ends hold.
    pad->setPathMode(2);
    for (float rate : {0.2f, -0.2f}) {
        synth->pthRate->jumpTo(rate);
        for (int b = 0; b < 2000; ++b)
            pad->updateModulation();
        const float end = rate > 0 ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(synth->voices[2].pathPosition, end);
        EXPECT_NEAR(pathPlace(*synth, *pad, 2), end, 1e-4f);
    }
}

TEST_F(XYPadTest, SyncedRatesFollowTheNoteLengthTableAndStayInIt)
{
    // Tempo 120 (unbound): one bar is 2 s.
    struct Case {
        float rate;
        float cyclesPerSecond;
    };
    const Case cases[] = {
        {1.0f, 1.0f / (2.0f / 64.0f)},  // 1/64 bar
        {0.0f, 1.0f / (2.0f * 8.0f)},   // 8 bars
        {1.3f, 1.0f / (2.0f / 64.0f)},  // overshoot stays on the shortest length
        {-0.2f, 1.0f / (2.0f * 8.0f)},  // negative modulation stays on the longest
    };
    pathSync = 1.0f;
    orbitSync = 1.0f;
    pad->setPathMode(0);
    const float blockSeconds = float(NStep) / SR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        synth->pthRate->jumpTo(c.rate);
        synth->lfoRate->jumpTo(c.rate);
        Voice& v = synth->voices[0];
        v.pathPosition = 0.0f;
        v.orbitPhase = 0.0f;
        v.pathDirection = 1.0f;
        pad->updateModulation();
        const float step = std::fmod(blockSeconds * c.cyclesPerSecond, 1.0f);
        EXPECT_NEAR(v.pathPosition, step, 1e-5f);
        EXPECT_NEAR(v.orbitPhase, step, 1e-5f);
    }
    // Free: 32 cycles per second at rate 1.
    pathSync = 0.0f;
    synth->pthRate->jumpTo(0.01f);
    synth->voices[0].pathPosition = 0.0f;
    pad->updateModulation();
    EXPECT_NEAR(synth->voices[0].pathPosition, blockSeconds * 0.32f, 1e-6f);
}

TEST_F(XYPadTest, OrbitWrapsBothWaysAndStaysFinite)
{
    synth->lfoAmtX->jumpTo(0.5f);
    synth->lfoAmtY->jumpTo(0.5f);
    for (float rate : {-0.7f, 0.9f, 1e30f, std::nanf("")}) {
        SCOPED_TRACE(rate);
        synth->lfoRate->jumpTo(rate);
        synth->pthRate->jumpTo(rate);
        for (int b = 0; b < 50; ++b) {
            pad->updateModulation();
            for (const Voice& v : synth->voices) {
                ASSERT_GE(v.orbitPhase, 0.0f);
                ASSERT_LT(v.orbitPhase, 1.0f);
                ASSERT_TRUE(std::isfinite(v.padPositionX) && std::isfinite(v.padPositionY));
                ASSERT_TRUE(std::isfinite(v.targetSlotPosition) && std::isfinite(v.targetFramePosition));
            }
        }
    }
}

TEST_F(XYPadTest, ReadTargetsRampOverTheBufferAndSnapOnAFreshNote)
{
    N = 512;  // frames per hardware buffer, not per engine block
    pad->setValue(0.25f, 0.75f);
    synth->clearPath();
    Voice& v = synth->voices[0];
    v.slotPosition = 100.0f;
    v.framePosition = 200.0f;
    pad->updateModulation();
    EXPECT_FLOAT_EQ(v.padX, 0.25f);
    EXPECT_FLOAT_EQ(v.padY, 0.75f);
    EXPECT_FLOAT_EQ(v.targetSlotPosition, 0.75f * 8192.0f);
    EXPECT_FLOAT_EQ(v.targetFramePosition, 0.25f * 16384.0f);
    EXPECT_FLOAT_EQ(v.slotIncrement, (v.targetSlotPosition - 100.0f) / 512.0f);
    EXPECT_FLOAT_EQ(v.frameIncrement, (v.targetFramePosition - 200.0f) / 512.0f);
    EXPECT_FLOAT_EQ(v.slotPosition, 100.0f);  // the voice itself ramps

    v.freshNote = true;
    pad->updateModulation();
    EXPECT_FALSE(v.freshNote);
    EXPECT_FLOAT_EQ(v.slotPosition, v.targetSlotPosition);
    EXPECT_FLOAT_EQ(v.framePosition, v.targetFramePosition);
    EXPECT_EQ(v.slotIncrement, 0.0f);
    EXPECT_EQ(v.frameIncrement, 0.0f);
    resetAudioRatesToDefaults();
}

TEST_F(XYPadTest, TrailsTakeEveryFifthBlockKeepSixteenAndRestartOnANewNote)
{
    pad->setValue(0.5f, 0.5f);
    synth->clearPath();
    for (int b = 0; b < 4; ++b)
        pad->updateModulation();
    EXPECT_EQ(pad->trail(0).size(), 0);
    pad->updateModulation();
    ASSERT_EQ(pad->trail(0).size(), 1);
    Point points[Trail::kCapacity];
    pad->trail(0).copyPoints(points);
    // The smoothed origin lags the origin; the pad's screen place is added.
    EXPECT_GT(points[0].x, 100.0f);
    EXPECT_LT(points[0].x, 100.0f + pad->originX());

    for (int b = 0; b < 5 * 30; ++b)
        pad->updateModulation();
    EXPECT_EQ(pad->trail(3).size(), Trail::kCapacity);
    pad->trail(3).copyPoints(points);
    EXPECT_GE(points[0].x, points[15].x);  // newest first, catching up with the origin

    synth->voices[3].trailNewStroke = true;
    pad->updateModulation();
    EXPECT_EQ(pad->trail(3).size(), 0);
    EXPECT_FALSE(synth->voices[3].trailNewStroke);
    EXPECT_EQ(pad->trail(2).size(), Trail::kCapacity);
}

TEST(TrailRing, KeepsTheNewestSixteenNewestFirst)
{
    Trail trail;
    for (int i = 0; i < 20; ++i)
        trail.push(Point{float(i), 0});
    Point points[Trail::kCapacity];
    ASSERT_EQ(trail.copyPoints(points), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(points[i].x, float(19 - i));
    trail.clear();
    EXPECT_EQ(trail.copyPoints(points), 0);
}

TEST(ClipSegment, CutsToTheRectangleOrRejects)
{
    struct Case {
        float x0, y0, x1, y1;
        bool inside;
        float cx0, cy0, cx1, cy1;
    };
    const Case cases[] = {
        {10, 10, 50, 50, true, 10, 10, 50, 50},     // wholly inside
        {0, 50, 100, 50, true, 8, 50, 92, 50},      // across both sides
        {50, -20, 50, 20, true, 50, 8, 50, 20},     // enters from the top
        {-10, -10, 5, 5, false, 0, 0, 0, 0},        // wholly outside a corner
        {0, 95, 100, 95, false, 0, 0, 0, 0},        // parallel, below
    };
    for (const Case& c : cases) {
        float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        ASSERT_EQ(clipSegment(x0, y0, x1, y1, 8, 8, 92, 92), c.inside);
        if (c.inside) {
            EXPECT_FLOAT_EQ(x0, c.cx0);
            EXPECT_FLOAT_EQ(y0, c.cy0);
            EXPECT_FLOAT_EQ(x1, c.cx1);
            EXPECT_FLOAT_EQ(y1, c.cy1);
        }
    }
}

} // namespace

#include "support/WidgetHarness.h"
#include "dsp/AudioRender.h"
#include "gfx/Image.h"
#include "util/Mutex.h"

namespace {

// The pad at (100, 50), 400 x 300, in a harness window.
XYPad* addPad(WidgetHarness& h) { return h.add<XYPad>(ViewRect{100, 50, 400, 300}, "pad:xy"); }

TEST(XYPadDrawing, OnePictureOnEachPathPointAndTheScopeOnlyWhenAsked)
{
    WidgetHarness h(1366, 1024);
    XYPad* pad = addPad(h);
    std::atomic<float> scope{0.0f};
    pad->bindEngine(&h.synth(), nullptr, nullptr, &scope, Point{100, 50});
    h.frame();
    ASSERT_EQ(pad->margin(), float(Image("graphics/UI/PathPoint.png").width()));
    pad->setValue(0.5f, 0.5f);
    Synth& synth = h.synth();
    for (Point p : {Point{-50, 0}, Point{0, 0}, Point{50, 40}, Point{50, 40.5f}})
        synth.appendPathPoint(p.x, p.y, 0.5f);

    xyPadDrawn = false;
    WidgetFrame f = h.frame();
    EXPECT_TRUE(xyPadDrawn);
    // The pad flushes its lines before the point pictures; segments meet at the inner points,
    // and the last two points lie within 1 of each other: three point pictures, the finger.
    EXPECT_TRUE(f.lines.empty());
    EXPECT_EQ(f.pictures.size(), 4u);
    EXPECT_TRUE(f.paths.empty());

    scope = 1.0f;
    pushScopeSample(0.25f);
    f = h.frame();
    ASSERT_EQ(f.paths.size(), 1u);
    EXPECT_EQ(f.paths[0].points.size(), std::size_t(kScopeSamples));
    EXPECT_FLOAT_EQ(f.paths[0].state.a, 0.25f);

    resetAudioRenderState();

    // Another layout pass makes no second pair of learn labels.
    pad->_needsLayout = true;
    h.frame();
    EXPECT_EQ(pad->_children.size(), 2u);
    EXPECT_EQ(h.window()._midiLearnViews.size(), 2u);
    EXPECT_EQ(pad->_children[0]->_name, "cc:ox");
}

TEST(XYPadDrawing, ScopeStaysOffUnderAModalPopup)
{
    WidgetHarness h(1366, 1024);
    XYPad* pad = addPad(h);
    std::atomic<float> scope{1.0f};
    pad->bindEngine(&h.synth(), nullptr, nullptr, &scope, Point{100, 50});
    h.frame();
    // Drawn directly: with a popup the window flushes the tree before the popup.
    View* popup = h.add<View>(ViewRect{0, 0, 10, 10}, "popup");
    h.window().togglePopup(popup);
    mainGraphics->flush();
    pad->draw(0.0);
    EXPECT_TRUE(mainGraphics->paths().empty());
    h.window().togglePopup(popup);
    pad->draw(0.0);
    EXPECT_EQ(mainGraphics->paths().size(), 1u);
    mainGraphics->flush();
}

TEST(XYPadDrawing, AFingerThroughTheWindowDragsTheOriginFromWhereItIs)
{
    WidgetHarness h(1366, 1024);
    XYPad* pad = addPad(h);
    pad->bindEngine(&h.synth(), nullptr, nullptr, nullptr, Point{100, 50});
    h.frame();
    pad->setValue(0.5f, 0.5f);
    const float x0 = pad->originX(), y0 = pad->originY();
    h.begin(Point{120, 70});
    EXPECT_EQ(h.touched(), pad);
    EXPECT_FLOAT_EQ(pad->originX(), x0);
    h.move(Point{160, 60});
    h.end(Point{160, 60});
    EXPECT_FLOAT_EQ(pad->originX(), x0 + 40);
    EXPECT_FLOAT_EQ(pad->originY(), y0 - 10);
}

} // namespace

namespace {

TEST(TrailDrawing, DotsFadeWithAgeAndTheRibbonNarrowsToTheOldest)
{
    WidgetHarness h(1366, 1024);
    Trail trail;
    Mutex engineLock;
    for (int i = 0; i < 6; ++i)
        trail.push(Point{100.0f + 10.0f * float(i), 200.0f});
    h.gl.reset();
    trail.draw(engineLock, 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(trail.lineWidth(), 9.0f);

    // Six dots queued for the caller's additive flush, newest first, dimmer with age.
    const std::vector<DeferredImage>& dots = mainGraphics->images();
    ASSERT_EQ(dots.size(), 6u);
    EXPECT_FLOAT_EQ(dots[0].state.r, 1.0f);
    EXPECT_FLOAT_EQ(dots[0].state.g, 0.5f);
    for (std::size_t i = 1; i < dots.size(); ++i)
        EXPECT_LT(dots[i].state.r, dots[i - 1].state.r);
    EXPECT_GT(dots[0].width, dots[5].width);

    // The ribbon: two vertices for each of the n - 2 inner segments, at half-width 9 c.
    const std::vector<GlCall> strips = h.gl.callsNamed("drawArrays");
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].args[0], double(GL_TRIANGLE_STRIP));
    ASSERT_EQ(strips[0].positions.size(), 2u * 2u * 4u);
    const float c0 = 1.0f - 1.0f / 5.0f;
    EXPECT_NEAR(std::fabs(strips[0].positions[1] - 200.0f), 9.0f * c0, 1e-4f);
    const float c3 = 1.0f - 4.0f / 5.0f;
    EXPECT_NEAR(std::fabs(strips[0].positions[13] - 200.0f), 9.0f * c3, 1e-4f);
    mainGraphics->flush();

    // Fewer than two points: nothing.
    Trail lone;
    lone.push(Point{1, 1});
    h.gl.reset();
    lone.draw(engineLock, 1, 1, 1);
    EXPECT_TRUE(mainGraphics->images().empty());
    EXPECT_EQ(h.gl.countNamed("drawArrays"), 0u);
}

} // namespace

#include "dsp/EngineTestSupport.h"
#include "dsp/MidiEvent.h"
#include "support/SignalLevel.h"

namespace {

// A held note through a bound pad: the slots of the table grow louder from top to bottom, so
// dragging the origin down while the note sounds makes it louder.
TEST(XYPadEngine, DraggingTheOriginWhileANoteSoundsMovesItThroughTheSlots)
{
    using namespace enginetest;
    resetAudioRatesToDefaults();
    std::vector<std::int16_t> table = makeSineTable(1.0f);
    using L = TimbreTableLayout;
    for (int level = 0; level < L::kLevels; ++level)
        for (int slot = 0; slot < L::kSlots; ++slot)
            for (int i = 0; i < L::kFrames * L::kRowLength; ++i) {
                std::int16_t& s = table[std::size_t(level * L::kLevelSize + slot * L::kFrames * L::kRowLength + i)];
                s = std::int16_t(float(s) * float(slot + 1) / 10.0f);
            }
    auto synth = std::make_unique<Synth>();
    synth->timbreTable = table.data();
    setPlainPatch(*synth);
    XYPad pad(ViewRect{0, 0, 400, 400});
    pad.bindEngine(synth.get(), nullptr, nullptr, nullptr, Point{});
    pad.setValue(0.5f, 0.0f);  // top: slot 0, the quietest
    EngineBinding binding;
    binding.pad = &pad;
    synth->bind(binding);

    auto* on = new SynthEventNoteOn;
    on->noteId = 1;
    on->note = 57;
    on->velocity = 1.0f;
    synth->postEvent(on);
    const double before = rmsOf(renderBlocks(*synth, 200), 2 * NStep * 100);
    EXPECT_NEAR(synth->voices[0].slotPosition, 0.0f, 1.0f);

    // The finger drags the origin to the bottom edge (the voice ramps there over a buffer).
    pad.onTouchBegin(0, 0.0, Point{200, 10}, TouchInfo{}, 1);
    pad.onTouchMove(0, 0.0, Point{200, 500}, TouchInfo{});
    const double after = rmsOf(renderBlocks(*synth, 200), 2 * NStep * 100);
    EXPECT_NEAR(synth->voices[0].slotPosition, 8192.0f, 1.0f);
    EXPECT_GT(before, 0.0);
    EXPECT_GT(after, 5.0 * before);
}

} // namespace
