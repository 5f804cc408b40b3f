// What widgets ask of the application around them: the platform's text entry, the usage log,
// the audio clipboard and the tempo's listeners. The app installs them (installAppHooks,
// AppHooks.h) before a widget calls one; a hook left null does nothing. Main thread.
#pragma once

#include <string>

class View;

struct WidgetHooks {
    // Shows the keyboard for `target`; Return runs the target's callback.
    void (*enableTextField)(View* target) = nullptr;
    void (*enableNumericTextField)(View* target) = nullptr;
    void (*disableTextField)() = nullptr;
    // Notes the panel now shown ("presets" or a tab name).
    void (*logTabView)(const std::string& name) = nullptr;
    // The file list's export: offers the file at `path` to the audio clipboard.
    void (*audioCopy)(const std::string& path) = nullptr;
    // The tempo button's applied tempo (beats per minute) for the count-in, the phrase
    // recorder and the four-track.
    void (*applyTempo)(float bpm) = nullptr;
    // Before the project browser deletes the project `name` under `documentsRoot` + "projects":
    // what else of the project must go first (its save cut short). False, with `why`, when it
    // could not: the project is not deleted.
    bool (*beforeProjectDelete)(const std::string& documentsRoot, const std::string& name, std::string& why) = nullptr;
};

extern WidgetHooks widgetHooks;
