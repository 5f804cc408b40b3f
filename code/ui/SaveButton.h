// SaveButton ("pad:name") shows the current preset's name on the main page. A touch on its
// left part opens or closes the preset panel "pad:root"; holding its right part (the save
// area) for 50 drawn frames asks for a name to save the preset under. It shows short
// messages ("hold to save", "preset saved!") in red in place of the name for 50 frames.
// Presets ("pad:root") is the preset panel, a plain container that hides itself on close.
//
// The timers count drawn frames, not time. Main thread only.
#pragma once

#include <string>

#include "ui/View.h"

class Image;

class SaveButton : public View {
public:
    static constexpr int kNamePoint = 19;    // layout point: where the name is drawn
    static constexpr int kSaveAreaRect = 20; // layout rectangle: the save area
    static constexpr std::size_t kShortNameLength = 16;
    static constexpr int kFontSize = 13;

    explicit SaveButton(const ViewRect& frame);
    ~SaveButton() override;

    void draw(double frameTime) override;
    void load() override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info,
                      unsigned tapCount) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;

    // Shows message in place of the name for as many frames as the hold threshold, ending in
    // "..." where it is wider than the box.
    void showMessage(const std::string& message);
    // The text drawn this frame for the name: when too wide, its first 16 characters and "...",
    // or fewer where those would run past the button's right edge.
    std::string shownName() const;

    // What a completed hold calls with the shown name: asks for the name to save under.
    // The preset browser installs its own; until then a prompt that cannot save yet.
    static void (*askSavePresetAs)(const std::string& name);

    Image* _holdIndicator = nullptr; // owned
    bool _holding = false;
    int _messageTimer = 0;
    int _holdCount = 2;
    int _holdThreshold = 50;
    std::string _message;
};

// The prompt the save area opens until presets can be saved: the shared prompt titled
// "Save Preset As?" whose "Save" closes it and reports that saving is not available.
void askSavePresetAsNotYet(const std::string& name);

class Presets : public View {
public:
    using View::View;
    // Hides the panel (another popup took its place).
    void close() override;
};
