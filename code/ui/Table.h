// Table: the app's scrolling list of text rows, with flick scrolling, tap selection and a
// scroll indicator. The value is the selection: its integer part is the selected row, -1 none.
//
// TableScroll holds the finger and inertia state that every scrolling list shares (this
// table and the timbre list), so both lists scroll, flick and tap alike.
//
// Time: the touch time stamps and the frame time of draw share the app's one clock; nothing
// here reads a clock of its own. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "ui/ShownRows.h"
#include "ui/View.h"

class Image;

// Finger tracking, flick and inertia of a list of `count` rows of which `visibleRows` show.
struct TableScroll {
    // A single move step larger than this (points) makes the touch a drag, not a tap.
    static constexpr float kTapSlop = 2.0f;
    // A flick counts only when the last move came at most this long before the release.
    static constexpr double kFlickWindowSeconds = 0.1;
    static constexpr float kFriction = 0.9f;
    static constexpr float kRestVelocity = 0.01f;

    float offset = 0.0f; // rows; the first visible row is its integer part
    int visibleRows = 15;
    bool moved = false;
    float lastY = 0.0f;
    float previousY = 0.0f;
    float velocity = 0.0f; // rows per frame
    double lastMoveTime = 0.0;

    void begin(float y);
    // Returns true when this step is larger than kTapSlop. viewHeight: the list's height.
    bool move(float y, double time, int count, float viewHeight);
    // After a move: adds the flick of the last step (none when the finger rested).
    void flick(double time, float rowHeight);
    // One frame of inertia.
    void coast(int count);
    // The row under local y, clamped to 0 .. count - 1 and not rounded.
    float rowAt(float y, float rowHeight, int count) const;
    float maxOffset(int count) const { return float(count - visibleRows); }

    // Calls row(index, y) for each row on screen, y being its text baseline.
    template <class RowFn>
    void forEachVisibleRow(int count, float rowHeight, RowFn row) const
    {
        const int h = int(rowHeight);
        for (int i = 0; i < count && i < visibleRows; ++i) {
            const int index = int(offset + float(i));
            if (index >= count)
                break;
            row(index, float(h / 2 + 5) - (offset - float(index)) * float(h));
        }
    }
};

// The list's picture (rounded box and scroll track) and the scroll indicator dot.
void paintTablePicture(View& view);
Image* makeTableScrollDot();
// Starts a list's frame: clip to the view, its picture at 3/4 of its alpha, the font in white
// at the view's size and alpha. endListDraw pops the clip. False (and nothing to pop) without
// a drawing context.
bool beginListDraw(View& view);
void endListDraw();
// The scroll indicator at the list's right edge; drawn only when the rows overflow.
void drawTableScrollDot(const View& view, Image* dot, const TableScroll& scroll, int count);

class Table : public View {
public:
    explicit Table(const ViewRect& frame);
    ~Table() override;

    void draw(double frameTime) override;
    void load() override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info,
                      unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;

    // Empties the items and the finger state; the offset and the value stay.
    virtual void clearItems();
    virtual bool isItemEnabled(int index) const;

    // Selects the last item equal to text (no callback) and returns its index; -1 and no
    // change when none is equal.
    int selectByText(const std::string& text);

    float rowHeight() const { return _frame.h / float(_scroll.visibleRows); }
    int itemCount() const { return int(_items.size()); }
    // The room a row's text has (points): from its left inset to clear of the scroll track.
    float rowTextRoom() const { return _frame.w - kRowTextLeft - kRowTextRightMargin; }
    // What row index shows: its item ("<uncategorized>" for "." with _showDotAsUncategorized),
    // or, where that is wider than the row's room at the list's font size, its start and its
    // end around "..." (names whose end tells them apart, such as "client:port" or
    // "... take 2.wav"), all rows together so that different items never read alike
    // (shortenRowsApart). The item itself stays what choosing the row gives. Kept until an
    // item, the room or the size changes, so a frame that changes nothing measures nothing.
    const std::string& shownRowText(int index);
    // What every row shows, as shownRowText.
    const std::vector<std::string>& shownRows();

    static constexpr float kRowTextLeft = 8.0f;
    static constexpr float kRowTextRightMargin = 14.0f; // the scroll track and its dot

    TableScroll _scroll;
    Image* _scrollDot = nullptr; // owned
    bool _showDotAsUncategorized = false;
    std::vector<std::string> _items;

private:
    std::vector<std::string> _drawnItems; // the items as rows name them ("." shown as a name)
    ShownRows _shown;
};

