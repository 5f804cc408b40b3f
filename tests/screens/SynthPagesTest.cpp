// The XY, timbre, modulation and scale pages built alone into the widget harness (the small
// screen): the matrix's cell table and slot pages, the LFO group, the envelopes' start in the
// engine, the picture switches, the scale and root choosers, and the timbre page's list.
#include "app/BundleCheck.h"
#include "dsp/ModMatrixRouting.h"
#include "dsp/Synth.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "screens/Callbacks.h"
#include "screens/Pages.h"
#include "screens/ScaleTable.h"
#include "support/WidgetHarness.h"
#include "ui/Envelope.h"
#include "ui/Knob.h"
#include "ui/ModMatrix.h"
#include "ui/MultiBox.h"
#include "ui/ScaleEditor.h"
#include "ui/Switch.h"
#include "ui/TableEditor.h"
#include "ui/TableWithCategories.h"
#include "ui/XYPad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A harness with one page of the tab bar built into its window at the page's own place. The
// page stays allocated after the test (pages are never taken down); it is only detached.
class SynthPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!missingBundleContent().empty())
            GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
        Layout::init(1);
        previousScales = mainScaleTable;
        mainScaleTable = &scales;
    }
    void TearDown() override
    {
        if (page)
            page->removeFromParent();
        mainScaleTable = previousScales;
    }

    View* build(View* (*builder)())
    {
        page = builder();
        h.window().addChild(page);
        return page;
    }
    View* find(const std::string& name) { return h.window().findByName(name); }
    // The page's child made by the row with this callback (the choosers carry no names).
    View* childWithCallback(ViewCallback callback)
    {
        for (View* child : page->_children)
            if (child->_callback == callback)
                return child;
        return nullptr;
    }
    Point centreOf(const View* v) const
    {
        const Point o = v->absoluteOrigin();
        return {o.x + v->_frame.w / 2.0f, o.y + v->_frame.h / 2.0f};
    }
    static void expectFrameAt(const View* v, int rectId)
    {
        const LayoutRect r = Layout::instance()->rect(rectId);
        EXPECT_FLOAT_EQ(v->_frame.x, r.x);
        EXPECT_FLOAT_EQ(v->_frame.y, r.y);
        EXPECT_FLOAT_EQ(v->_frame.w, r.width);
        EXPECT_FLOAT_EQ(v->_frame.h, r.height);
    }

    WidgetHarness h;
    ScaleTable scales;
    ScaleTable* previousScales = nullptr;
    View* page = nullptr;
};

const std::vector<std::string> kSources = {"off", "lfo", "mod", "position-x", "position-y", "path-width"};
const std::vector<std::string> kControls = {"off",       "pressure",   "velocity", "key-pitch", "mod-wheel",
                                            "pitch-bend", "accel-x", "accel-y",  "accel-z",   "pencil-angle"};
const std::vector<std::string> kDestinations = {
    "off",       "filter-frequency", "filter-resonance", "filter-amount", "filter-drive", "orbit-rate",
    "orbit-x-amount", "orbit-y-amount", "path-rate", "path-origin", "lfo-rate", "lfo-shape",
    "thick-detune", "pitch-1-semitone", "pitch-5-semitone", "volume"};

TEST_F(SynthPage, MatrixSlotsHoldTheirCellsInColumnOrderAtRowTimesEightPlusColumn)
{
    build(buildModPage);
    auto* matrix = dynamic_cast<ModMatrix*>(find("matrix"));
    ASSERT_NE(matrix, nullptr);
    expectFrameAt(matrix, 111);
    ASSERT_EQ(matrix->_children.size(), 4u);

    struct Column {
        int column;
        int rectId;
        const std::vector<std::string>* items; // null: an amount knob
        float value;
    };
    // In the order the cells are made in each slot page.
    const Column columns[] = {
        {1, 112, nullptr, 0.5f}, {0, 114, &kSources, 0.0f}, {3, 113, nullptr, 0.5f},
        {2, 115, &kControls, 0.0f}, {4, 116, &kDestinations, 0.0f},
    };
    for (int row = 0; row < ModMatrix::kRows; ++row) {
        SCOPED_TRACE("slot " + std::to_string(row));
        View* slot = matrix->_children[std::size_t(row)];
        EXPECT_EQ(slot->_text, "SLOT " + std::to_string(row));
        EXPECT_FALSE(slot->_drawSelf);
        EXPECT_FLOAT_EQ(slot->_frame.x, 0.0f);
        EXPECT_FLOAT_EQ(slot->_frame.y, 32.0f);
        EXPECT_FLOAT_EQ(slot->_frame.w, 384.0f);
        EXPECT_FLOAT_EQ(slot->_frame.h, 193.0f);
        ASSERT_EQ(slot->_children.size(), 5u);
        for (std::size_t k = 0; k < 5; ++k) {
            const Column& c = columns[k];
            SCOPED_TRACE("column " + std::to_string(c.column));
            View* cell = matrix->cell(row, c.column);
            ASSERT_EQ(cell, slot->_children[k]);
            expectFrameAt(cell, c.rectId);
            EXPECT_EQ(cell->name(), "");
            EXPECT_EQ(cell->_callback, nullptr);
            EXPECT_FLOAT_EQ(cell->value(), c.value);
            if (c.items) {
                auto* box = dynamic_cast<MultiBox*>(cell);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->_items, *c.items);
                EXPECT_FLOAT_EQ(box->_fontSize, 12.0f);
                EXPECT_FLOAT_EQ(box->_backgroundColor.r, 0.0f);
                EXPECT_FLOAT_EQ(box->_backgroundColor.g, 0.25f);
                EXPECT_FLOAT_EQ(box->_backgroundColor.b, 0.0f);
            } else {
                auto* knob = dynamic_cast<GreenBiPolarKnob*>(cell);
                ASSERT_NE(knob, nullptr);
                EXPECT_FLOAT_EQ(knob->_lastFrame, 89.0f);
                EXPECT_FLOAT_EQ(knob->_maxPosition, 228.0f);
            }
        }
        for (int column = 5; column < ModMatrix::kColumns; ++column)
            EXPECT_EQ(matrix->cell(row, column), nullptr);
    }
}

// Every item but "off" names something the engine modulates: a misspelt item would read as
// "off" and its slot would do nothing.
TEST_F(SynthPage, EveryMatrixItemReachesTheEngine)
{
    build(buildModPage);
    auto* matrix = dynamic_cast<ModMatrix*>(find("matrix"));
    ASSERT_NE(matrix, nullptr);
    struct Chooser {
        int column;
        const std::vector<std::string>& items;
        int ModMatrixRow::*field;
        int off;
    };
    const Chooser choosers[] = {
        {0, kSources, &ModMatrixRow::source, kModSourceOff},
        {2, kControls, &ModMatrixRow::control, kModControlOff},
        {4, kDestinations, &ModMatrixRow::destination, -1},
    };
    for (const Chooser& c : choosers) {
        for (int i = 1; i < int(c.items.size()); ++i) {
            SCOPED_TRACE(c.items[std::size_t(i)]);
            matrix->setCellValue(2, c.column, float(i));
            ModMatrixRow rows[kNumModRows];
            matrix->readRows(rows);
            EXPECT_NE(rows[2].*c.field, c.off);
        }
        matrix->setCellValue(2, c.column, 0.0f);
        ModMatrixRow rows[kNumModRows];
        matrix->readRows(rows);
        EXPECT_EQ(rows[2].*c.field, c.off);
    }
    // The control list says "pressure" where the patch files say "poly-pressure".
    matrix->setCellText(1, 2, "poly-pressure");
    EXPECT_EQ(matrix->cellText(1, 2), "poly-pressure");
    EXPECT_EQ(matrix->cell(1, 2)->value(), 1.0f);
}

// A double tap centres a matrix amount knob but leaves the LFO group's knobs where they are.
TEST_F(SynthPage, OnlyTheMatrixAmountKnobsResetOnADoubleTap)
{
    build(buildModPage);
    auto* matrix = dynamic_cast<ModMatrix*>(find("matrix"));
    ASSERT_NE(matrix, nullptr);
    h.frame(); // the matrix shows slot 0
    struct Case {
        View* knob;
        float after;
    };
    const Case cases[] = {
        {matrix->cell(0, 1), 0.5f},
        {matrix->cell(0, 3), 0.5f},
        {find("mlfo:rate"), 0.9f},
        {find("mlfo:shape"), 0.9f},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.knob, nullptr);
        c.knob->setValue(0.9f);
        h.tap(centreOf(c.knob), 2);
        EXPECT_FLOAT_EQ(c.knob->value(), c.after);
    }
}

TEST_F(SynthPage, LfoGroupAndEnvelopesDriveTheEngine)
{
    build(buildModPage);
    View* group = find("lfo:group");
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->_drawSelf);
    std::vector<std::string> names;
    for (const View* child : group->_children)
        names.push_back(child->name());
    EXPECT_EQ(names, (std::vector<std::string>{"mlfo:rate", "bpm:mlfo", "mlfo:shape", "mlfo:reset"}));

    // The knob turns the engine's LFO rate: a drag up moves its base target.
    const float before = h.synth().param("mlfo:rate")->baseTarget();
    const Point c = centreOf(find("mlfo:rate"));
    h.drag(c, {c.x, c.y - 57.0f});
    EXPECT_NEAR(find("mlfo:rate")->value(), 0.25f, 1e-4f);
    EXPECT_GT(h.synth().param("mlfo:rate")->baseTarget(), before);

    // The key-trigger switch starts on and a tap turns the engine's LFO restart off.
    EXPECT_FLOAT_EQ(find("mlfo:reset")->value(), 1.0f);
    h.tap(centreOf(find("mlfo:reset")));
    EXPECT_FALSE(h.synth().lfoRestart.load());

    // The envelopes carry their captions and have written their start stages to the engine:
    // the engine holds what a bound envelope at all-zero stages gives it.
    struct Env {
        const char* name;
        const char* caption;
        Synth::AtomicEnvelope Synth::*group;
    };
    const Env envelopes[] = {
        {"amp:adsr", "AMP", &Synth::ampAdsr},
        {"fil:adsr", "FILTER", &Synth::filAdsr},
        {"env:adsr", "ENV", &Synth::envAdsr},
    };
    for (const Env& e : envelopes) {
        SCOPED_TRACE(e.name);
        View* view = find(e.name);
        ASSERT_NE(dynamic_cast<Envelope*>(view), nullptr);
        EXPECT_EQ(view->_text, e.caption);
        Synth reference;
        Envelope shown(ViewRect{0, 0, 229, 109});
        shown._name = e.name;
        shown.bindEngine(&reference);
        shown.setValue(0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ((h.synth().*e.group).load(), (reference.*e.group).load());
    }
}

// The switches of these pages are as large as their on picture and flip when the finger is
// lifted, not when it lands.
TEST_F(SynthPage, PictureSwitchesTakeTheirOnPictureSizeAndToggleOnRelease)
{
    struct Case {
        View* (*builder)();
        const char* name;
        int rectId; // the origin
        const char* onPicture;
        float start;
    };
    const Case cases[] = {
        {buildModPage, "bpm:mlfo", 104, "graphics/UI/ModMatrix/SoftButtonOn.png", 0.0f},
        {buildModPage, "mlfo:reset", 106, "graphics/UI/ModMatrix/SoftButtonOn.png", 1.0f},
        {buildScalePage, "scl:mono", 125, "graphics/UI/ScalePage/MonoOn.png", 1.0f},
        {buildScalePage, "scl:reset", 127, "graphics/UI/ScalePage/PhaseResetOn.png", 1.0f},
        {buildScalePage, "scl:legato", 126, "graphics/UI/ScalePage/LegatoOn.png", 1.0f},
        {buildScalePage, "scl:lock", 128, "graphics/UI/ScalePage/ScaleLockOn.png", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (page)
            page->removeFromParent();
        build(c.builder);
        auto* s = dynamic_cast<Switch*>(find(c.name));
        ASSERT_NE(s, nullptr);
        const Image on(c.onPicture);
        EXPECT_FLOAT_EQ(s->_frame.w, float(on.width()));
        EXPECT_FLOAT_EQ(s->_frame.h, float(on.height()));
        const Point origin = Layout::instance()->rectOrigin(c.rectId);
        EXPECT_FLOAT_EQ(s->_frame.x, origin.x);
        EXPECT_FLOAT_EQ(s->_frame.y, origin.y);
        EXPECT_FLOAT_EQ(s->value(), c.start);
        if (s->_callback == scaleLockCallback)
            s->_callback = nullptr; // it calls into the app, which the harness has not
        const Point p = centreOf(s);
        h.begin(p);
        EXPECT_FLOAT_EQ(s->value(), c.start);
        h.end(p);
        EXPECT_FLOAT_EQ(s->value(), 1.0f - c.start);
    }
}

TEST_F(SynthPage, ScaleChooserListsTheTableAndChoosingAnItemSelectsThatScale)
{
    scales.scales.back().name = "Renamed"; // the chooser copies the table as it stands
    build(buildScalePage);
    auto* chooser = dynamic_cast<MultiBox*>(childWithCallback(scaleSelectCallback));
    ASSERT_NE(chooser, nullptr);
    expectFrameAt(chooser, 122);
    ASSERT_EQ(chooser->_items.size(), scales.scales.size());
    for (std::size_t i = 0; i < scales.scales.size(); ++i)
        EXPECT_EQ(chooser->_items[i], scales.scales[i].name);

    // The editor's note switches exist from the build on, so the first choice lights them.
    auto* editor = dynamic_cast<ScaleEditor*>(find("scl:state"));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->noteSwitch(0), nullptr);

    for (int i = int(scales.scales.size()) - 1; i >= 0; --i) {
        chooser->setValue(float(i));
        EXPECT_EQ(scales.selected, i);
        for (int p = 0; p < 12; ++p)
            EXPECT_EQ(editor->noteSwitch(p)->value() > 0.0f, scales.scales[std::size_t(i)].inScale[p] != 0);
    }

    // By touch: open the list, then pick its fourth row.
    h.tap(centreOf(chooser));
    for (int f = 0; f < 20; ++f) { // the tree, then the overlays, as the app draws a frame
        h.frame();
        h.window().drawOverlays(h.now());
        mainGraphics->flush();
    }
    ASSERT_TRUE(chooser->isOpen());
    const Point o = chooser->absoluteOrigin();
    h.tap({o.x + 20.0f, o.y + chooser->listTop() - chooser->_listScroll + 3.5f * float(chooser->_rowHeight)});
    EXPECT_EQ(scales.selected, 3);
}

TEST_F(SynthPage, RootChooserSetsTheRoot)
{
    build(buildScalePage);
    auto* root = dynamic_cast<MultiBox*>(childWithCallback(scaleRootCallback));
    ASSERT_NE(root, nullptr);
    expectFrameAt(root, 123);
    EXPECT_EQ(root->_items,
              (std::vector<std::string>{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}));
    root->setValue(7.0f);
    EXPECT_EQ(scales.root, 7);
}

TEST_F(SynthPage, TimbreListIsTheEnginesFinderAndShowsThirteenRowsOnTheSmallScreen)
{
    build(buildTimbrePage);
    ASSERT_EQ(page->_children.size(), 2u); // no backdrop picture on the small screen
    auto* list = dynamic_cast<TableWithCategories*>(find("pad:tab"));
    ASSERT_NE(list, nullptr);
    expectFrameAt(list, 94);
    EXPECT_EQ(list->_scroll.visibleRows, 13);
    EXPECT_EQ(list->_callback, emptyCallback);
    EXPECT_EQ(h.synth().timbreFinder, list);
    View* editor = find("tab:editor");
    ASSERT_NE(dynamic_cast<TableEditor*>(editor), nullptr);
    expectFrameAt(editor, 93);
    EXPECT_FLOAT_EQ(editor->value(), 0.5f);
}

TEST_F(SynthPage, XyPadStartsAtTheBottomCentreOverItsBackdrop)
{
    build(buildXyPadPage);
    ASSERT_EQ(page->_children.size(), 2u);
    View* backdrop = page->_children[0];
    EXPECT_EQ(backdrop->name(), "pad:bg");
    EXPECT_FALSE(backdrop->_touchEnabled);
    EXPECT_FLOAT_EQ(backdrop->_frame.x, Layout::instance()->pointX(28));
    auto* pad = dynamic_cast<XYPad*>(page->_children[1]);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->name(), "pad:xy");
    expectFrameAt(pad, 29);
    EXPECT_FLOAT_EQ(pad->normalisedOriginX(), 0.5f);
    EXPECT_FLOAT_EQ(pad->normalisedOriginY(), 1.0f);
}

} // namespace
