/*
 * Builds the green panels, buttons and titles of the shared prompt and browser, and the Popup
 * menu. A touch on a closed Popup opens it: it becomes the window's modal popup (closing any
 * other), moves its frame beside the anchor and grows to its background picture. Later touches
 * highlight a row, and a release on a highlighted row picks it and restores the closed frame. load
 * must run before the first opening, since the open size and the pointer come from its pictures,
 * and draw shows nothing while the menu is not modal.
 */
#include "ui/Popup.h"

#include <algorithm>

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Window.h"

void hidePopup(View* popup)
{
    // A null popup is ignored.
    if (!popup)
        return;
    popup->setAlpha(0.0f);
    popup->_modal = 0;
    // The window's modal popup is cleared only when it is this one, so another popup's claim
    // survives.
    if (mainWindow && mainWindow->_modalPopup == popup)
        mainWindow->_modalPopup = nullptr;
}

namespace {
constexpr ViewColor kPanelGreen{0.0f, 0.4f, 0.0f};
constexpr ViewColor kControlGreen{0.0f, 0.8f, 0.0f};
} // namespace

View* addPopupPanel(View* popup, int panelId)
{
    // The panel takes the layout rectangle as its frame inside the popup.
    const LayoutRect r = layoutRect(panelId);
    View* panel = popup->addChild(new View(ViewRect{r.x, r.y, r.width, r.height}));
    panel->_backgroundColor = kPanelGreen;
    return panel;
}

SimpleButton* addPopupButton(View* panel, const ViewRect& frame, const char* caption)
{
    auto* button = new SimpleButton(frame);
    button->_text = caption;
    button->_fontSize = 20.0f;
    button->_textColor = {0.0f, 0.0f, 0.0f};
    button->_backgroundColor = kControlGreen;
    panel->addChild(button);
    return button;
}

Label* addPopupTitle(View* panel, const ViewRect& frame, const char* text)
{
    auto* title = new Label(frame);
    title->_text = text;
    title->_fontSize = 30.0f;
    title->_textColor = kControlGreen;
    panel->addChild(title);
    return title;
}

Popup::Popup(const ViewRect& frame)
    : View(frame, 1.0f)
    , _closedFrame(frame)
{
}

Popup::~Popup()
{
    delete _background;
    delete _pointer;
}

float Popup::rowAt(float y) const
{
    // With no items the upper bound is max(-1, 0) = 0, so every y gives row 0. With a row height
    // of 30, y = 75 gives 2.5, and with three rows y = 100 gives 3.33, clamped to 2.
    return std::clamp(y / float(_rowHeight), 0.0f, float(std::max(rowCount() - 1, 0)));
}

void Popup::load()
{
    // The pointer is loaded once and kept, while the background is rebuilt on each load because
    // the width or the item count may have changed.
    if (!_pointer)
        _pointer = new Image(std::string(kPointerPath));
    delete _background;
    // The picture is one row taller than the filled rectangle: four rows of 30 give a 150-high
    // picture with 120 filled.
    _background = new Image(int(_frame.w), _rowHeight * (rowCount() + 1));
    // If rendering cannot begin, the picture stays unfilled.
    if (_background->beginRender(true)) {
        _background->setFillColor(0.0f, 0.0f, 0.0f, 1.0f);
        _background->fillRoundedRect(Point{0.0f, 0.0f}, _frame.w, float(_rowHeight * rowCount()), 4.0f);
        _background->endRender();
    }
}

void Popup::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    if (!_open) {
        if (mainWindow) {
            // Only one menu is open at a time, so another open menu is closed first.
            if (mainWindow->_modalPopup && mainWindow->_modalPopup != this)
                mainWindow->_modalPopup->close();
            mainWindow->_modalPopup = this;
        }
        _modal = 1;
        const float pointerW = _pointer ? float(_pointer->width()) : 0.0f;
        const float pointerH = _pointer ? float(_pointer->height()) : 0.0f;
        // The frame moves to the anchor's right edge less 8, plus the pointer's width. A 100-wide
        // anchor with a 20-wide pointer moves right by 112, and the pointer's middle lands 4 below
        // the anchor's middle.
        _frame.x += _frame.w - 8.0f + pointerW;
        _frame.y += _closedFrame.h / 2.0f + 4.0f - pointerH / 2.0f;
        // Without a background the open menu keeps the closed frame's size.
        if (_background) {
            _frame.w = float(_background->width());
            _frame.h = float(_background->height());
        }
        // The opening touch leaves nothing armed, so its release picks no row.
        _highlightedRow = -1.0f;
        _pressed = false;
    } else {
        // A touch on an open menu highlights and arms the row under it.
        _highlightedRow = rowAt(local.y);
        _pressed = true;
    }
    _open = true;
}

void Popup::onTouchMove(int, double, Point local, const TouchInfo&)
{
    // Each move disarms first, and only a point inside the frame re-arms. A release after dragging
    // out therefore picks nothing and leaves the menu open.
    _pressed = false;
    if (local.x >= 0.0f && local.x <= _frame.w && local.y >= 0.0f && local.y <= _frame.h) {
        _highlightedRow = rowAt(local.y);
        _pressed = true;
    }
}

void Popup::onTouchEnd(int, double, Point local, const TouchInfo&)
{
    if (!_pressed || _highlightedRow < 0.0f || _items.empty())
        return;
    // The row comes from the release point, truncated to a whole index, not from the stored
    // highlight.
    const float row = rowAt(local.y);
    setValue(float(int(row)));
    _open = false;
    // The window's modal popup is left as it is here, unlike in close.
    _frame = _closedFrame;
    _modal = 0;
}

void Popup::close()
{
    _open = false;
    _frame = _closedFrame;
    _modal = 0;
    if (mainWindow && mainWindow->_modalPopup == this)
        mainWindow->_modalPopup = nullptr;
    _highlightedRow = -1.0f;
    _pressed = false;
}

void Popup::draw(double)
{
    Graphics* g = mainGraphics;
    // A menu that is not modal draws nothing.
    if (!g || !_modal)
        return;
    DrawState& s = g->state();
    s.r = s.g = s.b = 1.0f;
    g->setFontSize(int(_fontSize));
    if (_pointer)
        _pointer->draw(Point{4.0f - float(_pointer->width()), 0.0f});
    if (_background)
        _background->draw(Point{0.0f, 0.0f});
    const float centre = _background ? float(_background->width()) / 2.0f : _frame.w / 2.0f;
    for (int i = 0; i < rowCount(); ++i) {
        // A row is lit only while armed.
        const bool lit = _pressed && int(_highlightedRow) == i;
        s.r = lit ? 0.9f : 0.0f;
        s.g = 0.9f;
        s.b = lit ? 0.9f : 0.0f;
        // Each row's text sits at 5/11 of its height: with rows of 30, about 13.6 + 30 × i.
        g->drawTextAligned(Point{centre, float(_rowHeight) * 5.0f / 11.0f + float(_rowHeight * i)},
                           _items[std::size_t(i)], true, true);
    }
}
