// Widget test harness: a real Window over a recorded GL layer, driven by touches and frames on
// one clock that the test sets, with recording doubles for everything a widget talks to.
//
//     WidgetHarness h;                                  // 1024 x 768 points, clock at 1 s
//     auto* t = h.add<Toggle>(ViewRect{10, 10, 40, 40}, "lfo:sync");
//     h.tap({20, 20});                                  // begin + end at one place
//     EXPECT_EQ(h.cc.calls.size(), 1u);
//     const WidgetFrame f = h.frame();                  // commands, layout, tree pass
//     EXPECT_EQ(f.picturesNamed("on").size(), 1u);
//
// What it installs for its lifetime (and restores after): a RecordingGlApi and a fresh
// mainGraphics of the window's size (screen scale 1), the root Window as mainWindow, a Synth
// as mainSynth whose MIDI out is `midi` and whose interface sink is `ui`, and `cc` as the sink
// of sendCcForParam. Widgets never read the wall clock: every touch is stamped with `now()`,
// every frame is drawn at `now()`, and a frame advances the clock by kFrameSeconds.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/EngineBinding.h"
#include "dsp/MidiOutSink.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/GlApi.h"
#include "gfx/Graphics.h"
#include "ui/CcOut.h"
#include "ui/Window.h"

class FontSet;
class TextFace;
class Image;
class MidiEvent;
class Synth;

// sendCcForParam calls, in order.
struct RecordingCcOut : CcOutSink {
    struct Call {
        std::string name;
        float value = 0.0f;
    };
    void sendCcForParam(const std::string& name, float value) override { calls.push_back({name, value}); }
    std::vector<Call> calls;
};

// What the engine told the interface, in order, one line per call: "wheels 0.5 -1",
// "hold 1", "cc 0 7 100", "clockTick 1.25", "clockStart", "rpn", "midiIn", "program 3".
struct RecordingUiSink : EngineUiSink {
    void showWheelValues(float modulation, float bend) override;
    void holdChanged(bool on) override;
    void controlChange(int channel, int controller, int value) override;
    void clockTick(double timestamp) override;
    void clockStart() override;
    void bendRangeFromRpn() override;
    void midiInActivity() override;
    void programChangeRequested(int program) override;
    std::vector<std::string> calls;
};

// A picture in the deferred image list, with the harness's name for it ("" when the picture
// was not registered; text glyphs and canvases are unnamed).
struct DrawnPicture {
    std::string name;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f; // screen points, after translation and clipping
    DrawState state;                               // colour and alpha it is drawn with
};

// The deferred lists of one frame, read before the flush, plus the texts drawn in it.
// With a modal popup, the window flushes the tree before the popup: the lists then hold the
// popup (and what came after it) only; the texts cover the whole frame.
struct WidgetFrame {
    std::vector<DrawnPicture> pictures;
    std::vector<DeferredRect> rects;
    std::vector<DeferredLine> lines;
    std::vector<DeferredLine> pathLines;
    std::vector<DeferredTaperedLine> taperedLines;
    std::vector<DeferredPath> paths;
    std::vector<DrawnText> texts;

    std::vector<DrawnPicture> picturesNamed(const std::string& name) const;
    // The first text equal to s, or null.
    const DrawnText* text(const std::string& s) const;
};

// Touch options besides the place: tap count (2 = double tap), pressure and stylus.
struct TouchOpts {
    int taps = 1;
    float pressure = 0.0f;
    bool stylus = false;
};

class WidgetHarness {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    explicit WidgetHarness(int width = 1024, int height = 768);
    ~WidgetHarness();
    WidgetHarness(const WidgetHarness&) = delete;
    WidgetHarness& operator=(const WidgetHarness&) = delete;

    // ---- building ----
    // A view of type T made from its frame, named, added to parent (the window when null). The
    // harness owns it; it is detached and deleted before the window goes.
    template <class T, class... Args>
    T* add(const ViewRect& frame, const std::string& name = "", View* parent = nullptr, Args&&... args)
    {
        auto view = std::make_unique<T>(frame, std::forward<Args>(args)...);
        T* v = view.get();
        v->_name = name;
        (parent ? parent : static_cast<View*>(_window.get()))->addChild(v);
        _views.push_back(std::move(view));
        return v;
    }
    // A picture of the given size without pixels, known by name in the drawn lists (owned).
    Image* picture(const std::string& name, int width, int height);
    // Gives a picture made elsewhere (a shared widget picture) a name in the drawn lists.
    void nameImage(const Image* image, const std::string& name);
    // Loads the UI typeface as mainFontSet (glyph quads then appear among the pictures, and
    // text widths are real). False when no face is installed: the caller skips.
    bool loadFont();

    // ---- the clock ----
    double now() const { return _now; }
    void setTime(double seconds) { _now = seconds; }
    void advance(double seconds) { _now += seconds; }

    // ---- touches: posted as the shell posts them, run at once through the window ----
    // Points are in window coordinates. Each returns after Window::runCommands.
    void begin(Point p, int slot = 0, const TouchOpts& opts = {});
    void move(Point p, int slot = 0, const TouchOpts& opts = {});
    void end(Point p, int slot = 0, const TouchOpts& opts = {});
    // begin and end at p (the clock does not move between them).
    void tap(Point p, int taps = 1, int slot = 0);
    // begin at from, `steps` moves evenly to to, end at to.
    void drag(Point from, Point to, int steps = 4, int slot = 0);
    // The view holding a slot (null when none).
    View* touched(int slot = 0) const { return _window->touchSlot(slot); }

    // ---- frames ----
    // runCommands, doLayout and the tree pass at now(); returns the deferred lists and the
    // texts before the flush, then flushes and advances the clock by kFrameSeconds.
    WidgetFrame frame();

    // ---- the engine's side ----
    // Events posted to mainSynth since the last call, in order; the caller owns them.
    std::vector<std::unique_ptr<MidiEvent>> takeEvents();

private:
    RecordedGl _gl; // first made, last gone: everything below draws through it

public:
    Window& window() { return *_window; }
    Synth& synth() { return *_synth; }
    RecordingGlApi& gl = _gl.api;
    RecordingMidiOutSink midi; // mainSynth->midiOut()
    RecordingUiSink ui;        // the engine binding's interface sink
    RecordingCcOut cc;         // sendCcForParam

private:
    void post(std::unique_ptr<Command> command);

    double _now = 1.0;
    std::unique_ptr<Window> _window;
    std::unique_ptr<Synth> _synth;
    std::unique_ptr<FontSet> _fonts;
    std::vector<std::unique_ptr<View>> _views;
    std::vector<std::unique_ptr<Image>> _pictures;
    std::map<std::pair<const void*, std::pair<float, float>>, std::string> _pictureNames;
    std::vector<DrawnText> _texts;

    Window* _previousWindow;
    Synth* _previousSynth;
    TextFace* _previousFonts;
    CcOutSink* _previousCc;
};
