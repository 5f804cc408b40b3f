// The drop-down menu: opened by its owner, chooses only a highlighted row under the finger.
#include <gtest/gtest.h>

#include "PopupRig.h"

#include "gfx/Image.h"
#include "ui/Popup.h"

namespace {
int chosen = -1;
void choose(View* view, const std::string&) { chosen = int(view->value()); }
} // namespace

TEST(PopupMenu, OpensBesideItsAnchorAndChoosesOnlyAHighlightedRow)
{
    PopupRig rig;
    auto* menu = rig.h.add<Popup>(ViewRect{100, 100, 140, 68}, "menu");
    menu->_items = {"NEW", "OPEN", "SAVE"};
    menu->_closedFrame = ViewRect{-1000, -1000, 140, 68};
    menu->_callback = choose;
    menu->load();
    chosen = -1;

    // The owner opens it with a direct call (tap count 0).
    menu->onTouchBegin(0, rig.h.now(), Point{0, 0}, TouchInfo{}, 0);
    ASSERT_EQ(rig.window->modalPopup(), menu);
    EXPECT_TRUE(menu->_open);
    const float pointerW = float(menu->_pointer->width());
    EXPECT_FLOAT_EQ(menu->_frame.x, 100 + 140 - 8 + pointerW);
    EXPECT_FLOAT_EQ(menu->_frame.h, 30 * 4);
    const float x = menu->_frame.x + 20, top = menu->_frame.y;

    // Pressed on OPEN, slid off the menu and released there: nothing chosen, still open.
    rig.begin(x, top + 45);
    EXPECT_EQ(menu->_highlightedRow, 1.5f);
    rig.move(x + 500, top + 45);
    rig.end(x + 500, top + 45);
    EXPECT_EQ(chosen, -1);
    EXPECT_TRUE(menu->_open);
    EXPECT_EQ(rig.window->modalPopup(), menu);
    EXPECT_EQ(menu->_modal, 1);

    // A release on SAVE chooses it and parks the menu.
    rig.begin(x, top + 65);
    rig.end(x, top + 65);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(menu->value(), 2.0f);
    EXPECT_FALSE(menu->_open);
    EXPECT_EQ(menu->_frame.x, -1000.0f);
    EXPECT_EQ(menu->_modal, 0);

    // The next touch outside lets the window forget it; close parks it for good.
    rig.tap(10, 700);
    EXPECT_EQ(rig.window->modalPopup(), nullptr);
}
