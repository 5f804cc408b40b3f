// The dedicated widget callbacks of the synth pages: engine modes, the XY pad and keyboard,
// preset browsing, the RECORD module and the scale page. Each is a plain ViewCallback that
// reads the widget's value; they keep no state of their own.
//
// Threads: the main thread (touches, builders, file readers through View::setValue), or the
// audio thread when incoming MIDI sets a widget (a mapped Control Change); the ones that may
// run there touch only atomics and resolved pointers. Mode switches that release voices are
// queued to the engine (Synth::setMono, Synth::setLegato), so the held-note list is only ever
// changed by the audio thread.
#pragma once

#include <string>

#include "ui/View.h"

// ---- engine modes ----
void monoCallback(View* view, const std::string& arg);          // "scl:mono": on when value != 0
void legatoCallback(View* view, const std::string& arg);        // "scl:legato": on when value > 0
void phaseResetCallback(View* view, const std::string& arg);    // "scl:reset"
void lfoKeyTriggerCallback(View* view, const std::string& arg); // "mlfo:reset"
void unisonCallback(View* view, const std::string& arg);        // "uni:num": 0, 1, 2 -> 1, 2, 4 lanes
void filterModeCallback(View* view, const std::string& arg);    // "fil:hp"
void holdCallback(View* view, const std::string& arg);          // "scl:hold"
void scaleLockCallback(View* view, const std::string& arg);     // "scl:lock"

// ---- XY pad and keyboard ----
void pathEditCallback(View* view, const std::string& arg);   // "pth:edit"
void pathModeCallback(View* view, const std::string& arg);   // "pth:ping"
void pathClearCallback(View* view, const std::string& arg);  // the PATH clear button
void correctionCallback(View* view, const std::string& arg); // "scl:correction"
// "setup:strips" (toggleModStrips) is with the setup page's callbacks (SetupCallbacks.h).

// ---- preset browsing ----
void presetSelectCallback(View* view, const std::string& arg);  // "pad:presets"
void categoryCallback(View* view, const std::string& arg);      // "pad:cats"
void previousPresetCallback(View* view, const std::string& arg); // "<<"
void nextPresetCallback(View* view, const std::string& arg);     // ">>"
void newPresetCallback(View* view, const std::string& arg);
void deletePresetCallback(View* view, const std::string& arg);
void randomPresetCallback(View* view, const std::string& arg);
void emptyCallback(View* view, const std::string& arg); // "pad:tab": nothing

// ---- RECORD module ----
void recorderPlayCallback(View* view, const std::string& arg);
void recorderRecordCallback(View* view, const std::string& arg);
void recorderOverdubCallback(View* view, const std::string& arg);
void recorderClearCallback(View* view, const std::string& arg);
void recorderExportCallback(View* view, const std::string& arg);
void recorderPasteCallback(View* view, const std::string& arg);

// ---- scale page ----
void scaleSelectCallback(View* view, const std::string& arg); // the scale chooser
void scaleRootCallback(View* view, const std::string& arg);   // the root chooser

// The widgets the callbacks reach, resolved once after the pages are built (null before, or
// when a page lacks them: the callbacks that need them then do nothing).
struct PageWidgets {
    class XYPad* pad = nullptr;          // "pad:xy"
    class ScaleSlider* keyboard = nullptr; // "scl:top"
};
extern PageWidgets pageWidgets;
// Looks the widgets up in mainWindow. Main thread.
void resolvePageWidgets();
