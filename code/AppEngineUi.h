// The app's EngineUiSink: what the engine changes in the interface. Its widget pointers are set
// once on the main thread, when the engine is bound, so the audio thread never looks a view up.
#pragma once

#include <atomic>

#include "EngineBinder.h"
#include "dsp/EngineBinding.h"
#include "dsp/ProgramChangeRequest.h"

class AppEngineUi : public EngineUiSink {
public:
    // Main thread, before audio starts.
    void setViews(const EngineViews& views) { _views = views; }

    // Audio thread.
    void showWheelValues(float modulation, float bend) override;
    void clockTick(double timestamp) override;
    void clockStart() override;
    void clockStop() override;
    // Thread of Synth::setHold: the host's hold trigger (marked without a lock) and the
    // "scl:hold" switch follow; the switch takes the value only, since its callback is what
    // sets the hold.
    void holdChanged(bool on) override;
    // Audio thread (MIDI input): recorded for App::frame, which loads on the main thread.
    void programChangeRequested(int program) override;

    // A CC for the CC mapping: only queued here, applied by App::frame on the main thread.
    void controlChange(int channel, int controller, int value) override;
    void midiInActivity() override;

    // Audio thread: a bend range came by RPN; only marked here.
    void bendRangeFromRpn() override;
    // Main thread, once per frame: after a marked RPN range the "setup:bend" box shows "RPN"
    // in place of its choice, until a range is chosen in it.
    void showBendRangeFromRpn(Window& window);

    ProgramChangeRequest programRequest;

private:
    EngineViews _views;
    std::atomic<bool> _bendRangeFromRpn{false};
};
