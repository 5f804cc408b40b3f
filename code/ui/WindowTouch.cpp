// Window: routing of touches to views.
//
// A new touch goes to the modal popup when it lands inside it (and nowhere else), else to the first
// overlay that takes it, else into the tree. In the tree each candidate offers the touch to its
// children in list order before trying itself, so the deepest view that accepts the point gets it and,
// among overlapping siblings, the earlier one (drawn underneath) is asked first. Moves and the end of a
// touch go to the view that took its begin, whatever happened to that view since.
//
//   event  | slot state      | effect
//   begin  | empty           | routed; the accepting view is stored, touched, focused
//   begin  | 7 touches held  | refused: slot stays empty, its moves and end do nothing
//   begin  | holds a view    | the held touch ends there first (onTouchEnd), then routed as new
//   move   | holds a view    | onTouchMove with the point local to the view's current frame
//   end    | holds a view    | onTouchEnd; slot emptied, touched flag cleared, focus kept
//
// Once a begin is taken, the view that took it and every view above it hear of it
// (onTouchWithin): a page learns that the user acted on it.
#include "ui/Window.h"

#include <vector>

namespace {

bool validSlot(int slot)
{
    return slot >= 0 && slot < Window::kTouchSlots;
}

Point localPoint(const View* view, Point point)
{
    const Point origin = view->absoluteOrigin();
    return {point.x - origin.x, point.y - origin.y};
}

// The view that took a touch and each view above it hear of it (onTouchWithin); returns it.
View* tellAncestors(View* taker)
{
    for (View* v = taker; v; v = v->parent())
        v->onTouchWithin(taker);
    return taker;
}

} // namespace

View* Window::touchBegan(int slot, double time, Point point, const TouchInfo& info, int tapCount)
{
    if (!validSlot(slot))
        return nullptr;
    // A begin on a slot that still holds a touch (its end was lost on the way): that touch ends
    // first, so its view does not stay touched and the active count stays true.
    if (_touchSlots[std::size_t(slot)])
        touchEnded(slot, time, point, info);

    if (_modalPopup && _modalPopup != findView("pad:root")) {
        View* popup = _modalPopup;
        const Point origin = popup->absoluteOrigin();
        const float dx = point.x - origin.x;
        const float dy = point.y - origin.y;
        if (dx >= 0.0f && dx <= popup->_frame.w && dy >= 0.0f && dy <= popup->_frame.h)
            return tellAncestors(routeTouch(popup, slot, time, point, info, tapCount));
        popup->_modal = 0;
        popup->close();
        if (_modalPopup == popup)
            _modalPopup = nullptr;
    }

    // A copy: closing an overlay usually removes it from the set.
    const std::vector<View*> overlays(_overlays.begin(), _overlays.end());
    for (View* overlay : overlays) {
        if (View* taken = routeTouch(overlay, slot, time, point, info, tapCount))
            return tellAncestors(taken);
        overlay->close();
    }

    return tellAncestors(routeTouch(this, slot, time, point, info, tapCount));
}

View* Window::routeTouch(View* candidate, int slot, double time, Point point, const TouchInfo& info,
                         int tapCount)
{
    if ((candidate->_touched && !candidate->_multiTouch) || !candidate->isVisible())
        return nullptr;
    if (_focusedView) {
        _focusedView->_focused = false;
        _focusedView = nullptr;
    }
    if (_activeTouches >= kMaxActiveTouches || !candidate->_touchEnabled)
        return nullptr;

    for (View* child : candidate->_children) {
        if (_overlays.count(child))
            continue;
        if (View* taken = routeTouch(child, slot, time, point, info, tapCount))
            return taken;
    }

    if (candidate == this)
        return nullptr;
    Point local;
    {
        const Point parentOrigin = candidate->_parent ? candidate->_parent->absoluteOrigin() : Point{};
        const ViewRect& own = candidate->_useHomeFrame ? candidate->_homeFrame : candidate->_frame;
        local = {point.x - parentOrigin.x - own.x, point.y - parentOrigin.y - own.y};
    }
    if (!candidate->hitTest(local))
        return nullptr;

    if (candidate->_touchClippedByParent && candidate->_parent) {
        const View* parent = candidate->_parent;
        const Point p = localPoint(parent, point);
        if (p.x < 0.0f || p.x > parent->_frame.w || p.y < 0.0f || p.y > parent->_frame.h)
            return nullptr;
    }

    candidate->_touched = true;
    _focusedView = candidate;
    candidate->_focused = true;

    if (tapCount >= 2 && _midiLearn) {
        const int cc = ccForParam(candidate->_name);
        if (cc != -1 && _hooks.openCcPrompt)
            _hooks.openCcPrompt(candidate->_name, cc);
    }

    candidate->onTouchBegin(slot, time, local, info, unsigned(tapCount));

    _touchSlots[std::size_t(slot)] = candidate;
    ++_activeTouches;
    return candidate;
}

void Window::touchMoved(int slot, double time, Point point, const TouchInfo& info)
{
    if (!validSlot(slot))
        return;
    View* view = _touchSlots[std::size_t(slot)];
    if (!view)
        return;
    view->onTouchMove(slot, time, localPoint(view, point), info);
}

void Window::touchEnded(int slot, double time, Point point, const TouchInfo& info)
{
    if (!validSlot(slot))
        return;
    View* view = _touchSlots[std::size_t(slot)];
    if (!view)
        return;
    view->_touched = false;
    _touchSlots[std::size_t(slot)] = nullptr;
    --_activeTouches;
    if (view == _promptOkButton && _hooks.hideKeyboard)
        _hooks.hideKeyboard();
    view->onTouchEnd(slot, time, localPoint(view, point), info);
}
