#include "ui/AlertPopup.h"

#include <cctype>

#include "ui/WidgetHooks.h"
#include "ui/AlertMessage.h"
#include "ui/Label.h"
#include "ui/Popup.h"
#include "ui/Button.h"
#include "ui/SimpleTextBox.h"
#include "ui/Window.h"

AlertPopup* sharedAlertPopup = nullptr;

std::string toUpperCase(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

void closePopupCallback(View* button, const std::string&)
{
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

    _textBox = new SimpleTextBox(ViewRect{18, 48, 392, 33});
    _textBox->_fontSize = 20.0f;
    _textBox->_backgroundColor = {0.0f, 0.8f, 0.0f};
    _panel->addChild(_textBox);

    _message = new AlertMessage(kMessageFrame);
    _message->_box = _textBox;
    _panel->addChild(_message);

    _ok = addPopupButton(_panel, ViewRect{249, 108, 161, 40}, "OK");
    _cancel = addPopupButton(_panel, ViewRect{18, 108, 161, 40}, "CANCEL");
    _title = addPopupTitle(_panel, ViewRect{210, 23, 216, 44}, "Save File?");

    if (mainWindow)
        mainWindow->setPromptOkButton(_ok);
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
    if (mode == 1) {
        popup->_message->_frame = kPromptNoteFrame;
        popup->_message->_text.clear();
        popup->_textBox->_fullFrames = 0;
        popup->_textBox->setAlpha(0.7f);
        void (*enable)(View*) = title == kMidiCcTitle ? widgetHooks.enableNumericTextField
                                                      : widgetHooks.enableTextField;
        if (enable)
            enable(popup->_ok);
    } else {
        popup->_message->_frame = kMessageFrame;
        popup->_message->_text = text;
        popup->_textBox->setAlpha(0.0f);
    }
    popup->_cancel->setAlpha(1.0f);
    popup->_textBox->_text = text;
    popup->_title->_text = toUpperCase(title);
    popup->_ok->_text = toUpperCase(okCaption);
    popup->_ok->_callback = closePopupCallback;
    popup->_cancel->_callback = closePopupCallback;
    popup->_title->_fontSize = title.size() < 31 ? 30.0f : 15.0f;
    if (mainWindow) {
        mainWindow->setFocusedView(popup->_textBox);
    } else {
        popup->_textBox->_focused = true;
    }
    popup->_textBox->_textCursor = -1;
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
    gPendingClose = onClose;
    AlertPopup::show(sharedAlertPopup, 0, message, title, "Ok", onClose ? closeAndRun : nullptr);
    // CANCEL closes the message too, with the same follow-up.
    if (onClose)
        sharedAlertPopup->_cancel->_callback = closeAndRun;
    return true;
}
