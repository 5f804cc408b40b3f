// Window: the root View, exactly one, as large as the screen.
//
// It owns what concerns the tree as a whole: the command queue through which touches and keys enter
// (posted by the application interface, run at the start of the next frame by runCommands, so every
// handler and widget callback runs on the main thread in frame order), the routing of each touch to one
// view, the modal popup, the overlays, the focused view, the MIDI-learn mode, the name cache through
// which every subsystem finds a widget, and the per-frame render of the tree.
//
// Threads: main thread only, except that the command queue is guarded by its own mutex (post may be
// called from any thread). The audio thread never calls findView: the engine binding resolves the views
// it reads once, on the main thread.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ui/View.h"

class Command;

// Operations of subsystems above the view system that the window calls; each may be left null.
struct WindowHooks {
    // CC number of a parameter name: -1 not mappable, 255 unassigned, else the CC (the CC parameter
    // table). While null, every named view counts as mappable and unassigned.
    int (*ccForParam)(const std::string& name) = nullptr;
    // Opens the CC number prompt for a double-tapped view in MIDI-learn mode.
    void (*openCcPrompt)(const std::string& name, int cc) = nullptr;
    // Drawn right after the tree, before the on-top views (the app's battery icon).
    void (*drawAfterTree)() = nullptr;
    // Takes the platform keyboard away (when the prompt's OK button is released).
    void (*hideKeyboard)() = nullptr;
};

class Window : public View {
public:
    static constexpr int kTouchSlots = 16;
    static constexpr int kMaxActiveTouches = 7;
    static constexpr int kMaxRebuildsPerFrame = 5;

    // The View part at (0, 0, width, height), alpha 1. Becomes mainWindow when none is set.
    Window(int width, int height);
    ~Window() override;

    // The window's canvas stays blank (cleared, nothing painted).
    void load() override;

    // Any thread. Takes ownership; the command runs in the next frame's runCommands.
    void post(std::unique_ptr<Command> command);
    // Main thread, once per frame before the layout pass: runs the queued commands in order, each
    // outside the lock. A command posted while the last queued one runs waits for the next frame.
    void runCommands();
    // Number of commands waiting.
    std::size_t queuedCommands();

    // Main thread only. The view of that name (name cache, then a tree search); null when none.
    // Misses are not cached; entries are never removed.
    View* findView(const std::string& name);

    // Touch routing. Slots outside 0..15 are ignored. Returns the view that took the touch, or null.
    View* touchBegan(int slot, double time, Point point, const TouchInfo& info, int tapCount);
    void touchMoved(int slot, double time, Point point, const TouchInfo& info);
    void touchEnded(int slot, double time, Point point, const TouchInfo& info);

    // Main thread, once per frame after the layout pass: draws the tree into the deferred lists, then
    // the on-top views, then the modal popup over everything (after a flush).
    void render(double frameTime);

    // The overlay pass (after the frame's flush): draws each overlay, in the set's order, at its
    // absolute position with the overlay-pass flag raised. The caller flushes afterwards.
    void drawOverlays(double frameTime);

    void setOverlayPass(bool on) { _overlayPass = on; }
    bool overlayPass() const { return _overlayPass; }

    void addOverlay(View* view);
    void removeOverlay(View* view);
    void toggleMidiLearn();
    // Shows popup as the modal popup (alpha 0.7, the previous one closed) and returns true; when it
    // already is the modal popup, hides it and returns false.
    bool togglePopup(View* popup);

    View* focusedView() const { return _focusedView; }
    // Moves the focus (the shared prompt gives it to its text box); null clears it.
    void setFocusedView(View* view);
    // Registers a learn-mode label that has no widget of its own: shown only in MIDI-learn mode.
    void addMidiLearnView(View* view);
    View* modalPopup() const { return _modalPopup; }
    bool midiLearn() const { return _midiLearn; }
    int activeTouches() const { return _activeTouches; }
    View* touchSlot(int slot) const;
    // Main thread, before a view is released for the sweep: drops every pointer the window keeps
    // to it (touch slots, focus, modal popup, overlays, learn labels, on-top list, name cache).
    void forgetView(View* view);
    const std::set<View*>& overlays() const { return _overlays; }

    // The rebuild budget applies once start-up is done; the app points this at its initDone flag.
    void setInitDoneFlag(const bool* initDone) { _initDoneFlag = initDone; }
    bool initDone() const { return _initDoneFlag && *_initDoneFlag; }

    // The shared prompt's OK button: releasing a touch on it hides the platform keyboard.
    void setPromptOkButton(View* button) { _promptOkButton = button; }

    // ccForParam through the hook (see WindowHooks).
    int ccForParam(const std::string& name) const;

    WindowHooks _hooks;

    // ---- fields after the View part ----
    std::deque<std::unique_ptr<Command>> _commands;
    std::set<View*> _overlays; // ordered by pointer value
    std::mutex _commandMutex;  // guards _commands only
    int _caretBlink = -10;     // -10 .. 21, advanced by every render; the text box's caret
    View* _modalPopup = nullptr;
    View* _focusedView = nullptr;
    std::array<View*, kTouchSlots> _touchSlots{};
    int _activeTouches = 0;
    bool _midiLearn = false;
    std::vector<View*> _onTopViews;     // filled by the tree pass, emptied by render
    std::vector<View*> _midiLearnViews; // visible only in MIDI-learn mode
    int _rebuildCount = 0;
    bool _overlayPass = false; // raised by the app while it draws the overlays
    std::unordered_map<std::string, View*> _nameCache;
    std::vector<View*> _overlaysDrawn; // drawOverlays' copy of the set; keeps its capacity

private:
    void drawAtAbsoluteOrigin(View* view, double frameTime);
    View* routeTouch(View* candidate, int slot, double time, Point point, const TouchInfo& info,
                     int tapCount);

    const bool* _initDoneFlag = nullptr;
    View* _promptOkButton = nullptr;
    std::thread::id _mainThread;
};

// The root window, created by App::init and never destroyed; null before that.
extern Window* mainWindow;

// mainWindow->togglePopup / focusedView; false / null without a window.
bool togglePopup(View* popup);
View* focusedView();
