// Window: construction, the command queue, the name cache, overlays, popup, MIDI learn and the frame's
// render. Touch routing is in WindowTouch.cpp.
#include "ui/Window.h"

#include <cassert>

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/GlApi.h"
#include "ui/Command.h"

Window* mainWindow = nullptr;

Window::Window(int width, int height)
    : View(ViewRect{0.0f, 0.0f, float(width), float(height)}, 1.0f),
      _mainThread(std::this_thread::get_id())
{
    _nameCache.max_load_factor(1.0f);
    // The tree pass appends here every frame; keep it from allocating in the frame loop.
    _onTopViews.reserve(64);
    if (!mainWindow)
        mainWindow = this;
}

Window::~Window()
{
    if (mainWindow == this)
        mainWindow = nullptr;
}

// The window paints nothing of its own; its canvas is only cleared to transparent, since a new
// render target's pixels are undefined until something is drawn into them.
void Window::load()
{
    if (_image && _image->beginRender(true))
        _image->endRender();
}

void Window::post(std::unique_ptr<Command> command)
{
    std::lock_guard<std::mutex> lock(_commandMutex);
    _commands.push_back(std::move(command));
}

std::size_t Window::queuedCommands()
{
    std::lock_guard<std::mutex> lock(_commandMutex);
    return _commands.size();
}

void Window::runCommands()
{
    if (queuedCommands() == 0)
        return;
    for (;;) {
        std::unique_ptr<Command> command;
        bool wasLast = false;
        {
            std::lock_guard<std::mutex> lock(_commandMutex);
            if (_commands.empty())
                return;
            command = std::move(_commands.front());
            _commands.pop_front();
            wasLast = _commands.empty();
        }
        command->execute(*this);
        command.reset();
        if (wasLast)
            return;
    }
}

View* Window::findView(const std::string& name)
{
    // The cache is written here; a lookup from the audio thread would race with it.
    assert(std::this_thread::get_id() == _mainThread && "Window::findView runs on the main thread only");
    auto it = _nameCache.find(name);
    if (it != _nameCache.end())
        return it->second;
    View* view = findByName(name);
    if (view)
        _nameCache.emplace(name, view);
    return view;
}

View* Window::touchSlot(int slot) const
{
    if (slot < 0 || slot >= kTouchSlots)
        return nullptr;
    return _touchSlots[std::size_t(slot)];
}

void Window::forgetView(View* view)
{
    for (View*& slot : _touchSlots) {
        if (slot == view) {
            slot = nullptr;
            --_activeTouches;
        }
    }
    if (_focusedView == view)
        _focusedView = nullptr;
    if (_modalPopup == view)
        _modalPopup = nullptr;
    _overlays.erase(view);
    std::erase(_midiLearnViews, view);
    std::erase(_onTopViews, view);
    std::erase_if(_nameCache, [view](const auto& entry) { return entry.second == view; });
}

void Window::setFocusedView(View* view)
{
    if (_focusedView)
        _focusedView->_focused = false;
    _focusedView = view;
    if (view)
        view->_focused = true;
}

void Window::addMidiLearnView(View* view)
{
    _midiLearnViews.push_back(view);
    view->setAlpha(_midiLearn ? 1.0f : 0.0f);
}

void Window::addOverlay(View* view)
{
    view->_overlay = true;
    _overlays.insert(view);
}

void Window::removeOverlay(View* view)
{
    view->_overlay = false;
    _overlays.erase(view);
}

void Window::toggleMidiLearn()
{
    _midiLearn = !_midiLearn;
    for (View* view : _midiLearnViews)
        view->setAlpha(_midiLearn ? 1.0f : 0.0f);
}

bool Window::togglePopup(View* popup)
{
    if (popup == _modalPopup) {
        popup->setAlpha(0.0f);
        popup->_modal = 0;
        _modalPopup = nullptr;
        return false;
    }
    popup->setAlpha(0.7f);
    if (_modalPopup)
        _modalPopup->close();
    _modalPopup = popup;
    popup->_modal = 1;
    return true;
}

int Window::ccForParam(const std::string& name) const
{
    if (_hooks.ccForParam)
        return _hooks.ccForParam(name);
    return name.empty() ? -1 : 255;
}

void Window::render(double frameTime)
{
    _rebuildCount = 0;
    _caretBlink = _caretBlink > 20 ? -10 : _caretBlink + 1;

    Graphics& g = *mainGraphics;
    g.resetViewport();
    gl().clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl().clear(GL_COLOR_BUFFER_BIT);
    DrawState& state = g.state();
    state.r = state.g = state.b = state.a = 1.0f;

    draw(frameTime);
    if (_modalPopup)
        _modalPopup->_skipInTreePass = true;
    drawTree(frameTime);
    if (_hooks.drawAfterTree)
        _hooks.drawAfterTree();

    for (View* view : _onTopViews) {
        const ViewRect& clip = view->_onTopClip;
        const bool clipped = clip.w != 0.0f || clip.h != 0.0f;
        if (clipped)
            g.pushClip(ClipRect{clip.x, clip.y, clip.w, clip.h});
        view->_onTop = false;
        drawAtAbsoluteOrigin(view, frameTime);
        view->_onTop = true;
        if (clipped)
            g.popClip();
    }
    _onTopViews.clear();

    if (_modalPopup) {
        g.flush();
        View* popup = _modalPopup;
        popup->_skipInTreePass = false;
        drawAtAbsoluteOrigin(popup, frameTime);
    }
}

// Views drawn outside their place in the tree (on-top views, the modal popup, overlays) are
// drawn from their absolute position, with their own frame restored afterwards.
void Window::drawAtAbsoluteOrigin(View* view, double frameTime)
{
    const ViewRect saved = view->_frame;
    const Point origin = view->absoluteOrigin();
    view->_frame.x = origin.x;
    view->_frame.y = origin.y;
    view->drawTree(frameTime);
    view->_frame.x = saved.x;
    view->_frame.y = saved.y;
}

void Window::drawOverlays(double frameTime)
{
    _overlayPass = true;
    // Drawn from a copy: an overlay may leave the set while it draws (a closing drop-down list).
    _overlaysDrawn.assign(_overlays.begin(), _overlays.end());
    for (View* view : _overlaysDrawn)
        drawAtAbsoluteOrigin(view, frameTime);
    _overlaysDrawn.clear();
    _overlayPass = false;
}

bool togglePopup(View* popup)
{
    return mainWindow ? mainWindow->togglePopup(popup) : false;
}

View* focusedView()
{
    return mainWindow ? mainWindow->focusedView() : nullptr;
}
