// MultiBox: opening, picking and drawing of the drop-down list (see the header).
#include "ui/MultiBox.h"

#include <algorithm>

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/ViewPictureCache.h"
#include "ui/Window.h"

MultiBox::MultiBox(const ViewRect& frame) : View(frame, 1.0f)
{
    _opening.coefficient = kOpeningRate;
}

MultiBox::~MultiBox()
{
    viewPictureCache().release(_listImage);
}

void MultiBox::setValue(const float& value)
{
    View::setValue(value);
    _caption.clear();
}

float MultiBox::rowAt(float y) const
{
    if (_items.empty())
        return -1.0f;
    return std::clamp((y + _listScroll - listTop()) / float(_rowHeight), 0.0f, float(_items.size() - 1));
}

bool MultiBox::hitTest(Point local)
{
    if (!_open || !_listImage)
        return View::hitTest(local);
    const float top = listTop() - _listScroll;
    return local.x >= 0.0f && local.x <= float(_listImage->width()) && local.y >= top &&
           local.y <= top + float(_listImage->height());
}

void MultiBox::close()
{
    _opening.target = 0.0f;
}

void MultiBox::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    _touchStartY = local.y;
    if (!_open) {
        if (mainWindow)
            mainWindow->addOverlay(this);
        _opening.target = 1.0f;
        return;
    }
    if (_moved)
        return;
    const float row = rowAt(local.y);
    if (row >= 0.0f)
        setValue(float(int(row)));
    _opening.target = 0.0f;
}

void MultiBox::onTouchMove(int, double, Point local, const TouchInfo&)
{
    if (local.y != _touchStartY)
        _moved = true;
    if (!_moved || !_open)
        return;
    const float row = rowAt(local.y);
    if (row >= 0.0f)
        storeValue(row); // the highlight follows the finger; no callback until the release
}

void MultiBox::onTouchEnd(int, double, Point, const TouchInfo&)
{
    // A drag that ended before the list showed picks nothing, but must not leave the box
    // believing a drag is still going on (its next tap would then pick nothing either).
    const bool moved = _moved;
    _moved = false;
    if (!moved || !_open)
        return;
    setValue(float(int(value())));
    _opening.target = 0.0f;
}

void MultiBox::draw(double)
{
    Graphics& g = *mainGraphics;
    const float o = _opening.value;
    _opening.step();

    DrawState& state = g.state();
    state.r = state.g = state.b = 1.0f;
    state.a = o;
    const float top = listTop();
    if (o > kMinVisibleAlpha) {
        if (!_open) {
            if (mainWindow)
                mainWindow->addOverlay(this);
            _open = true;
        }
        if (_listImage) {
            viewPictureCache().paint(_listImage); // painted when a list is first opened
            _listImage->draw(Point{0.0f, top - _listScroll});
        }
    } else if (_open || (_overlay && _opening.target == 0.0f)) {
        // Closed: also when a close came before the list ever showed.
        if (mainWindow)
            mainWindow->removeOverlay(this);
        _open = false;
        _touchStartY = 0.0f;
    }

    g.setFontSize(int(_fontSize));
    const float w = _frame.w;
    const float h = _frame.h;
    const int selected = int(value());
    if (_open) {
        for (std::size_t i = 0; i < _items.size(); ++i) {
            const bool highlighted = int(i) == selected;
            state.r = highlighted ? 0.9f : 0.0f;
            state.g = 0.9f;
            state.b = highlighted ? 0.9f : 0.0f;
            g.drawTextAligned(Point{w * 0.5f, top + h * 0.5f - _listScroll + float(_rowHeight) * float(i)},
                              _items[i], true, true);
        }
    }

    state.r = 0.0f, state.g = 1.0f, state.b = 0.0f;
    state.a = _listCoversBox ? 1.0f - o : 1.0f;
    if (!_caption.empty())
        g.drawTextAligned(Point{w * 0.5f, h * 0.5f}, _caption, true, true);
    else if (selected >= 0 && std::size_t(selected) < _items.size() && value() >= 0.0f)
        g.drawTextAligned(Point{w * 0.5f, h * 0.5f}, _items[std::size_t(selected)], true, true);
}

void MultiBox::load()
{
    // Boxes of one width and item count show the same list picture: one texture between them.
    const int n = int(_items.size());
    PlainPicture list;
    list.imageW = Image::renderSide(int(_frame.w) + 32);
    list.imageH = Image::renderSide((n + 1) * _rowHeight + 32);
    list.x = 2.0f;
    list.y = 2.0f;
    list.w = _frame.w - 4.0f;
    list.h = float(n * _rowHeight + _rowHeight / 4);
    list.r = list.g = list.b = 0.0f;
    list.alpha = 0.9f;
    list.radius = 4.0f;
    Image* shared = viewPictureCache().acquire(list);
    viewPictureCache().release(_listImage);
    _listImage = shared;
}
