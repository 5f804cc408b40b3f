// The engine's binding to the interface: the views the engine reads (the tempo, the two sync
// switches, the wheels) are looked up by name once, on the main thread, after the pages are
// built and before audio starts, and handed to Synth::bind as pointers. A view that does not
// exist leaves its pointer null and the engine keeps its default for it.
#pragma once

class BPMButton;
class EngineUiSink;
class ModMatrix;
class ModWheel;
class PitchWheel;
class Synth;
class View;
class TableWithCategories;
class Window;
class XYPad;
struct EngineBinding;

// The widgets behind the binding; null where the view is missing or of another kind.
struct EngineViews {
    BPMButton* tempo = nullptr;   // "pad:bpm"
    View* delaySync = nullptr;    // "bpm:delay"
    View* lfoSync = nullptr;      // "bpm:mlfo"
    PitchWheel* pitch = nullptr;  // "pit"
    ModWheel* modulation = nullptr; // "mod"
    View* hold = nullptr;         // "scl:hold"
    ModMatrix* matrix = nullptr;  // "matrix"
    XYPad* pad = nullptr;         // "pad:xy"
    TableWithCategories* timbres = nullptr; // "pad:tab", the engine's timbre finder
};

// Main thread.
EngineViews findEngineViews(Window& window);
EngineBinding engineBindingFor(const EngineViews& views, EngineUiSink* ui);
// Finds the views, binds the engine to them (the pad to the engine, the timbre list as the
// engine's timbre finder) and returns them (for the app's EngineUiSink). A matrix or pad bound
// earlier stays when the window has none.
EngineViews bindEngine(Synth& synth, Window& window, EngineUiSink* ui);
