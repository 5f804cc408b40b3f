/*
 * Shows the engine's eight timbre slots as rows with a play button, and turns touches into slot
 * choice, drag swaps and previews. A touch begin picks the slot under the finger or, in the play
 * column, starts a preview. Moves follow the finger unless a preview is playing. The end swaps the
 * two slots' timbre names when the drag changed slot, then points the timbre list at the slot's
 * timbre, opening its category on a double tap. The chosen slot is also written to
 * timbreEditorSlot. load builds the row and play pictures that draw uses.
 */
#include "ui/TableEditor.h"

#include <algorithm>
#include <utility>

#include "dsp/Synth.h"
#include "dsp/TimbreLoader.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/TableWithCategories.h"
#include "ui/Window.h"

int timbreEditorSlot = -1;

namespace {

// Screens with a scale above 1 get slightly shifted row geometry in load and draw.
bool retina() { return screenScale > 1.0f; }

int deviceClass()
{
    const Layout* layout = Layout::instance();
    // 0 when no layout exists; device class 1 drops the 10-point inset at the row ends.
    return layout ? layout->deviceClass() : 0;
}

} // namespace

TableEditor::TableEditor(const ViewRect& frame, Synth* synth, TableWithCategories* timbreList)
    : View(frame, 1.0f)
    , _synth(synth)
    , _timbreList(timbreList)
{
}

TableEditor::~TableEditor()
{
    delete _selectedRowImage;
    delete _rowImage;
    delete _playOff;
    delete _playOn;
}

TableWithCategories* TableEditor::timbreList() const
{
    if (_timbreList)
        return _timbreList;
    // Looked up on every call when no list was given. Null when the view is missing or is not a
    // TableWithCategories.
    return mainWindow ? dynamic_cast<TableWithCategories*>(mainWindow->findView("pad:tab")) : nullptr;
}

bool TableEditor::previewing() const { return _synth && _synth->previewing.load(); }

float TableEditor::playWidth() const { return _playOff ? float(_playOff->width()) : kPlayPictureWidth; }

int TableEditor::slotAt(float y) const
{
    const float h = rowHeight();
    // Truncates: at a row height of 40, y = 90 gives slot 2. The clamp puts touches above or below
    // the rows on slot 0 or slot 7, and the check on h covers a zero height.
    const int slot = h > 0.0f ? int(y / h) : 0;
    return std::clamp(slot, 0, kTimbreEditorSlots - 1);
}

std::string TableEditor::slotText(int slot) const
{
    std::string text;
    slotText(slot, text);
    return text;
}

void TableEditor::slotText(int slot, std::string& out) const
{
    out.clear();
    if (!_synth)
        return;
    // Indexes the engine's slot arrays directly, so slot must be 0..7.
    out += _synth->timbreCategories[slot];
    out += _synth->timbreNames[slot];
    if (_synth->timbreLoadStates[slot] == kTimbreStateError)
        out += " [invalid]";
    else if (_synth->timbreLoadStates[slot] == kTimbreStateMissing)
        out += " [missing]";
}

float TableEditor::slotTextRoom() const
{
    const float inset = deviceClass() == 1 ? 0.0f : 10.0f;
    // Worked: at a width of 320, an inset of 10 and a play picture of 58, the text gets 320 - 20 -
    // 20 - 58 = 222 points.
    return _frame.w - 2.0f * inset - 20.0f - playWidth();
}

const std::vector<std::string>& TableEditor::shownSlotTexts()
{
    for (int i = 0; i < kTimbreEditorSlots; ++i)
        slotText(i, _slotTexts[std::size_t(i)]);
    // The eight texts are rebuilt every frame, then fitted together through ShownRows at the slot
    // font size.
    return _shown.texts(_slotTexts, slotTextRoom(), kSlotFontSize);
}

void TableEditor::load()
{
    const float w = _frame.w;
    const float h = rowHeight();
    // Both pictures are drawn the same; the selected row differs only by the colour and alpha that
    // draw sets before drawing it.
    for (Image** target : {&_selectedRowImage, &_rowImage}) {
        // Deleted first, so a repeated load replaces the old picture.
        delete *target;
        Image* image = new Image(int(w), int(h));
        if (image->beginRender(true)) {
            image->setStrokeColor(1.0f, 1.0f, 1.0f, 1.0f);
            image->setLineWidth(2.0f);
            image->setFillColor(0.0f, 1.0f, 0.0f, 1.0f);
            if (retina())
                image->fillRoundedRect(Point{6.0f, 2.0f}, w - 4.0f, h - 4.0f, _cornerRadius);
            else
                image->fillRoundedRect(Point{2.0f, 2.0f}, w, h - 4.0f, _cornerRadius);
            image->endRender();
        }
        *target = image;
    }
    if (!_playOff)
        _playOff = new Image(std::string(kPlayOffPath));
    if (!_playOn)
        _playOn = new Image(std::string(kPlayOnPath));
    // Done at most once, and only after the list is found: the list moves down 1 point and is
    // shortened by 3.
    if (retina() && !_listAdjusted) {
        if (TableWithCategories* list = timbreList()) {
            list->_frame.y += 1.0f;
            list->_frame.h -= 3.0f;
            _listAdjusted = true;
        }
    }
    if (_image && _image->beginRender(true))
        _image->endRender();
    _backgroundColor = {0.1f, 0.1f, 0.1f};
}

void TableEditor::draw(double)
{
    Graphics* g = mainGraphics;
    if (!g)
        return;
    DrawState& s = g->state();
    // Row i starts at top + i × pitch. On a retina screen with a row height of 40, row 7 starts at
    // 2 + 7 × 39.2 = 276.4 instead of 1 + 7 × 40 = 281.
    const float top = retina() ? 2.0f : 1.0f;
    const float pitch = retina() ? rowHeight() - 0.8f : rowHeight();
    const float inset = deviceClass() == 1 ? 0.0f : 10.0f;

    for (int i = 0; i < kTimbreEditorSlots; ++i) {
        const float y = top + float(i) * pitch;
        Image* frame = i == _selectedSlot ? _selectedRowImage : _rowImage;
        // The selected slot is drawn green, the slot a drag started from dark, and the rest faint
        // white. The selected check comes first, so a slot that is both shows as selected.
        if (i == _selectedSlot) {
            s.r = 0.0f, s.g = 1.0f, s.b = 0.0f, s.a = 0.4f;
        } else if (i == _dragStartSlot) {
            s.r = s.g = s.b = 0.0f, s.a = 0.4f;
        } else {
            s.r = s.g = s.b = 1.0f, s.a = 0.1f;
        }
        if (frame)
            frame->draw(Point{0.0f, y});
        Image* play = i == _previewedSlot ? _playOn : _playOff;
        if (play) {
            s.r = s.g = s.b = s.a = 1.0f;
            // Centres the play picture on the row picture's height, rounded to whole points by
            // integer division.
            const int rowImageHeight = _rowImage ? _rowImage->height() : int(rowHeight());
            const float x = _frame.w - inset - float(play->width());
            play->draw(Point{x, y + float(rowImageHeight / 2 - play->height() / 2)});
        }
    }

    g->setFontSize(kSlotFontSize);
    s.a = 1.0f;
    const std::vector<std::string>& texts = shownSlotTexts();
    for (int i = 0; i < kTimbreEditorSlots; ++i) {
        if (i == _selectedSlot)
            s.r = s.g = s.b = 1.0f;
        else
            s.r = 0.0f, s.g = 0.9f, s.b = 0.0f;
        g->drawText(Point{inset + 10.0f + 2.0f * top, top + 5.0f + (float(i) + 0.5f) * pitch},
                    texts[std::size_t(i)]);
    }
}

void TableEditor::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    const int slot = slotAt(local.y);
    // The play column is the rightmost playWidth points. A touch there only previews, leaving the
    // selection and the drag start as they were.
    if (local.x >= _frame.w - playWidth()) {
        _previewedSlot = slot;
        if (_synth)
            _synth->startTimbrePreview(_synth->timbreNames[slot]);
        return;
    }
    // Touching a slot other than the selected one cancels a pending double tap.
    if (slot != _selectedSlot)
        _lastTapTime = 0.0;
    _selectedSlot = _dragStartSlot = slot;
    timbreEditorSlot = slot;
}

void TableEditor::onTouchMove(int, double, Point local, const TouchInfo&)
{
    if (previewing())
        return;
    // The drag start stays fixed while the highlight follows the finger, so the end can swap the
    // two slots.
    _selectedSlot = slotAt(local.y);
    timbreEditorSlot = _selectedSlot;
}

void TableEditor::onTouchEnd(int, double time, Point, const TouchInfo&)
{
    // Skipped while a preview plays, so releasing after a preview neither swaps nor changes the
    // list.
    if (!previewing() && _selectedSlot >= 0) {
        if (_dragStartSlot >= 0 && _selectedSlot != _dragStartSlot && _synth) {
            // Only the names are swapped; loadTimbres then reloads the timbres from them.
            std::swap(_synth->timbreNames[_selectedSlot], _synth->timbreNames[_dragStartSlot]);
            _synth->loadTimbres();
        }
        if (TableWithCategories* list = timbreList()) {
            list->_selectedName = _synth ? _synth->timbreNames[_selectedSlot] : std::string();
            // The list's selection and scroll target are cleared first. A timbre that is not in
            // the list, or one in a collapsed category on a single tap, therefore leaves nothing
            // selected.
            list->storeValue(-1.0f);
            list->_scrollTarget = -1;
            TableWithCategories::Row* row = list->findItem(list->_selectedName);
            // A second end within 0.5 s on the same slot, since begin zeroes _lastTapTime whenever
            // the slot changes.
            const bool doubleTap = _lastTapTime != 0.0 && time - _lastTapTime < kDoubleTapSeconds;
            if (row && doubleTap) {
                // A double tap opens the timbre's category and asks the list to scroll to its row.
                list->expand(row->parent);
                list->storeValue(float(row->index));
                list->_scrollTarget = row->index;
            } else if (row && !row->parent->collapsed) {
                list->storeValue(float(row->index));
            }
        }
    }
    // Recorded on every end, previews included, so the next end can be measured against it.
    _lastTapTime = time;
    // Every end stops a preview and clears the preview and drag marks, whichever branch ran.
    if (_synth)
        _synth->stopTimbrePreview();
    _previewedSlot = -1;
    _dragStartSlot = -1;
}
