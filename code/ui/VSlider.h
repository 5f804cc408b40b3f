// VSlider: a vertical slider (four-track colour and volume sliders, the track window). The
// slider takes no touches itself: its handle, the child VSlider::Caret, is dragged. The value
// is 0..1, 1 at the top. Setting the value from outside does not move the caret: the owner
// places it. Main thread.
//
// The caret keeps the point where the finger took it; each move places the caret so that this
// point stays under the finger (the move arrives local to the caret's current, moving frame),
// within r .. H - 3r for the corner radius r and the slider's height H.
#pragma once

#include "ui/View.h"

class VSlider : public View {
public:
    class Caret : public View {
    public:
        static constexpr float kSize = 16.0f;

        using View::View;
        void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
        void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
        void onTouchEnd(int, double, Point, const TouchInfo&) override {}
        // A dot of the caret's colour.
        void load() override;

        Point _touchStart;
    };

    // Creates the caret: 16 x 16, centred, green, corner radius 8.
    explicit VSlider(const ViewRect& frame);
    // Clears the canvas and, with the draw-track flag, draws the track line.
    void load() override;

    Caret* caret() const { return _caret; }

    Caret* _caret = nullptr; // a child view (released by the sweep, not here)
    bool _drawTrack = false;
};
