// ModMatrix: the cell table, text access for the patch files and the engine's row read.
#include "ui/ModMatrix.h"

#include "dsp/ModNames.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/MultiBox.h"

#include <algorithm>
#include <cmath>

namespace {
// Header pictures use consecutive layout ids: entry i of _headers is made from id 107 + i.
constexpr LayoutId kFirstHeaderId = 107;
// The control chooser says "pressure"; the patch files and the engine say "poly-pressure".
constexpr std::string_view kShownPressure = "pressure";
constexpr std::string_view kPolyPressure = "poly-pressure";

// Only this one name differs; every other item is passed on unchanged.
std::string_view engineName(std::string_view item) { return item == kShownPressure ? kPolyPressure : item; }
} // namespace

ModMatrix::ModMatrix(const ViewRect& frame) : View(frame, 1.0f) {}

ModMatrix::~ModMatrix()
{
    for (Image* header : _headers)
        delete header;
}

const ModMatrix::Cell* ModMatrix::cellAt(int row, int column) const
{
    // Cells are stored row after row: cell (r, c) is at r × kColumns + c.
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return nullptr;
    return &_cells[row * kColumns + column];
}

View* ModMatrix::cell(int row, int column) const
{
    const Cell* c = cellAt(row, column);
    return c ? c->view : nullptr;
}

void ModMatrix::setCell(int row, int column, View* view)
{
    auto* box = dynamic_cast<MultiBox*>(view);
    // A view that is not a MultiBox gets no items and an item count of 0, so engineIndexOf reads
    // every value of it as off.
    const std::vector<std::string>* items = box ? &box->_items : nullptr;
    if (!cellAt(row, column))
        return;
    Cell& c = _cells[row * kColumns + column];
    c.view = view;
    c.items = items;
    // Items past kMaxItems get no engine index; chooser values that reach them read as off.
    c.itemCount = items ? std::min(int(items->size()), kMaxItems) : 0;
    for (int i = 0; i < c.itemCount; ++i) {
        const std::string_view name = engineName((*items)[i]);
        int position = -1;
        switch (column) {
        // std::max lifts any lookup result below kModSourceOff up to it; the control column does
        // the same with kModControlOff.
        case kModColumnSource: position = std::max(modSourceIndex(name), int(kModSourceOff)); break;
        case kModColumnControl: position = std::max(modControlIndex(name), int(kModControlOff)); break;
        case kModColumnDestination: position = modDestinationIndex(name); break;  // "off": -1
        default: break;
        }
        // The table is filled once here, so readRows maps a chooser value to an engine index
        // without any name lookup.
        c.engineIndex[i] = std::int8_t(position);
    }
}

std::string_view ModMatrix::cellText(int row, int column) const
{
    const Cell* c = cellAt(row, column);
    if (!c || !c->view || !c->items || c->items->empty())
        return {};
    const float v = c->view->value();
    // Rejects NaN and rows past the end, as after a refill with fewer items.
    if (!(v >= 0.0f) || v >= float(c->items->size()))
        return {};
    return engineName((*c->items)[std::size_t(v)]);
}

void ModMatrix::setCellValue(int row, int column, float value)
{
    if (View* v = cell(row, column))
        v->setValue(value);
}

void ModMatrix::setCellText(int row, int column, std::string_view text)
{
    const Cell* c = cellAt(row, column);
    if (!c || !c->view || !c->items)
        return;
    const std::string_view wanted = text == kPolyPressure ? kShownPressure : text;
    // The loop does not stop at a match: each match calls setValue, and with duplicates the last
    // one stays.
    for (std::size_t i = 0; i < c->items->size(); ++i) {
        if ((*c->items)[i] == wanted)
            c->view->setValue(float(i));
    }
}

int ModMatrix::engineIndexOf(const Cell& c, int offValue) const
{
    if (!c.view)
        return offValue;
    const float v = c.view->value();  // one read: a chooser being dragged may change it
    // Value 5 with 5 items, a negative value or NaN all give the off value.
    if (!(v >= 0.0f) || v >= float(c.itemCount))
        return offValue;
    return c.engineIndex[int(v)];
}

void ModMatrix::readRows(ModMatrixRow out[kNumModRows]) const
{
    for (int r = 0; r < kNumModRows; ++r) {
        // An amount whose cell has no view keeps the row's default.
        ModMatrixRow row;
        const Cell* cells = &_cells[r * kColumns];
        // The destination's off is −1, while source and control have their own off constants.
        row.destination = engineIndexOf(cells[kModColumnDestination], -1);
        row.source = engineIndexOf(cells[kModColumnSource], kModSourceOff);
        row.control = engineIndexOf(cells[kModColumnControl], kModControlOff);
        if (cells[kModColumnAmount1].view)
            row.amount1 = cells[kModColumnAmount1].view->value();
        if (cells[kModColumnAmount2].view)
            row.amount2 = cells[kModColumnAmount2].view->value();
        out[r] = row;
    }
}

void ModMatrix::load()
{
    _headerZone = 32.0f;
    if (!_picturesLoaded) {
        _picturesLoaded = true;
        if (const Layout* layout = Layout::instance()) {
            for (int i = 0; i < kRows; ++i)
                _headers[i] = new Image(layout->imagePath(kFirstHeaderId + i));
        }
        // The first slot's header shows until a touch picks another.
        _shown = _headers[0];
    }
    if (_image && _image->beginRender(true))
        _image->endRender();
}

void ModMatrix::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    if (local.y >= band())
        return;  // the slot page's widgets take touches below the header
    // The header band is split into kRows equal parts; a touch at the right edge would give kRows,
    // which the clamp turns into the last slot.
    _currentSlot = int(std::clamp(local.x / _frame.w * float(kRows), 0.0f, float(kRows - 1)));
    _shown = _headers[_currentSlot];
}

void ModMatrix::draw(double frameTime)
{
    // The base view draws first, so the header picture lies over it.
    View::draw(frameTime);
    if (_children.empty() || !mainGraphics)
        return;
    // Only the child at the current slot's index is visible; the others stay in the tree at alpha
    // 0.
    for (int i = 0; i < int(_children.size()); ++i)
        _children[i]->setAlpha(i == _currentSlot ? 1.0f : 0.0f);
    DrawState& state = mainGraphics->state();
    // A white tint draws the header picture in its own colours.
    state.r = state.g = state.b = 1.0f;
    if (_shown)
        _shown->draw(Point{2.0f, 1.0f});
}
