// View: construction, the tree operations, the layout pass and default text editing.
// (Drawing and picture building live in ViewDraw.cpp.)
#include "ui/View.h"

#include "util/StringUtil.h"

#include <algorithm>

#include "ui/Window.h"
#include "util/Profiler.h"

View::View(const ViewRect& frame, float alpha)
    : _frame(frame), _clipFrame(frame), _homeFrame(frame), _alpha(alpha)
{
}

void View::setValue(const float& value)
{
    storeValue(value);
    if (_callback)
        _callback(this, "");
}

bool View::hitTest(Point local)
{
    const ViewRect& r = _useHomeFrame ? _homeFrame : _frame;
    return local.x >= 0.0f && local.x <= r.w && local.y >= 0.0f && local.y <= r.h;
}

void View::close() {}

void View::onTouchBegin(int, double, Point, const TouchInfo&, unsigned) {}

void View::onTouchMove(int, double, Point, const TouchInfo&) {}

void View::onTouchEnd(int, double, Point, const TouchInfo&) {}
void View::onTouchWithin(View*) {}

View* View::addChild(View* child)
{
    child->_parent = this;
    _children.push_back(child);
    return child;
}

bool View::removeFromParent()
{
    if (!_parent)
        return false;
    std::vector<View*>& siblings = _parent->_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end())
        return false;
    siblings.erase(it);
    _parent = nullptr;
    return true;
}

void View::detachChildren()
{
    for (View* child : _children) {
        child->detachChildren();
        child->_parent = nullptr;
    }
    _children.clear();
}

void View::detachFromTree()
{
    detachChildren();
    removeFromParent();
}

View* View::findByName(const std::string& name, View* start)
{
    if (!start)
        start = this;
    for (View* child : start->_children) {
        if (View* found = findByName(name, child))
            return found;
    }
    return start->_name == name ? start : nullptr;
}

Point View::absoluteOrigin() const
{
    Point p;
    for (const View* v = this; v; v = v->_parent) {
        p.x += v->_frame.x;
        p.y += v->_frame.y;
    }
    return p;
}

// Once start-up is done (the window's init-done flag), at most kMaxRebuildsPerFrame flagged views
// are rebuilt per frame; a flagged view over the budget keeps its flag and its whole subtree waits
// for the next frame, so a page full of new widgets is painted over a few frames.
void View::doLayout()
{
    // One constant scope name: building "view:doLayout <name>" per view would allocate every frame.
    ProfileScope scope("view:doLayout");
    if (_needsLayout) {
        Window* window = mainWindow;
        if (window && window->initDone()) {
            if (window->_rebuildCount++ >= Window::kMaxRebuildsPerFrame)
                return;
        }
        rebuildImage();
    }
    for (View* child : _children)
        child->doLayout();
}

// ---- default text editing (every view; acts only with _editableText) ----

bool View::keyPressed(int key)
{
    if (!_editableText)
        return false;
    const int length = int(_text.size());
    switch (key) {
    // The cursor moves, and deletes, by whole characters of the UTF-8 text (a name set by code
    // may hold letters of several bytes).
    case kKeyCursorRight:
        if (length > 0 && _textCursor != -1) {
            const std::size_t next = nextCharBoundary(_text, std::size_t(_textCursor));
            _textCursor = next >= std::size_t(length) ? -1 : int(next);
        }
        break;
    case kKeyCursorLeft:
        if (length > 0 && _textCursor != 0)
            _textCursor = int(previousCharBoundary(_text, _textCursor == -1 ? std::size_t(length) : std::size_t(_textCursor)));
        break;
    case kKeyDeleteForward:
        deleteForward();
        break;
    case kKeyBackspace:
        deleteBackward();
        break;
    default:
        // A character goes in whole; a control character is no typing (names end up in files).
        insertText(typedText(key));
        break;
    }
    _needsLayout = true;
    return true;
}

void View::deleteBackward()
{
    if (_text.empty()) {
        _textCursor = -1;
        return;
    }
    const int c = _textCursor;
    if (c == 0)
        return;
    if (c == -1 || c > int(_text.size())) {
        _text.resize(previousCharBoundary(_text, _text.size()));
        _textCursor = -1;
        return;
    }
    const std::size_t from = previousCharBoundary(_text, std::size_t(c));
    _text.erase(from, std::size_t(c) - from);
    _textCursor = int(from);
}

void View::deleteForward()
{
    if (_text.empty()) {
        _textCursor = -1;
        return;
    }
    const int c = _textCursor;
    if (c == -1 || c >= int(_text.size()))
        return;
    _text.erase(std::size_t(c), nextCharBoundary(_text, std::size_t(c)) - std::size_t(c));
    if (c == int(_text.size()))
        _textCursor = -1;
}

void View::insertText(const std::string& text)
{
    if (text.empty())
        return;
    const int c = _textCursor;
    if (c == -1 || c > int(_text.size())) {
        _text += text;
        _textCursor = -1;
        return;
    }
    _text.insert(std::size_t(c), text);
    _textCursor = c + int(text.size());
}

std::string typedText(int key)
{
    std::string text;
    const bool control = key < 0x20 || (key >= 0x7F && key <= 0x9F);
    if (!control)
        appendUtf8(text, char32_t(key)); // nothing for a surrogate or past U+10FFFF
    return text;
}
