// Envelope ("amp:adsr", "fil:adsr", "env:adsr"): the ADSR editor with three draggable handles,
// writing its stages straight into the engine's envelope settings.
//
// Touches (main thread):
//   begin, tap count >= 2 | zoom toggle (this envelope fills the panel; the others, the LFO
//                         |   group and the matrix hide), then the handle hit test
//   begin                 | handle hit test: release end, else decay/sustain corner, else
//                         |   attack peak (never the start point); a miss selects none
//   move                  | the selected handle's stages follow; setValue in every case
//   end                   | nothing
//
// Threads: setValue may also come from the audio thread (incoming CCs). The stages and the
// redraw request are relaxed atomics; setValue never touches the view tree, and the next draw
// repaints the picture.
#pragma once

#include "ui/View.h"

#include <atomic>

class Image;
class Layout;
class Synth;

class Envelope : public View {
public:
    static constexpr float kHandleSize = 8.0f;

    // Name and caption are set by the builder (view name, _text).
    explicit Envelope(const ViewRect& frame);

    // The four stages, each 0..1 (S runs downward: 0 at the top). Stores them, writes the
    // engine group of this envelope's name and requests a repaint. No callback. Any thread.
    using View::setValue;
    void setValue(float a, float d, float s, float r);

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override;

    // Main thread, once the pages exist: the engine whose settings this envelope writes (by
    // its name; other names write nothing). Null: nothing is written.
    void bindEngine(Synth* synth);
    // The layout the zoom reads (default: Layout::instance()). The zoom's pictures are the
    // shared widget pictures (WidgetImages).
    void setLayout(const Layout* layout) { _layout = layout; }

    float attack() const { return _a.load(std::memory_order_relaxed); }
    float decay() const { return _d.load(std::memory_order_relaxed); }
    float sustain() const { return _s.load(std::memory_order_relaxed); }
    float release() const { return _r.load(std::memory_order_relaxed); }
    bool zoomed() const { return _zoomed; }
    int selectedHandle() const { return _selected; }
    Point handle(int i) const { return _handles[i]; }
    bool redrawRequested() const { return _redraw.load(std::memory_order_relaxed); }
    // Any thread: the next draw repaints the picture.
    void requestRedraw() { _redraw.store(true, std::memory_order_relaxed); }

    // The numbers the zoomed panel shows: A, D, S (127 at the top) and R, 0..127.
    void shownValues(int out[4]) const;

    // Handle places from the stages, then the picture repainted.
    void layoutHandles();

private:
    void toggleZoom();
    const Layout* layout() const;
    void drawZoomed();

    bool _zoomed = false;
    float _handleSize = kHandleSize;
    std::atomic<float> _a{0.0f}, _d{0.0f}, _s{0.0f}, _r{0.0f};
    int _selected = -1;
    Point _handles[4];
    bool _labelsMade = false;
    std::atomic<bool> _redraw{false};

    std::atomic<float>* _engine[4] = {};  // attack, decay, sustain, release; null = unbound
    float _minDecay = 0.0f;               // 0.19 for the modulation envelope
    const Layout* _layout = nullptr;
};
