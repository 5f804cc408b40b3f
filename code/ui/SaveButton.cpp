/*
 * Draws the preset name, or a red message for a number of drawn frames, and runs the hold-to-save
 * gesture. A touch left of the save area logs "presets" and toggles the panel "pad:root". A touch
 * on the save area starts a hold, and each drawn frame advances it until the threshold calls
 * askSavePresetAs once. A release before that ends the hold without asking. Positions come from
 * the layout instance, with zero values when it is absent.
 */
#include "ui/SaveButton.h"

#include <cstdio>

#include "ui/WidgetHooks.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/AlertPopup.h"
#include "ui/Popup.h"
#include "ui/Window.h"
#include "util/StringUtil.h"

namespace {

Point namePoint()
{
    const Layout* layout = Layout::instance();
    // Without a layout the name is drawn at the origin.
    return layout ? layout->point(SaveButton::kNamePoint) : Point{};
}

LayoutRect saveArea()
{
    const Layout* layout = Layout::instance();
    return layout ? layout->rect(SaveButton::kSaveAreaRect) : LayoutRect{};
}

void reportSaveNotAvailable(View* button, const std::string&)
{
    // The popup toggled is the button's grandparent, the view two levels up.
    if (View* popup = button && button->parent() ? button->parent()->parent() : nullptr)
        togglePopup(popup);
    if (widgetHooks.disableTextField)
        widgetHooks.disableTextField();
    // The text-field hook is optional, and the report is always printed.
    std::printf("Tessaro: saving presets is not available in this version.\n");
}

} // namespace

// The hook starts as the prompt that cannot save; assigning it replaces what every completed hold
// calls.
void (*SaveButton::askSavePresetAs)(const std::string& name) = askSavePresetAsNotYet;

void askSavePresetAsNotYet(const std::string& name)
{
    // Without the shared alert popup nothing is shown.
    if (sharedAlertPopup)
        AlertPopup::show(sharedAlertPopup, 1, name, "Save Preset As?", "Save", reportSaveNotAvailable);
}

SaveButton::SaveButton(const ViewRect& frame)
    : View(frame, 1.0f)
{
}

SaveButton::~SaveButton()
{
    delete _holdIndicator;
}

void SaveButton::load()
{
    const LayoutRect r = saveArea();
    delete _holdIndicator;
    // The fill takes the save area's size inside a 64 by 64 picture.
    _holdIndicator = new Image(64, 64);
    if (_holdIndicator->beginRender(true)) {
        _holdIndicator->setFillColor(1.0f, 1.0f, 1.0f, 1.0f);
        _holdIndicator->fillRoundedRect(Point{0.0f, 0.0f}, r.width, r.height, 4.0f);
        _holdIndicator->endRender();
    }
}

std::string SaveButton::shownName() const
{
    const Point p = namePoint();
    const LayoutRect r = saveArea();
    // Without graphics nothing can be measured, so the whole name is returned.
    if (!mainGraphics)
        return _text;
    mainGraphics->setFontSize(kFontSize);
    // The name must stop short of the save area: a 200-wide button with the name at x 10 and a
    // 40-wide area leaves 150.
    const float room = _frame.w - p.x - r.width;
    if (mainGraphics->textWidth(_text) <= room)
        return _text;
    // Its first 16 characters (not bytes: a cut inside a letter would draw a stray byte's box)
    // and "..."; fewer only where those would run out of the button over the views beside it,
    // as characters the face lacks do (each a box with its code, several letters wide).
    const float toEdge = _frame.w - p.x;
    std::size_t keep = utf8HeadBytes(_text, kShortNameLength);
    std::string shown = _text.substr(0, keep) + "...";
    // The shortened form may use the whole width right of the name point, save area included. It
    // steps back one character at a time until it fits, down to just "..." at zero.
    while (keep > 0 && mainGraphics->textWidth(shown) > toEdge) {
        keep = previousCharBoundary(_text, keep);
        shown = _text.substr(0, keep) + "...";
    }
    return shown;
}

void SaveButton::draw(double)
{
    const Point p = namePoint();
    const LayoutRect r = saveArea();
    Graphics* g = mainGraphics;
    if (g) {
        g->setFontSize(kFontSize);
        DrawState& s = g->state();
        s.r = _textColor.r, s.g = _textColor.g, s.b = _textColor.b, s.a = 1.0f;
    }
    // The timer is read before counting down, so a timer of 50 shows the message on 50 frames (50
    // down to 1), and the name returns on the frame that reads 0.
    const int before = _messageTimer;
    if (_messageTimer > 0)
        --_messageTimer;
    if (g) {
        DrawState& s = g->state();
        if (before < 1) {
            g->drawText(p, shownName());
        } else {
            s.r = 1.0f, s.g = 0.0f, s.b = 0.0f;
            g->drawText(p, _message);
        }
        // The text colour is restored after a red message.
        s.r = _textColor.r, s.g = _textColor.g, s.b = _textColor.b;
    }
    if (_holding) {
        // The count starts at 2 and is read before it grows. With a threshold of 50 it reaches 51
        // on the 50th drawn frame of the hold, and that frame asks.
        const int count = _holdCount++;
        if (_holdThreshold < count) {
            // An empty name ends the hold without asking.
            if (!_text.empty() && askSavePresetAs)
                askSavePresetAs(_text);
            _holding = false;
        }
        if (g && _holdIndicator) {
            // The indicator shows at half alpha over the save area, including on the frame that
            // completes the hold.
            g->state().a = 0.5f;
            _holdIndicator->draw(Point{r.x, r.y});
        }
    }
}

void SaveButton::showMessage(const std::string& message)
{
    // A message lasts as many frames as a hold takes.
    _messageTimer = _holdThreshold;
    _message = message;
    if (!mainGraphics)
        return;
    // A message may use the save area too (nothing is held while it shows), up to a small
    // margin inside the box; a wider one ends in "..." rather than run over the title beside
    // it. Whole UTF-8 characters only.
    constexpr float kMargin = 6.0f;
    // Unlike the name, a message may cover the save area, stopping 6 short of the right edge.
    const float room = _frame.w - namePoint().x - kMargin;
    mainGraphics->setFontSize(kFontSize);
    if (mainGraphics->textWidth(_message) <= room)
        return;
    size_t keep = _message.size();
    // The loop always drops at least one character before testing, because the full message is
    // already known not to fit.
    do
        keep = previousCharBoundary(_message, keep);
    while (keep > 0 && mainGraphics->textWidth(_message.substr(0, keep) + "...") > room);
    _message = _message.substr(0, keep) + "...";
}

void SaveButton::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    // Touches left of the save area never start a hold.
    if (local.x <= _frame.w - saveArea().width) {
        if (widgetHooks.logTabView)
            widgetHooks.logTabView("presets");
        if (mainWindow)
            if (View* panel = mainWindow->findView("pad:root"))
                togglePopup(panel);
        return;
    }
    _holding = true;
    // Each hold restarts its count, so an earlier partial hold adds nothing.
    _holdCount = 2;
    showMessage("hold to save");
}

void SaveButton::onTouchEnd(int, double, Point, const TouchInfo&)
{
    // An early release ends the hold, and any message keeps its remaining frames.
    _holding = false;
}

void Presets::close()
{
    // Closing a preset panel hides it through hidePopup.
    hidePopup(this);
}
