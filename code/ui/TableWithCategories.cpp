/*
 * Builds a two-level list of timbre categories and their timbres from a folder, draws the visible
 * rows with a scroll, and turns touches into folding, delayed previews and slot assignment. Every
 * row lives in _owned for the list's life, while _rows holds only the visible sequence. collapse
 * and expand rebuild _rows in place and renumber each row's index; order fixes a row's place in
 * allNames and in the shortened texts. Touch begin marks a held timbre row, draw starts its
 * preview once the delay has passed, and touch end folds a category or assigns a tapped timbre,
 * then always stops the preview.
 */
#include "ui/TableWithCategories.h"

#include <algorithm>
#include <cmath>

#include "dsp/Synth.h"
#include "dsp/TimbreCache.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/TableEditor.h"

TableWithCategories::TableWithCategories(const ViewRect& frame, const std::string& categoriesFolder,
                                         Synth* synth)
    : View(frame, 1.0f)
    , _synth(synth)
{
    _scroll.visibleRows = 12;
    _backgroundColor = {0.0f, 0.0f, 0.0f};
    _nameCache.max_load_factor(1.0f);
    // No row is selected at first: -1 is the no-selection value.
    storeValue(-1.0f);
    loadCategories(categoriesFolder);
}

TableWithCategories::~TableWithCategories()
{
    // Clears the engine's finder only while it still points at this list, so a finder set
    // elsewhere since is left in place.
    if (_synth && _synth->timbreFinder == this)
        _synth->setTimbreFinder(nullptr); // back to reading the folder
    delete _scrollDot;
}

void TableWithCategories::loadCategories(const std::string& categoriesFolder)
{
    for (const TimbreCategory& category : listTimbreCategories(categoriesFolder)) {
        addCategory(category.name);
        for (const std::string& timbre : category.timbres)
            addItem(timbre);
    }
    // Every category starts folded, so the list opens showing only the category rows, indexed 0,
    // 1, 2 and so on.
    for (Row* category : std::vector<Row*>(_categories))
        collapse(category);
}

TableWithCategories::Row* TableWithCategories::addCategory(const std::string& name)
{
    _owned.push_back(std::make_unique<Row>());
    Row* row = _owned.back().get();
    row->name = name;
    // index is the row's place in _rows before the push, and order is its place in _owned;
    // shownName and draw use order to pick the row's text out of allNames.
    row->index = rowCount();
    row->order = _owned.size() - 1;
    _rows.push_back(row);
    _categories.push_back(row);
    return row;
}

TableWithCategories::Row* TableWithCategories::addItem(const std::string& name)
{
    // A timbre needs a category to belong to, so before the first addCategory nothing is added and
    // null is returned.
    if (_categories.empty())
        return nullptr;
    _owned.push_back(std::make_unique<Row>());
    Row* row = _owned.back().get();
    row->name = name;
    row->parent = _categories.back();
    row->index = rowCount();
    row->order = _owned.size() - 1;
    _rows.push_back(row);
    row->parent->children.push_back(row);
    return row;
}

const std::vector<std::string>& TableWithCategories::allNames()
{
    _names.resize(_owned.size());
    for (std::size_t i = 0; i < _owned.size(); ++i)
        _names[i] = _owned[i]->name;
    return _names;
}

const std::string& TableWithCategories::shownName(const Row* row)
{
    // The shortened texts are worked out over every row's name together, so the row's order, not
    // its visible index, picks its text.
    return _shown.texts(allNames(), nameRoom(), int(_fontSize))[row->order];
}

void TableWithCategories::renumber()
{
    for (std::size_t i = 0; i < _rows.size(); ++i)
        _rows[i]->index = int(i);
}

void TableWithCategories::collapse(Row* category)
{
    if (!category || !category->isCategory() || category->collapsed)
        return;
    category->collapsed = true;
    // Drops the category's timbres from the visible sequence; they stay in children and _owned.
    // Example: [A, a1, a2, B] becomes [A, B], and renumber gives B index 1.
    _rows.erase(std::remove_if(_rows.begin(), _rows.end(), [category](Row* r) { return r->parent == category; }),
                _rows.end());
    renumber();
}

void TableWithCategories::expand(Row* category)
{
    if (!category || !category->isCategory() || !category->collapsed)
        return;
    category->collapsed = false;
    auto at = std::find(_rows.begin(), _rows.end(), category);
    if (at == _rows.end())
        return;
    // The timbres go back right after their category, in the order they were added.
    _rows.insert(at + 1, category->children.begin(), category->children.end());
    renumber();
}

TableWithCategories::Row* TableWithCategories::findItem(const std::string& name) const
{
    // Found rows are remembered by name; each Row is held by a unique_ptr in _owned, so a cached
    // pointer does not move when _owned grows.
    auto cached = _nameCache.find(name);
    if (cached != _nameCache.end())
        return cached->second;
    for (Row* category : _categories) {
        for (Row* timbre : category->children) {
            if (timbre->name == name) {
                _nameCache.emplace(name, timbre);
                return timbre;
            }
        }
    }
    return nullptr;
}

bool TableWithCategories::findTimbre(const std::string& name, std::string& category) const
{
    const Row* row = findItem(name);
    if (!row)
        return false;
    // findItem returns only timbre rows, whose parent is never null.
    category = row->parent->name;
    return true;
}

void TableWithCategories::clearSelection()
{
    _pendingRow = -1;
    storeValue(-1.0f);
    _scrollTarget = -1;
    _selectedName.clear();
}

void TableWithCategories::reselect()
{
    if (_selectedName.empty())
        return;
    const Row* row = findItem(_selectedName);
    // Puts the selection on the timbre's new index; when its category is folded, the value stays
    // as the caller left it.
    if (row && !row->parent->collapsed)
        storeValue(float(row->index));
}

void TableWithCategories::stopPreview()
{
    _pendingRow = -1;
    _pendingTime = 0.0;
    if (_synth)
        _synth->stopTimbrePreview();
}

void TableWithCategories::load()
{
    paintTablePicture(*this);
    if (!_scrollDot)
        _scrollDot = makeTableScrollDot();
}

void TableWithCategories::draw(double frameTime)
{
    const int count = rowCount();
    // Without a graphics context the scroll, the glide and the preview timer still advance; only
    // the painting is skipped.
    Graphics* g = beginListDraw(*this) ? mainGraphics : nullptr;
    _scroll.coast(count);

    if (_scrollTarget >= 0) {
        // A list shorter than one screen has nothing to scroll, so the glide is dropped and the
        // view goes back to the top.
        if (count < _scroll.visibleRows) {
            _scrollTarget = -1;
            _scroll.offset = 0.0f;
        } else {
            const float top = _scroll.maxOffset(count);
            // The goal puts the target row mid-screen, and each frame covers 30% of the remaining
            // distance. Example: with 12 visible rows and target 30 the goal is 24; from offset 0
            // the next offsets are 7.2, then 12.24, and so on until within 0.01.
            const float goal = std::clamp(float(_scrollTarget - _scroll.visibleRows / 2), 0.0f, top);
            _scroll.offset = std::clamp(goal * 0.3f + _scroll.offset * 0.7f, 0.0f, top);
            if (std::fabs(goal - _scroll.offset) < 0.01f)
                _scrollTarget = -1;
        }
    }

    if (g) {
        DrawState& s = g->state();
        const int selected = int(value());
        const std::vector<std::string>& shown = _shown.texts(allNames(), nameRoom(), int(_fontSize));
        _scroll.forEachVisibleRow(count, rowHeight(), [&](int index, float y) {
            const Row* row = _rows[std::size_t(index)];
            s.r = s.b = 0.0f;
            // Categories are bright green and timbres dim green; a held timbre shows bright green
            // and the selected row white.
            s.g = row->isCategory() ? 0.9f : 0.45f;
            if (index == _pendingRow)
                s.g = 0.9f;
            else if (index == selected)
                s.r = s.g = s.b = 0.9f;
            if (row->isCategory())
                g->drawText(Point{5.0f, y}, row->collapsed ? "+" : "-");
            g->drawText(Point{kNameLeft, y}, shown[row->order]);
        });
        drawTableScrollDot(*this, _scrollDot, _scroll, count);
        endListDraw();
    }

    // Fires once per hold: clearing _pendingTime stops a second start, while _pendingRow keeps its
    // highlight until the touch ends or scrolls.
    if (_pendingRow >= 0 && _pendingRow < count && _pendingTime != 0.0
        && frameTime - _pendingTime >= kPreviewDelaySeconds) {
        _pendingTime = 0.0;
        if (_synth)
            _synth->startTimbrePreview(_rows[std::size_t(_pendingRow)]->name);
    }
}

void TableWithCategories::onTouchBegin(int, double time, Point local, const TouchInfo&, unsigned)
{
    _touchBeginTime = time;
    _scroll.begin(local.y);
    _pendingRow = -1;
    _scrollTarget = -1;
    if (_rows.empty())
        return;
    // Only a timbre row arms the preview; a touch on a category only starts a possible scroll.
    const int index = int(_scroll.rowAt(local.y, rowHeight(), rowCount()));
    if (!_rows[std::size_t(index)]->isCategory()) {
        _pendingRow = index;
        _pendingTime = time;
    }
}

void TableWithCategories::onTouchMove(int, double time, Point local, const TouchInfo&)
{
    // When the scroll reports the touch as a scroll move, the held row is dropped and any preview
    // is stopped.
    if (_scroll.move(local.y, time, rowCount(), _frame.h))
        stopPreview();
}

void TableWithCategories::onTouchEnd(int, double time, Point local, const TouchInfo&)
{
    // A touch that scrolled ends as a flick; only a still touch acts on the row under it.
    if (_scroll.moved) {
        _scroll.flick(time, rowHeight());
    } else if (!_rows.empty()) {
        Row* row = _rows[std::size_t(_scroll.rowAt(local.y, rowHeight(), rowCount()))];
        if (row->isCategory()) {
            // The selection is cleared before folding changes the indices; reselect then puts it
            // back on the selected timbre if that timbre is still visible.
            storeValue(-1.0f);
            if (row->collapsed) {
                expand(row);
            } else {
                collapse(row);
                // Folding can leave fewer rows than fit on screen, so the offset is reset to the
                // top.
                if (rowCount() < _scroll.visibleRows) {
                    _scrollTarget = -1;
                    _scroll.offset = 0.0f;
                }
            }
            reselect();
        } else {
            const bool previewing = _synth && _synth->previewing.load();
            const int slot = timbreEditorSlot;
            // While the engine reports a preview, or no valid editor slot is chosen, lifting the
            // finger assigns nothing and only stops the preview below.
            if (!previewing && slot >= 0 && slot < kTimbreEditorSlots) {
                storeValue(float(row->index));
                _selectedName = row->name;
                if (_synth) {
                    _synth->timbreNames[slot] = row->name;
                    // The slot's timbre name is set first, then the engine reloads its timbres
                    // with it.
                    _synth->loadTimbres();
                }
            }
        }
    }
    // Every touch end clears the held row and stops the engine's preview, whatever happened above.
    stopPreview();
}
