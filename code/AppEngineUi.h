// The app's side of the engine binding: what the engine tells the interface (EngineUiSink),
// and the binder that points the engine at the widgets it reads.
//
// Until a widget exists, the binder leaves its pointer null, except the modulation matrix:
// without the "matrix" widget the engine still runs the matrix step with four empty rows, so
// the fixed pitch-bend route (MIDI pitch bend with a bend range) moves the voices.
#pragma once

#include "dsp/EngineBinding.h"
#include "dsp/ProgramChangeRequest.h"

class Synth;
class Window;

class AppEngineUi : public EngineUiSink {
public:
    // Thread of Synth::setHold: the host's hold trigger follows (marked without a lock).
    void holdChanged(bool on) override;
    // Audio thread (MIDI input): recorded for App::frame, which loads on the main thread.
    void programChangeRequested(int program) override;

    ProgramChangeRequest programRequest;
};

// Four rows that route nothing: the matrix step while no matrix widget exists.
class EmptyModMatrix : public ModMatrixRows {
public:
    void readRows(ModMatrixRow out[kNumModRows]) const override;
};

// Main thread, after the pages step of App::init and before audio starts: resolves the
// widgets the engine reads ("matrix", "pad:xy") through the window and binds the engine to
// them and to `ui`. `ui` and `emptyMatrix` must outlive the engine's use of them.
void bindEngine(Synth& synth, Window& window, AppEngineUi& ui, EmptyModMatrix& emptyMatrix);
