// MultiBox: a drop-down choice box. It shows the selected item (or a caption); a touch opens a
// list of all items over the box (or below it), which fades in and becomes one of the window's
// overlays, so that it takes touches before the tree.
//
//   state   | event                 | effect
//   closed  | touch begin           | list opens (overlay); nothing is picked
//   open    | tap on a row          | that row is picked (callback); list closes
//   any     | drag, then release    | the row under the finger is highlighted while dragging
//           |                       | (value not rounded) and picked on release; list closes
//   open    | touch elsewhere       | the window asks the box to close; the touch goes on to
//           |                       | the view beneath
//
// The value is the selected index (a whole number while no touch is down). Main thread.
#pragma once

#include <string>
#include <vector>

#include "dsp/OnePole.h"
#include "ui/View.h"

class MultiBox : public View {
public:
    static constexpr float kOpeningRate = 0.3f;

    explicit MultiBox(const ViewRect& frame);
    ~MultiBox() override;

    // Stores the value, calls back and empties the caption.
    void setValue(const float& value) override;
    bool hitTest(Point local) override;
    void close() override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    // Steps the opening, joins or leaves the overlays, draws the list and the box text.
    void draw(double frameTime) override;
    // Makes the list picture for the current items (call again after changing them).
    void load() override;

    bool isOpen() const { return _open; }
    float opening() const { return _opening.value; }
    const Image* listImage() const { return _listImage; }
    // The top of the list in the box's coordinates.
    float listTop() const { return _listCoversBox ? 0.0f : float(_rowHeight); }

    Image* _listImage = nullptr; // owned
    bool _listCoversBox = true;
    int _rowHeight = 30;
    bool _moved = false;
    float _touchStartY = 0.0f;
    OnePole _opening; // how far the list is open, 0..1
    float _listScroll = 0.0f;
    bool _open = false;
    std::vector<std::string> _items;
    std::string _caption; // shown instead of the selected item while not empty

private:
    // The row index under a local y, clamped to the items; -1 without items.
    float rowAt(float y) const;
};
