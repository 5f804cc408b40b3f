// Rotary knobs: one frame of a pre-rendered dial animation, turned by dragging up or down.
// UniPolarKnob is the knob; BiPolarKnob is the same knob for centred parameters; the
// GreenBiPolarKnob draws the green dial.
//
// The travel ("position") runs 0..228: one unit per point of finger movement, so a full turn
// takes 228 points. A knob with steps moves three units per point (76 points for a full turn)
// and its value is a step index 0..n-1; each step names the dial frame shown for it.
//
//   event          | value                                 | callback | CC + value text
//   touch begin    | unchanged; double tap: 0.5 when the   | on reset | yes
//                  | reset flag is set, and on "fil:drive" |          |
//   touch move     | position += upward points (x3 with    | yes      | yes
//                  | steps), clamped; value follows         |          |
//   touch end      | unchanged                             | no       | no
//   setValue       | as given (a step index is clamped)    | yes      | no
//
// A rate or delay knob shows its value as text on the tempo button "pad:bpm": a frequency or
// time, or a note-length label while its tempo-sync switch is on.
//
// Main thread; setValue also runs on the thread that applies incoming CC or reads a preset.
#pragma once

#include <vector>

#include "ui/View.h"

class UniPolarKnob : public View {
public:
    static constexpr float kTravel = 228.0f;
    static constexpr float kStepSpeed = 3.0f;

    explicit UniPolarKnob(const ViewRect& frame);

    void setValue(const float& value) override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    // Takes the dial pictures and leaves the canvas under the dial transparent.
    void load() override;

    // Points _frames at the dial picture table (the shared widget pictures).
    virtual void selectImages();
    // Sends the mapped Control Change and, for a rate or delay knob, shows the value text.
    void updateValueText();
    // The dial frame the knob shows now.
    int frameIndex() const;

    Image* const* _frames = nullptr; // the dial pictures (shared, not owned)
    int _frameCount = 0;
    float _lastTouchY = 0.0f;
    float _position = 0.0f;
    float _minPosition = 0.0f;
    float _maxPosition = kTravel;
    float _firstFrame = 0.0f;
    float _lastFrame = 115.0f;
    bool _resetOnDoubleTap = false;
    bool _rateKnob = false;
    bool _delayKnob = false;
    bool _inverted = false;
    std::vector<int> _steps; // dial frame per step; empty for a continuous knob
    int _currentStep = 0;
};

class BiPolarKnob : public UniPolarKnob {
public:
    using UniPolarKnob::UniPolarKnob;
};

class GreenBiPolarKnob : public BiPolarKnob {
public:
    explicit GreenBiPolarKnob(const ViewRect& frame);
    void selectImages() override;
};
