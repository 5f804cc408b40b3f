/*
 * Drives the app's scrolling text list. TableScroll turns touch begin, move and end into a row
 * offset and a velocity, and draw lets that velocity coast on each frame. The free functions paint
 * a list's picture and scroll dot, and bracket a list's drawing in a clip for any view that
 * scrolls this way. Table keeps its items and fits their texts through ShownRows each frame. A tap
 * whose steps never passed the slop selects a row through setValue; a drag ends in a flick
 * instead.
 */
#include "ui/Table.h"

#include <algorithm>
#include <cmath>

#include "gfx/Graphics.h"
#include "gfx/Image.h"

// ---- TableScroll ------------------------------------------------------------------------

void TableScroll::begin(float y)
{
    lastY = previousY = y;
    velocity = 0.0f;
    moved = false;
}

bool TableScroll::move(float y, double time, int count, float viewHeight)
{
    // Positive when the finger moves up, which scrolls toward later rows.
    const float d = lastY - y;
    const bool big = std::fabs(d) > kTapSlop;
    if (big)
        moved = true;
    previousY = lastY;
    lastY = y;
    lastMoveTime = time;
    // Scaled so that a drag across the whole view height moves visibleRows rows: at height 300
    // with 15 rows, 20 points of drag move one row. A list with fewer rows than visibleRows does
    // not scroll.
    if (count >= visibleRows && viewHeight > 0.0f)
        offset = std::clamp(offset + float(visibleRows) * d / viewHeight, 0.0f, maxOffset(count));
    return big;
}

void TableScroll::flick(double time, float rowHeight)
{
    // A release more than 0.1 s after the last move means the finger rested, so no flick is added.
    // Otherwise the last step, converted to rows, adds to the velocity in rows per frame.
    const float distance = time - lastMoveTime > kFlickWindowSeconds ? 0.0f : previousY - lastY;
    if (rowHeight > 0.0f)
        velocity += distance / rowHeight;
}

void TableScroll::coast(int count)
{
    if (count >= visibleRows)
        offset = std::clamp(offset + velocity, 0.0f, maxOffset(count));
    // At a friction of 0.9 per frame, a velocity of 1 row falls below 0.01 after 44 frames and is
    // then set to rest.
    velocity *= kFriction;
    if (std::fabs(velocity) < kRestVelocity)
        velocity = 0.0f;
}

float TableScroll::rowAt(float y, float rowHeight, int count) const
{
    // Worked: with a row height of 20, an offset of 2.5 and y = 30, the result is 1.5 + 2.5 = 4.0,
    // which is row 4.
    return std::clamp(y / rowHeight + offset, 0.0f, float(count - 1));
}

// ---- pictures -----------------------------------------------------------------------------

void paintTablePicture(View& view)
{
    Image* image = view._image;
    if (!image || !image->beginRender(true))
        return;
    const ViewColor& bg = view._backgroundColor;
    const float w = view._frame.w;
    const float h = view._frame.h;
    image->setFillColor(bg.r, bg.g, bg.b, 1.0f);
    image->fillRoundedRect(Point{0.0f, 0.0f}, w, h, view._cornerRadius);
    image->setStrokeColor(0.0f, 0.5f, 0.0f, 1.0f);
    image->setLineWidth(2.0f);
    image->drawLine(Point{w - 8.0f, 8.0f}, Point{w - 8.0f, h - 8.0f});
    image->endRender();
}

Image* makeTableScrollDot()
{
    Image* dot = new Image(10, 10);
    if (dot->beginRender(true)) {
        dot->setFillColor(0.0f, 0.9f, 0.0f, 1.0f);
        dot->drawDot(Point{4.5f, 4.0f}, 3.5f);
        dot->endRender();
    }
    return dot;
}

bool beginListDraw(View& view)
{
    Graphics* g = mainGraphics;
    if (!g)
        return false;
    g->pushClip(ClipRect{0.0f, 0.0f, view._frame.w, view._frame.h}); // pushClip adds the translation
    DrawState& s = g->state();
    s.r = s.g = s.b = 1.0f;
    if (Image* image = view._image) {
        s.a = view.alpha() * 0.75f;
        image->drawScaled(Point{0.0f, 0.0f}, view._frame.w / float(image->width()),
                          view._frame.h / float(image->height()));
    }
    g->setFontSize(int(view._fontSize));
    s.a = view.alpha();
    return true;
}

void endListDraw()
{
    if (mainGraphics)
        mainGraphics->popClip();
}

void drawTableScrollDot(const View& view, Image* dot, const TableScroll& scroll, int count)
{
    if (!dot || !mainGraphics || count <= scroll.visibleRows)
        return;
    DrawState& s = mainGraphics->state();
    s.r = s.g = s.b = 1.0f;
    s.a = view.alpha();
    // Maps an offset of 0..maxOffset to y = 4..h - 12, so the 10-point dot stays inside the box.
    // maxOffset is above 0 here because the guard above requires count to exceed visibleRows.
    const float y = scroll.offset / scroll.maxOffset(count) * (view._frame.h - 16.0f) + 4.0f;
    dot->draw(Point{view._frame.w - 12.0f, y});
}

// ---- Table --------------------------------------------------------------------------------

namespace {
// Shown in place of a "." item when _showDotAsUncategorized is set; the item itself stays ".".
const std::string kUncategorizedRow = "<uncategorized>";
} // namespace

Table::Table(const ViewRect& frame)
    : View(frame, 1.0f)
{
    _backgroundColor = {0.0f, 0.0f, 0.0f};
}

Table::~Table()
{
    delete _scrollDot;
}

void Table::load()
{
    paintTablePicture(*this);
    if (!_scrollDot)
        _scrollDot = makeTableScrollDot();
}

void Table::draw(double)
{
    if (!beginListDraw(*this))
        return;
    Graphics* g = mainGraphics;
    DrawState& s = g->state();
    const int count = itemCount();
    // Inertia advances once per drawn frame, before the rows are placed.
    _scroll.coast(count);

    // Truncated, so a value of -1 matches no row index and nothing shows as selected.
    const int selected = int(value());
    const std::vector<std::string>& rows = shownRows();
    _scroll.forEachVisibleRow(count, rowHeight(), [&](int index, float y) {
        const bool enabled = isItemEnabled(index);
        // An enabled selected row is drawn light grey, other enabled rows green, and disabled rows
        // dim green.
        if (index == selected && enabled) {
            s.r = s.g = s.b = 0.9f;
        } else {
            s.r = 0.0f;
            s.g = enabled ? 0.9f : 0.33f;
            s.b = 0.0f;
        }
        g->drawText(Point{kRowTextLeft, y}, rows[std::size_t(index)]);
    });
    drawTableScrollDot(*this, _scrollDot, _scroll, count);
    endListDraw();
}

const std::string& Table::shownRowText(int index)
{
    return shownRows()[std::size_t(index)];
}

const std::vector<std::string>& Table::shownRows()
{
    const std::vector<std::string>* items = &_items;
    if (_showDotAsUncategorized) {
        // Refilled in place: the rows are drawn every frame.
        _drawnItems.resize(_items.size());
        for (std::size_t i = 0; i < _items.size(); ++i)
            _drawnItems[i] = _items[i] == "." ? kUncategorizedRow : _items[i];
        items = &_drawnItems;
    }
    return _shown.texts(*items, rowTextRoom(), int(_fontSize));
}

void Table::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    _scroll.begin(local.y);
}

void Table::onTouchMove(int, double time, Point local, const TouchInfo&)
{
    _scroll.move(local.y, time, itemCount(), _frame.h);
}

void Table::onTouchEnd(int, double time, Point local, const TouchInfo&)
{
    // A drag ends in a flick and never changes the selection.
    if (_scroll.moved) {
        _scroll.flick(time, rowHeight());
        return;
    }
    // An empty list keeps its value; this also keeps rowAt away from an upper bound of count - 1
    // below 0.
    if (!_items.empty())
        setValue(_scroll.rowAt(local.y, rowHeight(), itemCount()));
}

void Table::clearItems()
{
    _items.clear();
    _scroll.moved = false;
    _scroll.lastY = 0.0f;
    _scroll.velocity = 0.0f;
}

bool Table::isItemEnabled(int) const
{
    // Every row is enabled here; TableRandomCategories overrides this with its stored flags.
    return true;
}

int Table::selectByText(const std::string& text)
{
    int found = -1;
    for (int i = 0; i < itemCount(); ++i)
        if (_items[std::size_t(i)] == text)
            found = i;
    if (found >= 0)
        storeValue(float(found));
    return found;
}
