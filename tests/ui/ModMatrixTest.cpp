// The mod-matrix widget: text access by cell, the slot header, and the rows the engine reads.
#include "support/WidgetHarness.h"

#include "dsp/ModNames.h"
#include "gfx/Layout.h"
#include "ui/ModMatrix.h"
#include "ui/MultiBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A chooser's value is the index of its item in these lists. For example, "pressure" is control 1
// and "lfo-rate" is destination 10.
const std::vector<std::string> kSources = {"off", "lfo", "mod", "position-x", "position-y", "path-width"};
const std::vector<std::string> kControls = {"off",       "pressure",   "velocity", "key-pitch", "mod-wheel",
                                            "pitch-bend", "accel-x",   "accel-y",  "accel-z",   "pencil-angle"};
const std::vector<std::string> kDestinations = {
    "off",         "filter-frequency", "filter-resonance", "filter-amount",    "filter-drive",
    "orbit-rate",  "orbit-x-amount",   "orbit-y-amount",   "path-rate",        "path-origin",
    "lfo-rate",    "lfo-shape",        "thick-detune",     "pitch-1-semitone", "pitch-5-semitone",
    "volume"};

// The matrix as the modulation page fills it: four slot pages of two knobs and three choosers.
struct Matrix {
    // Choosers fill columns 0, 2 and 4 of each row (source, control, destination), and value knobs
    // fill columns 1 and 3.
    explicit Matrix(WidgetHarness& h)
    {
        // The Layout is set up only when none exists, so one left by an earlier test is reused.
        if (!Layout::instance())
            Layout::init(1);
        matrix = h.add<ModMatrix>(ViewRect{100, 100, 384, 225}, "matrix");
        for (int r = 0; r < ModMatrix::kRows; ++r) {
            // Each slot page is added to the matrix before anything else, so page r is the
            // matrix's child r, and the header test reads the pages that way.
            View* page = h.add<View>(ViewRect{0, 40, 384, 185}, "", matrix);
            page->_drawSelf = false;
            page->_text = "SLOT " + std::to_string(r);
            const std::vector<std::string>* lists[3] = {&kSources, &kControls, &kDestinations};
            for (int k = 0; k < 3; ++k) {
                auto* box = h.add<MultiBox>(ViewRect{float(10 + 120 * k), 10, 100, 30}, "", page);
                box->_items = *lists[k];
                matrix->setCell(r, 2 * k, box);
            }
            for (int column : {1, 3}) {
                // Column 1 is placed at x 60 and column 3 at x 180. Both start at 0.5, which the
                // rows read back as their amounts.
                View* knob = h.add<View>(ViewRect{float(60 + 120 * (column / 2)), 100, 50, 50}, "", page);
                knob->storeValue(0.5f);
                matrix->setCell(r, column, knob);
            }
        }
        // One frame runs the first layout pass before the tests touch the matrix.
        h.frame();
    }
    ModMatrix* matrix = nullptr;
};

// The control chooser has no "poly-pressure" item. setCellText selects its "pressure" item (index
// 1), and cellText reports it as "poly-pressure".
TEST(ModMatrix, PressureIsPolyPressureToEveryoneButTheChooser)
{
    WidgetHarness h;
    Matrix m(h);
    m.matrix->setCellText(2, 2, "poly-pressure");
    EXPECT_EQ(m.matrix->cell(2, 2)->value(), 1.0f);  // "pressure"
    EXPECT_EQ(m.matrix->cellText(2, 2), "poly-pressure");
    m.matrix->setCellText(2, 2, "pressure");  // the chooser's own word is found too
    EXPECT_EQ(m.matrix->cellText(2, 2), "poly-pressure");

    m.matrix->setCellText(2, 4, "lfo-shape");
    EXPECT_EQ(m.matrix->cellText(2, 4), "lfo-shape");
    m.matrix->setCellText(2, 4, "no-such-destination");  // unknown: the cell keeps its item
    EXPECT_EQ(m.matrix->cellText(2, 4), "lfo-shape");
    m.matrix->setCellText(2, 4, "");
    EXPECT_EQ(m.matrix->cellText(2, 4), "lfo-shape");

    // Outside the item list, or no chooser at all: empty.
    m.matrix->setCellValue(1, 0, 17.0f);
    EXPECT_EQ(m.matrix->cellText(1, 0), "");
    m.matrix->setCellValue(1, 0, -1.0f);
    EXPECT_EQ(m.matrix->cellText(1, 0), "");
    EXPECT_EQ(m.matrix->cellText(1, 6), "");
    EXPECT_EQ(m.matrix->cellText(9, 0), "");
    m.matrix->setCellValue(0, 1, 0.8f);  // a knob: its own setValue
    EXPECT_EQ(m.matrix->cell(0, 1)->value(), 0.8f);
}

TEST(ModMatrix, TheLastEqualItemStaysSelected)
{
    WidgetHarness h;
    Matrix m(h);
    auto* box = static_cast<MultiBox*>(m.matrix->cell(3, 0));
    box->_items = {"off", "lfo", "mod", "lfo"};
    m.matrix->setCell(3, 0, box);
    // The variable is static so the lambda, which captures nothing, can reach it. It is cleared
    // because it outlives each run.
    static std::vector<float> picked;
    picked.clear();
    box->_callback = [](View* v, const std::string&) { picked.push_back(v->value()); };
    m.matrix->setCellText(3, 0, "lfo");
    // The callback fires for every item that matches, in order (1, then 3), so the last match
    // stays selected.
    EXPECT_EQ(picked, (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(box->value(), 3.0f);
}

TEST(ModMatrix, HeaderSelectsOneOfFourSlots)
{
    WidgetHarness h;
    Matrix m(h);
    struct Case {
        float x;
        int slot;
    };
    // The header spans x 100 to 484, or 384 / 4 = 96 points per slot. 96.5 points in gives slot 1
    // and 200 in gives slot 2. Both 383 and the right edge at 384 stay on slot 3.
    for (const Case c : {Case{100, 0}, Case{100 + 96.5f, 1}, Case{100 + 383, 3}, Case{100 + 384, 3}, Case{100 + 200, 2}}) {
        h.tap(Point{c.x, 110});
        EXPECT_EQ(m.matrix->currentSlot(), c.slot) << c.x;
    }
    // Naming the shown header picture lets the frame find it. It is drawn at x 102, 2 points in
    // from the matrix's left edge.
    h.nameImage(m.matrix->shownHeader(), "header");
    h.frame();
    for (int i = 0; i < ModMatrix::kRows; ++i)
        EXPECT_EQ(m.matrix->_children[i]->alpha(), i == 2 ? 1.0f : 0.0f);
    const WidgetFrame f = h.frame();
    ASSERT_EQ(f.picturesNamed("header").size(), 1u);
    EXPECT_EQ(f.picturesNamed("header")[0].x, 102.0f);

    // Another layout pass loads no pictures again and keeps the lit header of the slot shown.
    const Image* lit = m.matrix->shownHeader();
    // Forcing another layout pass must keep both the lit header and the selected slot.
    m.matrix->_needsLayout = true;
    h.frame();
    EXPECT_EQ(m.matrix->shownHeader(), lit);
    EXPECT_EQ(m.matrix->currentSlot(), 2);
}

TEST(ModMatrix, RowsFollowTheChoosersAsTheyChange)
{
    WidgetHarness h;
    Matrix m(h);
    ModMatrixRow rows[kNumModRows];
    m.matrix->readRows(rows);
    for (const ModMatrixRow& r : rows) {
        // An "off" destination reads as -1. amount1 is the 0.5 held by the knob in column 1.
        EXPECT_EQ(r.destination, -1);  // "off"
        EXPECT_EQ(r.source, kModSourceOff);
        EXPECT_EQ(r.amount1, 0.5f);
    }

    m.matrix->setCellText(1, 0, "position-y");
    m.matrix->setCellText(1, 2, "poly-pressure");
    m.matrix->setCellText(1, 4, "path-rate");
    // The knob in column 3 feeds amount2.
    m.matrix->setCellValue(1, 3, 0.9f);
    m.matrix->readRows(rows);
    EXPECT_EQ(rows[1].source, kModSourcePositionY);
    EXPECT_EQ(rows[1].control, kModControlPolyPressure);
    EXPECT_EQ(rows[1].destination, modDestinationIndex("path-rate"));
    EXPECT_EQ(rows[1].amount2, 0.9f);

    // A chooser being dragged holds a fractional index: the row follows its whole part.
    m.matrix->cell(1, 4)->storeValue(10.7f);
    m.matrix->readRows(rows);
    EXPECT_EQ(rows[1].destination, modDestinationIndex("lfo-rate"));

    // Names the engine does not know, and indices outside the list, count as off.
    auto* box = static_cast<MultiBox*>(m.matrix->cell(2, 4));
    // "wobble" is the third item but not a destination the engine knows. Indices 3 and -1 fall
    // outside the list, so all three read as -1.
    box->_items = {"off", "volume", "wobble"};
    m.matrix->setCell(2, 4, box);
    for (float v : {2.0f, 3.0f, -1.0f}) {
        box->storeValue(v);
        m.matrix->readRows(rows);
        EXPECT_EQ(rows[2].destination, -1) << v;
    }
    // "volume" sits at index 1 here, yet it resolves through the engine's own destination index.
    box->storeValue(1.0f);
    m.matrix->readRows(rows);
    EXPECT_EQ(rows[2].destination, modDestinationIndex("volume"));
}

} // namespace
