#include "ui/AlertPopup.h"

#include <cctype>

#include "AppInterface.h"
#include "gfx/Layout.h"
#include "ui/Label.h"
#include "ui/Popup.h"
#include "ui/Button.h"
#include "ui/SimpleTextBox.h"
#include "ui/Window.h"

AlertPopup* sharedAlertPopup = nullptr;

namespace {

constexpr ViewColor kPanelGreen{0.0f, 0.4f, 0.0f};
constexpr ViewColor kControlGreen{0.0f, 0.8f, 0.0f};

SimpleButton* addCaptionButton(View* panel, const ViewRect& frame, const char* caption)
{
    auto* button = new SimpleButton(frame);
    button->_text = caption;
    button->_fontSize = 20.0f;
    button->_textColor = {0.0f, 0.0f, 0.0f};
    button->_backgroundColor = kControlGreen;
    panel->addChild(button);
    return button;
}

LayoutRect panelRect(int id)
{
    const Layout* layout = Layout::instance();
    return layout ? layout->rect(id) : LayoutRect{};
}

} // namespace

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
    shellDisableTextField();
}

AlertPopup::AlertPopup(const ViewRect& frame)
    : View(frame, 1.0f)
{
    _backgroundColor = {0.0f, 0.0f, 0.0f};
    const LayoutRect r = panelRect(kPanelRect);
    _panel = addChild(new View(ViewRect{r.x, r.y, r.width, r.height}));
    _panel->_backgroundColor = kPanelGreen;

    _textBox = new SimpleTextBox(ViewRect{18, 48, 392, 33});
    _textBox->_fontSize = 20.0f;
    _textBox->_backgroundColor = kControlGreen;
    _panel->addChild(_textBox);

    _ok = addCaptionButton(_panel, ViewRect{249, 108, 161, 40}, "OK");
    _cancel = addCaptionButton(_panel, ViewRect{18, 108, 161, 40}, "CANCEL");

    _title = new Label(ViewRect{210, 23, 216, 44});
    _title->_text = "Save File?";
    _title->_fontSize = 30.0f;
    _title->_textColor = kControlGreen;
    _panel->addChild(_title);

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
        popup->_textBox->setAlpha(0.7f);
        if (title == kMidiCcTitle)
            shellEnableNumericTextField(popup->_ok);
        else
            shellEnableTextField(popup->_ok);
    } else {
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
