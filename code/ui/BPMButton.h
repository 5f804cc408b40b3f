// BPMButton ("pad:bpm"): the system's tempo in beats per minute, and its button.
//
// Everything that needs the tempo reads it from here: the engine through its binding (the
// tempo atomic), the XY pad, the recorders and the four-track through tempo(). The tempo is set
// by dragging on the button, by tapping on its right part (the tap area, as wide as layout
// rectangle 23), by incoming MIDI clock, and by the preset reader; every writer goes through
// setTempo, which keeps it within 60..240.
//
//   event            | where       | effect
//   touch begin      | tap area    | tap mode; one tap of tap tempo (from the fourth tap of a
//                    |             | series, taps less than 1 s apart, the tempo follows)
//   touch begin      | elsewhere   | tempo rounded down to a whole number; drag starts
//   touch move       | dragging    | drag tempo += 0.1 d^3 (d = upward points, clamped to +-4);
//                    |             | the tempo shown is its whole part
//   touch end        | either      | applyTempo: the rest of the system takes the new tempo
//   MIDI clock tick  | audio thread| the tempo follows the clock; nothing is applied
//   MIDI start       | audio thread| beat blink restarts; new clock series
//
// The button shows the tempo with one decimal, or for 50 frames a message that a tempo-related
// knob sets, and lights its tap area for 4 frames at every beat and while a tap is held.
// Time is the touch stamps and frame time the window hands in: never the wall clock.
//
// Threads: main thread, except onClockTick, onClockStart and onClockStop (audio thread, the
// engine's MIDI polling). The tempo, the last beat time and the flash counter are relaxed
// atomics; the clock state belongs to the audio thread alone.
#pragma once

#include <atomic>
#include <string>

#include "ui/ClockTempo.h"
#include "ui/View.h"

class BPMButton : public View {
public:
    static constexpr float kMinTempo = 60.0f;
    static constexpr float kMaxTempo = 240.0f;
    static constexpr int kMessageFrames = 50;
    static constexpr int kFlashFrames = 4;

    explicit BPMButton(const ViewRect& frame);
    ~BPMButton() override;

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override;

    // Any thread. setTempo clamps to 60..240 and ignores a value that is not finite.
    float tempo() const { return _tempo.load(std::memory_order_relaxed); }
    void setTempo(float bpm);
    // For the engine binding.
    const std::atomic<float>* tempoPointer() const { return &_tempo; }

    // Main thread: hands the tempo to the rest of the system (count-in, phrase recorder,
    // four-track). Called at the end of a drag or tap and when the audio format changed.
    void applyTempo();
    // The tempo handed over by the last applyTempo (the one the recorders work with).
    float appliedTempo() const { return _appliedTempo; }

    // One tap at time (seconds on the touch clock).
    void tapTempo(double time);

    // Audio thread: one MIDI clock tick with its message's stamp (monotonic seconds).
    void onClockTick(double timestamp);
    // Audio thread: MIDI Start restarts the beat blink and the clock series; Stop ends the series.
    void onClockStart();
    void onClockStop();

    // Main thread: a knob's value text, shown instead of the tempo for 50 frames.
    void showMessage(const std::string& text);
    const std::string& message() const { return _message; }
    int messageTimer() const { return _messageTimer; }
    int flashCounter() const { return _flashCounter.load(std::memory_order_relaxed); }
    bool tapMode() const { return _tapMode; }

    // The tap area's width (layout rectangle 23); 0 without a layout.
    static float tapAreaWidth();

private:
    Image* _tapImage = nullptr; // owned
    bool _tapMode = false;
    std::atomic<float> _tempo{120.0f};
    float _lastTouchY = 0.0f;
    int _messageTimer = 0;
    std::string _message;
    float _dragTempo = 120.0f;
    std::atomic<double> _lastBeatTime{999999999.0}; // far from any frame: the first draw starts a beat
    std::atomic<int> _flashCounter{0};
    float _appliedTempo = 120.0f;

    // Tap tempo. The first tap always starts a series.
    double _lastTapTime = -1.0e9;
    int _tapCount = 0;
    float _smoothedTapTempo = 0.0f;

    ClockTempo _clock; // audio thread only
};
