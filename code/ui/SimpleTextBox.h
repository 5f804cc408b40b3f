// SimpleTextBox: a one-line text entry field, a rounded box with its text drawn from the
// left and a red caret that blinks with the window while the box has the focus. Typing
// reaches it through the window's focused view; the box places the cursor under the finger
// and refuses characters that would not fit. A refused character, or a text given by code that
// had to be cut to fit, shows: the text turns red for kFullFrames frames (the prompt's message
// line says why meanwhile, see AlertMessage).
#pragma once

#include <string>

#include "ui/View.h"

class SimpleTextBox : public View {
public:
    // Bytes of UTF-8 (16 to 64 characters): well within the 100 bytes a name may hold.
    static constexpr int kMaxLength = 64;
    // The text keeps this much room to the box's right edge.
    static constexpr float kRightMargin = 20.0f;
    // Drawn frames for which a refusal stays shown (1.5 s at 60 frames a second).
    static constexpr int kFullFrames = 90;

    explicit SimpleTextBox(const ViewRect& frame);

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info,
                      unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override;
    // Characters only when the text stays within kMaxLength and the box's width; editing
    // keys as every view.
    bool keyPressed(int key) override;

    // Shortens a text set by code to what fits; a cursor left past the end goes to the end.
    void fitText();
    // The cursor for a touch at local x: the nearest character boundary, -1 at the end.
    void placeCursor(float x);
    float textRoom() const { return _frame.w - kRightMargin; }
    // True while a refusal or a cut is shown.
    bool showsFull() const { return _fullFrames > 0; }

    int _fullFrames = 0; // frames left to show a refusal; counted down by draw
};
