// The pitch-bend strip PitchWheel ("pit") and the modulation strip ModWheel ("mod") beside
// the keyboard. A touch sets the wheel's target from the finger's height and sends MIDI out
// (pitch bend, or Control Change 1) through the engine's MIDI output, the app's one; the engine smooths the target (0.08 per block) and
// applies it, and hands back the value it applies, which the wheel shows.
//
//   event        | PitchWheel                          | ModWheel
//   touch begin  | target = value = bend; send bend    | target = value = u; send CC 1
//   touch move   | target = bend; send bend            | target = u; send CC 1
//   touch end    | target = 0; send centre (0, 0x40)   | nothing: the wheel stays put
//
// "target = value" at a touch begin is a jump: the wheel counts it, and the engine, seeing the
// count change, sets its smoother's value to the target instead of gliding there.
//
// Threads: touches and drawing on the main thread. The target, the jump count and the shown
// value cross to the audio thread as atomics (the engine reads the first two through its
// binding, and writes the third through its EngineUiSink).
#pragma once

#include <atomic>

#include "ui/View.h"

class Image;

class Wheel : public View {
public:
    using View::View;
    ~Wheel() override;

    // For the engine binding.
    const std::atomic<float>* targetPointer() const { return &_target; }
    const std::atomic<unsigned>* jumpPointer() const { return &_jumps; }
    float target() const { return _target.load(std::memory_order_relaxed); }
    unsigned jumps() const { return _jumps.load(std::memory_order_relaxed); }

    // Audio thread (the engine's EngineUiSink): the value the engine applies, for display.
    void showValue(float v) { _shown.store(v, std::memory_order_relaxed); }
    float shownValue() const { return _shown.load(std::memory_order_relaxed); }

protected:
    void setTarget(float t) { _target.store(t, std::memory_order_relaxed); }
    // The target, and the engine's smoother value with it.
    void jumpTo(float t);
    // Draws picture at p with alpha |0.9 x shown value|, then takes the shown value as the view's
    // value (firing the callback, if any).
    void drawPicture(Image* picture, Point p);
    void loadPictures(const char* upPath, const char* downPath);

    Image* _up = nullptr;   // owned
    Image* _down = nullptr; // owned; the pitch wheel's only

private:
    std::atomic<float> _target{0.0f};
    std::atomic<unsigned> _jumps{0};
    std::atomic<float> _shown{0.0f};
};

class PitchWheel : public Wheel {
public:
    using Wheel::Wheel;

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override;

private:
    // Bend -1..1 for a local y, and sends it as a 14-bit pitch bend.
    float bendAt(float y);
};

class ModWheel : public Wheel {
public:
    using Wheel::Wheel;

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int, double, Point, const TouchInfo&) override {}
    void draw(double frameTime) override;
    void load() override;

private:
    // Modulation 0..1 for a local y, and sends it as Control Change 1.
    float modulationAt(float y);
};
