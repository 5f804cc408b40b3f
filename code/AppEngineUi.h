// The app's EngineUiSink: what the engine changes in the interface. Its widget pointers are set
// once on the main thread, when the engine is bound, so the audio thread never looks a view up.
#pragma once

#include "EngineBinder.h"
#include "dsp/EngineBinding.h"
#include "dsp/ProgramChangeRequest.h"

class AppEngineUi : public EngineUiSink {
public:
    // Main thread, before audio starts.
    void setViews(const EngineViews& views) { _views = views; }

    // The "scl:hold" switch follows the engine's hold (its value only: the switch's callback
    // is what set the hold), and so does the host's hold trigger (marked without a lock).
    // Thread of Synth::setHold.
    void holdChanged(bool on) override;
    // Audio thread.
    void showWheelValues(float modulation, float bend) override;
    void clockTick(double timestamp) override;
    void clockStart() override;
    void clockStop() override;
    // Audio thread (MIDI input): recorded for App::frame, which loads on the main thread.
    void programChangeRequested(int program) override;

    ProgramChangeRequest programRequest;

    // Still the sink's no-op defaults, each coming with its subsystem: the MIDI-in light
    // (midiInActivity, with the MIDI activity lights), a mapped Control Change
    // (controlChange, with CC mapping), "setup:bend" showing "RPN" (bendRangeFromRpn, with the
    // setup page) and a program change (programChangeRequested, with the preset files).

private:
    EngineViews _views;
};
