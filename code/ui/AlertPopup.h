// AlertPopup: the one shared message box and text prompt: a title, a message line (in a
// message box) or a one-line text box (in a prompt), OK and CANCEL, on a dimmed full-screen backdrop. Made once by the main page's
// builder and reused by everything that asks the user (saving and deleting presets, the CC
// number prompt, the four-track's questions, the audio-copy rate alert).
//
// A caller shows it with AlertPopup::show and reads the typed text from the text box in its
// OK callback; a caller that replaces OK's callback closes the prompt itself (togglePopup).
#pragma once

#include <string>

#include "ui/View.h"

class AlertMessage;
class Label;
class SimpleButton;
class SimpleTextBox;

class AlertPopup : public View {
public:
    static constexpr int kPanelRect = 159;
    static constexpr const char* kMidiCcTitle = "MIDI CC Mapping";
    // The message line on the panel: in a message box between the title and the buttons; in a
    // prompt the strip under the text box (where it tells that the box is full).
    static constexpr ViewRect kMessageFrame{18, 44, 392, 60};
    static constexpr ViewRect kPromptNoteFrame{18, 82, 392, 24};
    // A message box whose title does not fit its place shows the title on the message line, in
    // its own case and wrapped, with the message under it: the line then also takes the title's
    // place, down to the buttons.
    static constexpr ViewRect kLongMessageFrame{18, 8, 392, 96};
    // A title fits when it has at most kMaxTitleLines lines and each is at most kTitleWidth
    // wide in capitals at its size.
    static constexpr float kTitleWidth = 392.0f;
    static constexpr int kMaxTitleLines = 3;
    static constexpr ViewRect kOkFrame{249, 108, 161, 40};
    static constexpr ViewRect kCancelFrame{18, 108, 161, 40};
    // A message too long for its line even at the smallest size makes the panel taller (the
    // buttons move down with its bottom), as far as kScreenMargin above the screen's bottom.
    static constexpr float kScreenMargin = 8.0f;

    // frame: the whole screen. Registers OK as the window's prompt button.
    explicit AlertPopup(const ViewRect& frame);

    // The panel back at its home size, then taller by what the message line needs beyond its
    // frame at the smallest size (as the current font measures it). show() calls it.
    void fitPanelToMessage();

    // Hides the prompt (when another popup takes its place or a touch falls outside it).
    void close() override;

    // mode 1: a prompt with the text box holding text (the numeric keyboard for the CC
    // number prompt, else the text keyboard); any other mode: a message box whose message line
    // shows text as it is (say there what happened and why; paths and names keep their case).
    // The title and the OK caption are shown in capitals. A title too long for its place goes
    // to the message line as it is (a message box) or is shortened in its middle (a prompt).
    // callback (when given) replaces OK's closing.
    static void show(AlertPopup* popup, int mode, const std::string& text, const std::string& title,
                     const std::string& okCaption, ViewCallback callback);

    // The panel's frame as the layout table gives it (the message box's home size).
    ViewRect _panelHome;
    View* _panel = nullptr;
    Label* _title = nullptr;
    SimpleTextBox* _textBox = nullptr;
    AlertMessage* _message = nullptr;
    SimpleButton* _ok = nullptr;
    SimpleButton* _cancel = nullptr;
};

// The shared prompt and browser, set by the main page's builder (null until then).
extern AlertPopup* sharedAlertPopup;

// The button callback that closes a prompt or browser: hides the popup the button's panel
// belongs to (when it is the modal popup) and takes the platform keyboard away.
void closePopupCallback(View* button, const std::string& arg);

// Shows `title` and `message` in the shared alert with an "Ok" button; `onClose` (may be null)
// runs when OK or CANCEL closes it. False, showing nothing, when there is no shared alert.
// The app presents the platform services' messages with it. Main thread.
bool showInSharedAlert(const std::string& title, const std::string& message, void (*onClose)());

// True when title, in capitals at fontSize, fits the title's place (kTitleWidth,
// kMaxTitleLines) as the current font measures it (always without a font).
bool alertTitleFits(const std::string& title, int fontSize);

// A copy of text with every character upper-cased.
std::string toUpperCase(const std::string& text);
