/*
 * The shared alert popup: a panel holding a text box, a message line, OK and CANCEL buttons and a
 * title, built once and set up again by each show call. In prompt mode (1) the text box takes
 * input and the message line stays empty for the box's full-note. Otherwise it is a notice: the
 * title goes in uppercase on the title line when it fits, or into the message text when it does
 * not. fitPanelToMessage then grows the panel downward for long messages. showInSharedAlert keeps
 * one pending follow-up, run once when either button closes the alert.
 */
#include "ui/AlertPopup.h"

#include <algorithm>
#include <cctype>

#include "gfx/Graphics.h"

#include "ui/WidgetHooks.h"
#include "ui/AlertMessage.h"
#include "ui/Label.h"
#include "ui/Popup.h"
#include "ui/Button.h"
#include "ui/SimpleTextBox.h"
#include "ui/Window.h"

// Until this is set, showInSharedAlert shows nothing and returns false.
AlertPopup* sharedAlertPopup = nullptr;

// Each byte is uppercased on its own; the cast to unsigned char keeps negative bytes from reaching
// std::toupper, where they are undefined.
std::string toUpperCase(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

namespace {
// The current font's width of s at a size (0 without a font); the drawing size is kept.
float titleTextWidth(int size, const std::string& s)
{
    if (!mainGraphics)
        return 0.0f;
    // The caller's font size is put back, so measuring never changes later drawing.
    const int previous = mainGraphics->fontSize();
    mainGraphics->setFontSize(size);
    const float width = mainGraphics->textWidth(s);
    mainGraphics->setFontSize(previous);
    return width;
}
} // namespace

bool alertTitleFits(const std::string& title, int fontSize)
{
    // Checked in uppercase because that is how the title is drawn; an empty title counts as one
    // empty line and fits.
    const std::string upper = toUpperCase(title);
    int lines = 0;
    std::size_t start = 0;
    while (start <= upper.size()) {
        const std::size_t end = upper.find('\n', start);
        const std::string line = upper.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (++lines > AlertPopup::kMaxTitleLines || titleTextWidth(fontSize, line) > AlertPopup::kTitleWidth)
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

void closePopupCallback(View* button, const std::string&)
{
    // The button's grandparent is the popup; it is toggled only while it is the modal popup, so a
    // second close cannot reopen it.
    View* panel = button ? button->parent() : nullptr;
    View* popup = panel ? panel->parent() : nullptr;
    if (popup && mainWindow && mainWindow->modalPopup() == popup)
        togglePopup(popup);
    if (widgetHooks.disableTextField)
        widgetHooks.disableTextField();
}

AlertPopup::AlertPopup(const ViewRect& frame)
    : View(frame, 1.0f)
{
    _backgroundColor = {0.0f, 0.0f, 0.0f};
    _panel = addPopupPanel(this, kPanelRect);
    _panelHome = _panel->_frame;

    _textBox = new SimpleTextBox(ViewRect{18, 48, 392, 33});
    _textBox->_fontSize = 20.0f;
    _textBox->_backgroundColor = {0.0f, 0.8f, 0.0f};
    _panel->addChild(_textBox);

    _message = new AlertMessage(kMessageFrame);
    _message->_box = _textBox;
    _panel->addChild(_message);

    _ok = addPopupButton(_panel, kOkFrame, "OK");
    _cancel = addPopupButton(_panel, kCancelFrame, "CANCEL");
    _title = addPopupTitle(_panel, ViewRect{210, 23, 216, 44}, "Save File?");

    if (mainWindow)
        mainWindow->setPromptOkButton(_ok);
}

void AlertPopup::fitPanelToMessage()
{
    // Each fit starts again from the home rects, so repeated shows do not pile up growth.
    ViewRect panel = _panelHome;
    ViewRect ok = kOkFrame;
    ViewRect cancel = kCancelFrame;
    const std::string text = _message->_text;
    if (!text.empty() && mainGraphics) {
        const std::size_t lines = wrapMessage(text, _message->_frame.w, kSmallestMessageSize, titleTextWidth).size();
        const float needed = float(lines) * messageLinePitch(kSmallestMessageSize);
        const float room = _frame.h - kScreenMargin - (panel.y + panel.h);
        // Example: 5 wrapped lines need 5 x 14.4 = 72; with a 50-high message frame, extra is 22,
        // cut to the room left above the screen margin.
        const float extra = std::clamp(needed - _message->_frame.h, 0.0f, std::max(room, 0.0f));
        panel.h += extra;
        ok.y += extra;
        cancel.y += extra;
        _message->_frame.h += extra;
    }
    // Only a changed height marks the panel for repainting.
    if (_panel->_frame.h != panel.h) {
        _panel->_frame = panel;
        _panel->_needsLayout = true; // its picture is repainted at the new size
    }
    _ok->_frame = ok;
    _cancel->_frame = cancel;
}

void AlertPopup::close()
{
    hidePopup(this);
}

void AlertPopup::show(AlertPopup* popup, int mode, const std::string& text, const std::string& title,
                      const std::string& okCaption, ViewCallback callback)
{
    if (!popup)
        return;
    // Titles of 31 bytes or more get size 15, shorter ones size 30.
    const int titleSize = title.size() < 31 ? 30 : 15;
    const bool titleFits = alertTitleFits(title, titleSize);
    if (mode == 1) {
        popup->_message->_frame = kPromptNoteFrame;
        popup->_message->_text.clear();
        popup->_textBox->_fullFrames = 0;
        popup->_textBox->setAlpha(0.7f);
        // The MIDI CC title gets the numeric field; any other prompt gets the plain one.
        void (*enable)(View*) = title == kMidiCcTitle ? widgetHooks.enableNumericTextField
                                                      : widgetHooks.enableTextField;
        if (enable)
            enable(popup->_ok);
    } else if (titleFits) {
        popup->_message->_frame = kMessageFrame;
        popup->_message->_text = text;
        popup->_textBox->setAlpha(0.0f);
    } else {
        // A notice with a path or a reason in it: it is read, not glanced at, so it keeps its
        // case and wraps inside the panel.
        popup->_message->_frame = kLongMessageFrame;
        popup->_message->_text = text.empty() ? title : title + "\n" + text;
        popup->_textBox->setAlpha(0.0f);
    }
    popup->_cancel->setAlpha(1.0f);
    popup->_textBox->_text = text;
    // A notice whose title did not fit carries it in the message, so the title line is cleared.
    if (titleFits)
        popup->_title->_text = toUpperCase(title);
    else if (mode == 1)
        popup->_title->_text = shortenMiddle(toUpperCase(title), kTitleWidth, titleSize, titleTextWidth);
    else
        popup->_title->_text.clear();
    popup->_ok->_text = toUpperCase(okCaption);
    // Both buttons go back to plain closing on each show, so an earlier call's callback never
    // carries over.
    popup->_ok->_callback = closePopupCallback;
    popup->_cancel->_callback = closePopupCallback;
    popup->_title->_fontSize = float(titleSize);
    if (mainWindow) {
        mainWindow->setFocusedView(popup->_textBox);
    } else {
        popup->_textBox->_focused = true;
    }
    popup->_textBox->_textCursor = -1;
    popup->fitPanelToMessage();
    if (callback)
        popup->_ok->_callback = callback;
    if (mainWindow && mainWindow->modalPopup() == popup)
        mainWindow->_modalPopup = nullptr; // shown again over itself: stays shown
    togglePopup(popup);
    popup->setAlpha(0.5f);
}

namespace {
// The follow-up of the message showInSharedAlert shows (one alert at a time).
void (*gPendingClose)() = nullptr;

void closeAndRun(View* button, const std::string& arg)
{
    closePopupCallback(button, arg);
    // Cleared before running, so the follow-up may itself show the alert with a new follow-up.
    void (*run)() = gPendingClose;
    gPendingClose = nullptr;
    if (run)
        run();
}
} // namespace

bool showInSharedAlert(const std::string& title, const std::string& message, void (*onClose)())
{
    if (!sharedAlertPopup)
        return false;
    // A later call replaces any follow-up not yet run.
    gPendingClose = onClose;
    AlertPopup::show(sharedAlertPopup, 0, message, title, "Ok", onClose ? closeAndRun : nullptr);
    // CANCEL closes the message too, with the same follow-up.
    if (onClose)
        sharedAlertPopup->_cancel->_callback = closeAndRun;
    return true;
}
