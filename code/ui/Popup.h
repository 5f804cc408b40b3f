// Popup: a drop-down menu of text rows that opens next to its anchor (the four-track's
// project, track and clip menus). Its owner places it at the anchor and opens it by a direct
// call of onTouchBegin with tap count 0; the menu then becomes the window's modal popup. A
// release on a highlighted row chooses it (the value becomes the row and the callback runs)
// and parks the menu at its closed frame; a release anywhere else leaves it open.
//
// hidePopup is the one way the shared popups hide themselves.
#pragma once

#include <string>
#include <vector>

#include "ui/View.h"

class Image;

class Label;
class SimpleButton;

// Hides popup for good: alpha 0, modal flag cleared, and no longer the window's modal popup.
void hidePopup(View* popup);

// The parts of the shared prompt and browser: the green panel at a layout rectangle, caption
// buttons (size 20, black on light green) and the title (size 30, light green).
View* addPopupPanel(View* popup, int panelId);
SimpleButton* addPopupButton(View* panel, const ViewRect& frame, const char* caption);
Label* addPopupTitle(View* panel, const ViewRect& frame, const char* text);

class Popup : public View {
public:
    static constexpr const char* kPointerPath = "graphics/UI/4Track/LeftPointer.png";

    explicit Popup(const ViewRect& frame);
    ~Popup() override;

    void close() override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info,
                      unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override;

    int rowCount() const { return int(_items.size()); }
    // clamp(y / row height, 0, rows - 1)
    float rowAt(float y) const;

    Image* _background = nullptr; // owned
    int _rowHeight = 30;
    bool _open = false;
    ViewRect _closedFrame;
    Image* _pointer = nullptr; // owned
    float _highlightedRow = -1.0f;
    bool _pressed = false;
    std::vector<std::string> _items;
};
