// The scrolling list, the randomiser's category list and the timbre list: taps, drags,
// flicks, selection by text, the "Skips" flags and folding, on a temporary "categories"
// folder with a user-defaults store of its own.
#include <gtest/gtest.h>

#include "PopupRig.h"

#include "dsp/Synth.h"
#include "ui/Table.h"
#include "ui/TableEditor.h"
#include "ui/TableRandomCategories.h"
#include "ui/TableWithCategories.h"

namespace {

int calls = 0;
float lastValue = 0.0f;
void countCall(View* view, const std::string&)
{
    ++calls;
    lastValue = view->value();
}

// A 10-row table of 100 x 200 points (rows 20 points high) at the window's origin.
struct TableCase : PopupRig {
    explicit TableCase(int items)
        : table(*h.add<Table>(ViewRect{0, 0, 100, 200}))
    {
        table._scroll.visibleRows = 10;
        for (int i = 0; i < items; ++i)
            table._items.push_back("item" + std::to_string(i));
        table.storeValue(-1.0f);
        table._callback = countCall;
        calls = 0;
    }
    Table& table;
};

} // namespace

TEST(Table, TapsSelectTheUnroundedClampedRowAndDragsScroll)
{
    struct Case {
        const char* what;
        int items;
        std::vector<float> path; // y of begin, moves..., end (x = 50)
        double endTime;          // moves at t = 0, 0.01, ...
        float value;             // after the end (-1 none)
        float offset;            // after the end and 80 frames of inertia
    };
    const Case cases[] = {
        {"tap on row 2", 30, {45, 45}, 0.0, 2.25f, 0.0f},
        {"tap below the last of fewer items than rows", 4, {190, 190}, 0.0, 3.0f, 0.0f},
        {"tap on the top edge", 30, {0, 0}, 0.0, 0.0f, 0.0f},
        {"2-point steps stay a tap", 30, {45, 47, 49, 51, 53}, 0.04, 2.65f, 0.0f},
        {"a 3-point step is a drag", 30, {45, 42, 42}, 0.5, -1.0f, 0.15f},
        {"fewer items than rows never scroll", 4, {150, 90, 30, 30}, 0.03, -1.0f, 0.0f},
        {"a flick glides on", 30, {150, 120, 90}, 0.05, -1.0f, 0.0f},
        {"a flick after a 0.1 s rest stops", 30, {150, 120, 90}, 0.2, -1.0f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableCase rig(c.items);
        rig.begin(50, c.path.front(), 0.0);
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            rig.move(50, c.path[i], 0.01 * double(i));
        rig.end(50, c.path.back(), c.endTime);
        EXPECT_FLOAT_EQ(rig.table.value(), c.value);
        EXPECT_EQ(calls, c.value >= 0.0f ? 1 : 0);
        for (int frame = 0; frame < 80; ++frame)
            rig.table.draw(0.0);
        if (std::string(c.what) == "a flick glides on")
            EXPECT_GT(rig.table._scroll.offset, 1.5f + 5.0f); // the flick carried it further
        else
            EXPECT_NEAR(rig.table._scroll.offset, c.offset, 1e-4f);
        EXPECT_EQ(rig.table._scroll.velocity, 0.0f); // inertia comes to rest
    }
}

TEST(Table, SelectByTextPicksTheLastEqualItemWithoutCallback)
{
    TableCase rig(0);
    rig.table._items = {"A", "B", "A"};
    EXPECT_EQ(rig.table.selectByText("A"), 2);
    EXPECT_EQ(rig.table.value(), 2.0f);
    EXPECT_EQ(rig.table.selectByText("C"), -1);
    EXPECT_EQ(rig.table.value(), 2.0f);
    EXPECT_EQ(calls, 0);
}

TEST(TableRandomCategories, SkipsFlagsAreReadToggledAndWrittenThrough)
{
    PopupRig rig;
    rig.timbre("loose.wav");
    rig.timbre("Bass/a.wav");
    rig.timbre("Keys/b.wav");
    rig.timbre("Empty/readme.txt");
    rig.timbre("Odd.wav/c.wav");     // a folder named like a timbre is a category
    rig.store.write("Bass", "true", "Skips");
    rig.store.write("Keys", "yes", "Skips"); // anything but "true" means used

    auto& list = *rig.h.add<TableRandomCategories>(ViewRect{0, 0, 100, 100}, "prst:rndlist", nullptr,
                                                   rig.categories());
    list._scroll.visibleRows = 10;
    ASSERT_EQ(list._items, (std::vector<std::string>{"<uncategorized>", "Bass", "Keys", "Odd.wav"}))
        << "the folder listing is expected in byte order";
    EXPECT_EQ(list.value(), -1.0f);
    const std::vector<bool> before{true, false, true, true};
    EXPECT_EQ(list._enabled, before);
    EXPECT_EQ(readUserDefault("Keys", "Skips"), "false");
    EXPECT_EQ(readUserDefault("<uncategorized>", "Skips"), "false");
    EXPECT_EQ(readUserDefault("Bass", "Skips"), "true");

    // Taps toggle (rows 10 points high) and leave no row selected; a drag toggles nothing.
    rig.tap(50, 15);
    EXPECT_TRUE(list.isItemEnabled(1));
    EXPECT_EQ(list.value(), -1.0f);
    EXPECT_EQ(readUserDefault("Bass", "Skips"), "false");
    rig.begin(50, 25);
    rig.move(50, 35);
    rig.end(50, 35);
    EXPECT_TRUE(list.isItemEnabled(2));

    // Turning all off turns category 0 back on and writes it.
    for (float y : {5.0f, 15.0f, 25.0f, 35.0f})
        rig.tap(50, y);
    EXPECT_EQ(list._enabled, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(readUserDefault("<uncategorized>", "Skips"), "false");
    EXPECT_EQ(readUserDefault("Odd.wav", "Skips"), "true");

    // Built again, the list keeps what was written.
    TableRandomCategories again(ViewRect{0, 0, 100, 100}, rig.categories());
    EXPECT_EQ(again._enabled, list._enabled);
}

TEST(TableRandomCategories, OnlyCategoryCannotBeTurnedOffAndEmptyFolderTakesNoTaps)
{
    PopupRig rig;
    rig.timbre("Pads/a.wav");
    auto& one = *rig.h.add<TableRandomCategories>(ViewRect{0, 0, 100, 100}, "", nullptr, rig.categories());
    rig.tap(50, 2);
    EXPECT_TRUE(one.isItemEnabled(0));
    EXPECT_EQ(readUserDefault("Pads", "Skips"), "false");
    one.removeFromParent();

    auto& none = *rig.h.add<TableRandomCategories>(ViewRect{0, 0, 100, 100}, "", nullptr,
                                                   rig.docs.file("no-such-folder"));
    rig.tap(50, 2);
    EXPECT_TRUE(none._items.empty());
    EXPECT_EQ(none.value(), -1.0f);
}

namespace {

// A timbre list of 10 rows of 20 points, wide enough for "<uncategorized>" whole, over:
// "<uncategorized>" {loose}, "Bass" {b1, b2}, "Keys" {k1, k2, k3}; all folded at first.
struct TimbreListRig : PopupRig {
    TimbreListRig()
    {
        timbre("loose.wav");
        timbre("Bass/b1.wav");
        timbre("Bass/b2.wav");
        timbre("Keys/k1.wav");
        timbre("Keys/k2.wav");
        timbre("Keys/k3.wav");
        timbre("Keys/x.wav/inner.wav"); // a folder named "x.wav" is not a timbre
        list = h.add<TableWithCategories>(ViewRect{0, 0, 200, 200}, "pad:tab", nullptr, categories(), synth);
        list->_scroll.visibleRows = 10;
        for (int i = 0; i < 8; ++i)
            synth->timbreNames[i] = "slot" + std::to_string(i);
        timbreEditorSlot = -1;
    }
    ~TimbreListRig() { timbreEditorSlot = -1; }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> names;
        for (const auto* row : list->_rows)
            names.push_back(row->name);
        return names;
    }
    float rowY(int index) const { return 20.0f * float(index) + 10.0f; }

    Synth* synth = &h.synth();
    TableWithCategories* list = nullptr;
};

} // namespace

TEST(TableWithCategories, FoldingRenumbersAndTheSelectionFollowsItsTimbre)
{
    TimbreListRig rig;
    TableWithCategories& list = *rig.list;
    ASSERT_EQ(rig.rows(), (std::vector<std::string>{"<uncategorized>", "Bass", "Keys"}));

    rig.tap(50, rig.rowY(2)); // unfold Keys
    ASSERT_EQ(rig.rows(), (std::vector<std::string>{"<uncategorized>", "Bass", "Keys", "k1", "k2", "k3"}));
    EXPECT_EQ(list.value(), -1.0f);

    timbreEditorSlot = 3;
    rig.tap(50, rig.rowY(4)); // k2 into slot 3
    EXPECT_EQ(rig.synth->timbreNames[3], "k2");
    EXPECT_EQ(list.value(), 4.0f);

    rig.tap(50, rig.rowY(1)); // unfolding Bass pushes k2 down; it stays lit on its new row
    EXPECT_EQ(rig.list->findItem("k2")->index, 6);
    EXPECT_EQ(list.value(), 6.0f);

    rig.tap(50, rig.rowY(4)); // folding k2's own category leaves no row selected
    ASSERT_EQ(rig.rows(), (std::vector<std::string>{"<uncategorized>", "Bass", "b1", "b2", "Keys"}));
    EXPECT_EQ(list.value(), -1.0f);

    // findItem never returns a category, also as the engine's finder, and a folded timbre
    // is still found.
    EXPECT_EQ(list.findItem("Bass"), nullptr);
    std::string category;
    EXPECT_TRUE(list.findTimbre("k3", category));
    EXPECT_EQ(category, "Keys");
    EXPECT_TRUE(list.findTimbre("loose", category));
    EXPECT_EQ(category, "<uncategorized>");
    EXPECT_FALSE(list.findTimbre("x", category));
    EXPECT_FALSE(list.findTimbre("Keys", category));
}

TEST(TableWithCategories, AHeldTimbrePreviewsAndChangesNoSlotAQuickTapAssigns)
{
    TimbreListRig rig;
    TableWithCategories& list = *rig.list;
    rig.tap(50, rig.rowY(1)); // unfold Bass: b1 at row 2
    timbreEditorSlot = 5;

    rig.begin(50, rig.rowY(2), 10.0);
    list.draw(10.29);
    EXPECT_FALSE(rig.synth->previewing.load());
    list.draw(10.3);
    EXPECT_TRUE(rig.synth->previewing.load());
    EXPECT_EQ(rig.synth->timbreNames[8], "b1");
    rig.end(50, rig.rowY(2), 10.4);
    EXPECT_FALSE(rig.synth->previewing.load());
    EXPECT_EQ(rig.synth->timbreNames[5], "slot5");
    EXPECT_EQ(list.value(), -1.0f);

    // A drag step over 2 points drops the pending preview.
    rig.begin(50, rig.rowY(2), 20.0);
    rig.move(50, rig.rowY(2) + 3, 20.1);
    list.draw(21.0);
    EXPECT_FALSE(rig.synth->previewing.load());
    rig.end(50, rig.rowY(2) + 3, 21.0);

    // A quick tap assigns, but only with a slot chosen in the editor.
    timbreEditorSlot = -1;
    rig.tap(50, rig.rowY(3), 30.0);
    EXPECT_EQ(list.value(), -1.0f);
    timbreEditorSlot = 5;
    rig.begin(50, rig.rowY(3), 31.0);
    list.draw(31.1);
    rig.end(50, rig.rowY(3), 31.2);
    EXPECT_EQ(rig.synth->timbreNames[5], "b2");
    EXPECT_EQ(list.value(), 3.0f);
    EXPECT_FALSE(rig.synth->previewing.load());
}

TEST(TableWithCategories, EmptyFolderGivesAnEmptyListThatIgnoresTaps)
{
    PopupRig rig;
    Synth* synth = &rig.h.synth();
    timbreEditorSlot = 0;
    const std::string before = synth->timbreNames[0];
    auto& list = *rig.h.add<TableWithCategories>(ViewRect{0, 0, 100, 200}, "", nullptr,
                                                 rig.docs.file("categories"), synth);
    rig.tap(50, 10);
    list.draw(1.0);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.value(), -1.0f);
    EXPECT_EQ(synth->timbreNames[0], before);
    timbreEditorSlot = -1;
}

TEST(TableWithCategories, TheEngineFindsTimbresThroughTheList)
{
    TimbreListRig rig;
    rig.docs.write("caches/.keep", "");
    rig.synth->setTimbreFolders(rig.docs.path() + "/", rig.docs.file("caches") + "/");
    rig.synth->setTimbreFinder(rig.list);
    rig.synth->timbreNames[0] = "k2";
    rig.synth->timbreNames[1] = "Keys";
    rig.synth->loadTimbres();
    EXPECT_EQ(rig.synth->timbreCategories[0], "Keys/");
    EXPECT_EQ(rig.synth->timbreLoadStates[1], 0); // a category is no timbre
    rig.synth->setTimbreFinder(nullptr);
}

TEST(TableWithCategories, DrawsFoldMarksAndLightsTheSelectedAndTheHeldRow)
{
    TimbreListRig rig;
    rig.tap(50, rig.rowY(1), 1.0); // unfold Bass
    timbreEditorSlot = 0;
    rig.tap(50, rig.rowY(3), 2.0); // b2 selected
    rig.begin(50, rig.rowY(2), 3.0); // b1 held
    const WidgetFrame f = rig.h.frame();
    struct Case {
        const char* text;
        float x, green;
        bool white;
    };
    const Case cases[] = {
        {"+", 5, 0.9f, false},  {"<uncategorized>", 20, 0.9f, false},
        {"-", 5, 0.9f, false},  {"b1", 20, 0.9f, false},
        {"b2", 20, 0.9f, true}, {"Keys", 20, 0.9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DrawnText* t = f.text(c.text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->point.x, c.x);
        EXPECT_EQ(t->state.g, c.green);
        EXPECT_EQ(t->state.r, c.white ? 0.9f : 0.0f);
    }
    EXPECT_EQ(f.text("b2")->point.y, float(20 / 2 + 5) + 3 * 20.0f); // row 3's baseline
    rig.end(50, rig.rowY(2), 3.1);
}

TEST(Table, ListInsideAMovedParentIsClippedToItsOwnRect)
{
    // A list below a panel away from the origin: its picture and rows show over its whole rect,
    // not cut to a rectangle moved by the panel's offset a second time.
    PopupRig rig;
    View* panel = rig.h.add<View>(ViewRect{60, 71, 400, 400});
    panel->_drawSelf = false;
    auto* table = rig.h.add<Table>(ViewRect{0, 36, 300, 260}, "list", panel);
    table->_scroll.visibleRows = 13;
    table->_items = {"one", "two"};
    rig.h.frame(); // builds the picture
    const WidgetFrame f = rig.h.frame();
    ASSERT_EQ(f.pictures.size() >= 1, true);
    const DrawnPicture& picture = f.pictures.front();
    EXPECT_FLOAT_EQ(picture.x, 60.0f);
    EXPECT_FLOAT_EQ(picture.y, 107.0f);
    EXPECT_FLOAT_EQ(picture.w, 300.0f);
    EXPECT_FLOAT_EQ(picture.h, 260.0f);
    if (rig.hasFont()) {
        // Text glyphs of the first row lie inside the list, and are not clipped away.
        ASSERT_NE(f.text("one"), nullptr);
        int glyphsInside = 0;
        for (const DrawnPicture& p : f.pictures)
            if (p.name.empty() && p.w > 0 && p.x >= 60.0f && p.x < 360.0f && p.y >= 107.0f && p.y < 130.0f)
                ++glyphsInside;
        EXPECT_GT(glyphsInside, 0);
    }
}
