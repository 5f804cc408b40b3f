// The engine's binding to the interface: the views the engine reads (the tempo, the two sync
// switches, the wheels) are looked up by name once, on the main thread, after the pages are
// built and before audio starts, and handed to Synth::bind as pointers. A view that does not
// exist leaves its pointer null and the engine keeps its default for it.
#pragma once

class BPMButton;
class EngineUiSink;
class ModWheel;
class PitchWheel;
class Synth;
class View;
class Window;
struct EngineBinding;

// The widgets behind the binding; null where the view is missing or of another kind.
struct EngineViews {
    BPMButton* tempo = nullptr;   // "pad:bpm"
    View* delaySync = nullptr;    // "bpm:delay"
    View* lfoSync = nullptr;      // "bpm:mlfo"
    PitchWheel* pitch = nullptr;  // "pit"
    ModWheel* modulation = nullptr; // "mod"
};

// Main thread.
EngineViews findEngineViews(Window& window);
EngineBinding engineBindingFor(const EngineViews& views, EngineUiSink* ui);
// Finds the views, binds the engine to them and returns them (for the app's EngineUiSink).
EngineViews bindEngine(Synth& synth, Window& window, EngineUiSink* ui);
