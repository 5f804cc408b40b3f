/*
 * A one-line editable text box. A touch puts the caret at the character boundary nearest the
 * finger. keyPressed refuses a key whose text would pass kMaxLength bytes or the room, and each
 * draw cuts the text to the room; both flash the text red for kFullFrames frames through
 * _fullFrames. The caret shows only while the box is focused and the window's blink counter is
 * positive.
 */
#include "ui/SimpleTextBox.h"

#include "util/StringUtil.h"

#include <cmath>
#include <cstdio>

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/Window.h"

namespace {
// The size is truncated to whole points, and nothing happens without graphics, so the width
// measurements that follow use whatever size was set last.
void useFontSize(float size)
{
    if (mainGraphics)
        mainGraphics->setFontSize(int(size));
}
} // namespace

SimpleTextBox::SimpleTextBox(const ViewRect& frame)
    : View(frame, 1.0f)
{
    _editableText = true;
}

void SimpleTextBox::load()
{
    // Paints the background as a rounded rectangle into the view's own picture. Without a picture,
    // or when rendering can't begin, the box keeps whatever picture it had.
    if (!_image || !_image->beginRender(true))
        return;
    _image->setFillColor(_backgroundColor.r, _backgroundColor.g, _backgroundColor.b, 1.0f);
    _image->fillRoundedRect(Point{0.0f, 0.0f}, _frame.w, _frame.h, _cornerRadius);
    _image->endRender();
}

void SimpleTextBox::placeCursor(float x)
{
    // A cursor of -1 means after the last character. The first distance is to the whole text plus
    // a space, so a touch past the end keeps -1. A prefix replaces the best only when strictly
    // closer, so on a tie the earlier boundary stays.
    _textCursor = -1;
    useFontSize(_fontSize);
    const std::string padded = _text + " ";
    float best = std::fabs(mainTextWidth(padded) - x);
    // Whole characters of the UTF-8 text only.
    for (std::size_t i = 0; i <= padded.size(); i = i < padded.size() ? nextCharBoundary(padded, i) : i + 1) {
        const float d = std::fabs(mainTextWidth(_text.substr(0, i)) - x);
        if (d < best) {
            best = d;
            _textCursor = int(previousCharBoundary(padded, i));
        }
    }
}

void SimpleTextBox::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    setValue(value());
    std::printf("#58::onTouchBegin> %s\n", (_text + " ").c_str());
    placeCursor(local.x);
}

void SimpleTextBox::onTouchMove(int, double, Point local, const TouchInfo&)
{
    placeCursor(local.x);
}

bool SimpleTextBox::keyPressed(int key)
{
    if (!_editableText)
        return false;
    // A cursor left beyond the text, for example after fitText shortened it, falls back to the
    // end.
    if (_textCursor > int(_text.size()))
        _textCursor = -1;
    const std::string typed = typedText(key);
    if (!typed.empty()) {
        std::string grown = _text;
        if (_textCursor < 0)
            grown += typed;
        else
            grown.insert(std::size_t(_textCursor), typed);
        useFontSize(_fontSize);
        // The key is consumed by returning true but not applied. Keys that type nothing skip this
        // check and go straight to View::keyPressed.
        if (int(grown.size()) > kMaxLength || mainTextWidth(grown) > textRoom()) {
            _fullFrames = kFullFrames;
            return true; // refused: the key is taken, the text stays as it is
        }
    }
    return View::keyPressed(key);
}

void SimpleTextBox::fitText()
{
    // Grows the kept prefix one whole UTF-8 character at a time while it still fits the room. Any
    // overflow is cut off, flashes red, and sends a cursor past the cut to the end.
    std::size_t fits = 0;
    while (fits < _text.size() && mainTextWidth(_text.substr(0, nextCharBoundary(_text, fits))) <= textRoom())
        fits = nextCharBoundary(_text, fits);
    if (fits < _text.size()) {
        _fullFrames = kFullFrames;
        _text.resize(fits);
        if (_textCursor >= int(fits))
            _textCursor = -1;
    }
}

void SimpleTextBox::draw(double frameTime)
{
    View::draw(frameTime);
    // The view's colour is bright white when focused and grey otherwise.
    _color = _focused ? ViewColor{1.0f, 1.0f, 1.0f} : ViewColor{0.7f, 0.7f, 0.7f};
    if (!mainGraphics)
        return;
    DrawState& s = mainGraphics->state();
    useFontSize(_fontSize);
    // The trim runs at the font size just set, so its widths match the text drawn below.
    fitText();
    if (_fullFrames > 0) {
        --_fullFrames;
        s.r = 0.6f, s.g = 0.0f, s.b = 0.0f;
    } else {
        s.r = _textColor.r, s.g = _textColor.g, s.b = _textColor.b;
    }
    mainGraphics->drawText(Point{8.0f, _frame.h / 2.0f + 6.0f}, _text);
    // The caret is a "|" drawn one point lower, just after the text before the cursor. With a
    // cursor of -1 it sits after the whole text.
    if (_focused && mainWindow && mainWindow->_caretBlink > 0) {
        const std::string before = _textCursor < 0 ? _text : _text.substr(0, std::size_t(_textCursor));
        s.r = 1.0f, s.g = 0.0f, s.b = 0.0f;
        mainGraphics->drawText(Point{mainTextWidth(before) + 7.0f, _frame.h / 2.0f + 7.0f}, "|");
    }
}
