// The timbre slot editor: choosing, dragging and previewing slots, and showing the chosen
// slot's timbre in the timbre list.
#include <gtest/gtest.h>

#include "PopupRig.h"

#include "dsp/Synth.h"
#include "dsp/TimbreLoader.h"
#include "gfx/Image.h"
#include "ui/TableEditor.h"
#include "ui/TableWithCategories.h"

namespace {

// Counts the engine's look-ups: every reload of the eight slots asks for each name once.
struct CountingFinder : TimbreFinder {
    bool findTimbre(const std::string&, std::string&) const override
    {
        ++lookups;
        return false;
    }
    mutable int lookups = 0;
};

// An editor of 8 rows of 20 points (160 high, 300 wide) beside a timbre list of
// "Bass" {b1, b2} and "Keys" {k1, k2}; slot i holds "t<i>", slot 1 "k2".
struct EditorRig : PopupRig {
    EditorRig()
    {
        timbre("Bass/b1.wav");
        timbre("Bass/b2.wav");
        timbre("Keys/k1.wav");
        timbre("Keys/k2.wav");
        docs.write("caches/.keep", "");
        synth->setTimbreFolders(docs.path() + "/", docs.file("caches") + "/");
        synth->setTimbreFinder(&finder);
        for (int i = 0; i < 8; ++i)
            synth->timbreNames[i] = "t" + std::to_string(i);
        synth->timbreNames[1] = "k2";
        list = h.add<TableWithCategories>(ViewRect{400, 0, 100, 200}, "pad:tab", nullptr, categories(), synth);
        list->_scroll.visibleRows = 2;
        editor = h.add<TableEditor>(ViewRect{0, 0, 300, 160}, "tab:editor", nullptr, synth);
        timbreEditorSlot = -1;
    }
    ~EditorRig() { timbreEditorSlot = -1; }
    static float rowY(int slot) { return 20.0f * float(slot) + 10.0f; }

    CountingFinder finder;
    Synth* synth = &h.synth();
    TableWithCategories* list = nullptr;
    TableEditor* editor = nullptr;
};

} // namespace

TEST(TableEditor, DragSwapsTwoSlotsAndReloadsOnce)
{
    EditorRig rig;
    rig.begin(50, EditorRig::rowY(2), 1.0);
    EXPECT_EQ(timbreEditorSlot, 2);
    rig.move(50, EditorRig::rowY(4), 1.1);
    rig.move(50, EditorRig::rowY(5), 1.2);
    EXPECT_EQ(timbreEditorSlot, 5);
    EXPECT_EQ(rig.finder.lookups, 0);
    rig.end(50, EditorRig::rowY(5), 1.3);
    EXPECT_EQ(rig.synth->timbreNames[2], "t5");
    EXPECT_EQ(rig.synth->timbreNames[5], "t2");
    EXPECT_EQ(rig.finder.lookups, 8); // one reload of the eight slots
    EXPECT_EQ(rig.editor->_selectedSlot, 5);
    EXPECT_EQ(rig.editor->_dragStartSlot, -1);
}

TEST(TableEditor, TouchesBelowTheLastRowGiveSlotSeven)
{
    EditorRig rig;
    rig.begin(50, 160.0f); // y = H
    EXPECT_EQ(timbreEditorSlot, 7);
    rig.end(50, 160.0f);
    rig.begin(50, EditorRig::rowY(0));
    rig.move(50, 5000.0f);
    EXPECT_EQ(rig.editor->_selectedSlot, 7);
    rig.end(50, 5000.0f);
    EXPECT_EQ(rig.synth->timbreNames[0], "t7");
    EXPECT_EQ(rig.synth->timbreNames[7], "t0");
    EXPECT_EQ(rig.synth->timbreNames[8], ""); // the preview slot's name is untouched
    EXPECT_EQ(rig.editor->slotAt(-30.0f), 0);
}

TEST(TableEditor, PlayButtonPreviewsItsSlotWithoutSelecting)
{
    EditorRig rig;
    rig.tap(50, EditorRig::rowY(2), 1.0);
    ASSERT_EQ(rig.editor->_selectedSlot, 2);
    rig.begin(300.0f - 10.0f, EditorRig::rowY(4), 2.0);
    EXPECT_TRUE(rig.synth->previewing.load());
    EXPECT_EQ(rig.synth->timbreNames[8], "t4");
    EXPECT_EQ(rig.editor->_previewedSlot, 4);
    EXPECT_EQ(rig.editor->_selectedSlot, 2);
    EXPECT_EQ(timbreEditorSlot, 2);
    // While it plays, moving changes nothing and lifting swaps nothing.
    rig.move(300.0f - 10.0f, EditorRig::rowY(6), 2.1);
    rig.end(300.0f - 10.0f, EditorRig::rowY(6), 2.2);
    EXPECT_EQ(rig.editor->_selectedSlot, 2);
    EXPECT_EQ(rig.synth->timbreNames[4], "t4");
    EXPECT_FALSE(rig.synth->previewing.load());
    EXPECT_EQ(rig.editor->_previewedSlot, -1);
}

TEST(TableEditor, SecondTapWithinHalfASecondUnfoldsAndGlidesToTheTimbre)
{
    EditorRig rig;
    TableWithCategories& list = *rig.list;
    rig.tap(50, EditorRig::rowY(1), 1.0); // "k2", its category folded: nothing lit
    EXPECT_EQ(list._selectedName, "k2");
    EXPECT_EQ(list.value(), -1.0f);
    EXPECT_TRUE(list._categories[1]->collapsed);

    rig.tap(50, EditorRig::rowY(1), 1.6); // too late for a double tap
    EXPECT_TRUE(list._categories[1]->collapsed);

    rig.tap(50, EditorRig::rowY(1), 2.0); // within 0.5 s of the last
    EXPECT_FALSE(list._categories[1]->collapsed);
    EXPECT_EQ(list.value(), 3.0f); // Bass, Keys, k1, k2
    EXPECT_EQ(list._scrollTarget, 3);
    for (int frame = 0; frame < 60 && list._scrollTarget >= 0; ++frame)
        list.draw(3.0);
    EXPECT_EQ(list._scrollTarget, -1);
    EXPECT_NEAR(list._scroll.offset, 2.0f, 0.01f); // k2 brought into view

    // Once unfolded, a single tap lights the row.
    list.storeValue(-1.0f);
    rig.tap(50, EditorRig::rowY(1), 5.0);
    EXPECT_EQ(list.value(), 3.0f);
}

TEST(TableEditor, RowsNameTheTimbreWithItsCategoryAndLoadState)
{
    EditorRig rig;
    struct Case {
        const char* category;
        const char* name;
        int state;
        const char* text;
    };
    const Case cases[] = {
        {"Keys/", "k2", kTimbreStateLoaded, "Keys/k2"},
        {"", "gone", kTimbreStateMissing, "gone [missing]"},
        {"Bass/", "bad", kTimbreStateError, "Bass/bad [invalid]"},
    };
    for (const Case& c : cases) {
        rig.synth->timbreCategories[3] = c.category;
        rig.synth->timbreNames[3] = c.name;
        rig.synth->timbreLoadStates[3] = c.state;
        EXPECT_EQ(rig.editor->slotText(3), c.text);
    }
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    // A text wider than the room keeps its start and its end around "..." within the room; a
    // short one shows whole.
    rig.synth->timbreCategories[3] = "";
    rig.synth->timbreNames[3] = std::string(80, 'm') + "END";
    rig.synth->timbreLoadStates[3] = kTimbreStateLoaded;
    const std::string cut = rig.editor->shownSlotTexts()[3];
    rig.graphics->setFontSize(TableEditor::kSlotFontSize);
    EXPECT_NE(cut.find("..."), std::string::npos) << cut;
    EXPECT_EQ(cut.substr(cut.size() - 3), "END") << cut;
    EXPECT_LE(rig.graphics->textWidth(cut), rig.editor->slotTextRoom()) << cut;
    EXPECT_EQ(rig.editor->shownSlotTexts()[1], rig.editor->slotText(1)); // "k2 [missing]"
}

TEST(TableEditor, DrawsEachSlotNameAndThePlayButtonOnItsRow)
{
    EditorRig rig;
    for (int i = 0; i < 8; ++i)
        rig.synth->timbreLoadStates[i] = kTimbreStateLoaded;
    rig.synth->timbreLoadStates[6] = kTimbreStateMissing;
    rig.tap(50, EditorRig::rowY(2), 1.0);
    rig.editor->resetSelection(); // a preset load: nothing lit, the editor slot stays
    EXPECT_EQ(timbreEditorSlot, 2);
    rig.tap(50, EditorRig::rowY(5), 2.0);
    const WidgetFrame f = rig.h.frame();
    // Small screen at scale 1: no inset, rows 20 apart from y = 1.
    for (int i = 0; i < 8; ++i) {
        const std::string name = i == 6 ? "t6 [missing]" : rig.synth->timbreNames[i];
        SCOPED_TRACE(name);
        const DrawnText* t = f.text(name);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->point.x, 12.0f);
        EXPECT_FLOAT_EQ(t->point.y, 1.0f + 5.0f + (float(i) + 0.5f) * 20.0f);
        EXPECT_EQ(t->state.r, i == 5 ? 1.0f : 0.0f); // the chosen slot in white
    }
    const float playW = float(rig.editor->_playOff->width());
    EXPECT_EQ(rig.editor->slotAt(EditorRig::rowY(7)), 7);
    // The play zone starts at the "off" picture's width from the right edge.
    rig.begin(300.0f - playW - 1.0f, EditorRig::rowY(3), 3.0);
    EXPECT_FALSE(rig.synth->previewing.load());
    rig.end(300.0f - playW - 1.0f, EditorRig::rowY(3), 3.0);
    rig.begin(300.0f - playW, EditorRig::rowY(3), 4.0);
    EXPECT_TRUE(rig.synth->previewing.load());
    rig.end(300.0f - playW, EditorRig::rowY(3), 4.0);
}
