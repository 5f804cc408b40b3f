// The engine's narrow view of the interface: pointers resolved once on the main thread,
// before audio starts, so that the audio thread never looks a widget up by name.
//
// A null pointer is a missing view: the engine skips what depends on it (wheels read as 0,
// no matrix means no LFO, modulation envelope or matrix step, no pad means the engine itself
// clears the fresh-note flags). Widgets implement the interfaces below; tests bind doubles.
#pragma once

#include "dsp/ModMatrixRouting.h"

#include <atomic>

// The four rows of the modulation matrix as the engine reads them once per block
// (ModMatrixRow: positions in the source, control and destination name tables, resolved by
// the widget when a cell changes, so the audio thread never compares strings).
class ModMatrixRows {
public:
    virtual ~ModMatrixRows() = default;
    // Audio thread, inside the engine lock; reads single values, takes no lock.
    virtual void readRows(ModMatrixRow out[kNumModRows]) const = 0;
};

// The XY pad's per-block modulation of the voices (pad position, path, timbre read targets,
// trails). Audio thread, inside the engine lock, once per block.
class XyPadModulator {
public:
    virtual ~XyPadModulator() = default;
    virtual void updateModulation() = 0;
};

// What the engine changes in widgets. Every method has a no-op default so a binding can
// implement only what it shows. Calls come from the thread noted on each.
class EngineUiSink {
public:
    virtual ~EngineUiSink() = default;

    // Audio thread, once per block: the wheel values the engine applies, for display
    // ("mod" 0..1, "pit" -1..1). Shown only where the wheel is visible.
    virtual void showWheelValues(float /*modulation*/, float /*bend*/) {}

    // Thread of Synth::setHold: the "scl:hold" switch and the host's hold trigger follow.
    virtual void holdChanged(bool /*on*/) {}

    // MIDI input (audio thread, before the engine lock): a CC for the CC mapping, the tempo
    // clock, the bend range received by RPN ("setup:bend" shows "RPN"), the MIDI-in light,
    // and a program change (the main thread loads the preset).
    virtual void controlChange(int /*channel*/, int /*controller*/, int /*value*/) {}
    virtual void clockTick(double /*timestamp*/) {}
    virtual void clockStart() {}
    virtual void clockStop() {}
    virtual void bendRangeFromRpn() {}
    virtual void midiInActivity() {}
    virtual void programChangeRequested(int /*program*/) {}
};

struct EngineBinding {
    const std::atomic<float>* tempo = nullptr;      // "pad:bpm", beats per minute
    const std::atomic<float>* lfoSync = nullptr;    // "bpm:mlfo", synced when not 0
    const std::atomic<float>* delaySync = nullptr;  // "bpm:delay", synced when not 0
    const std::atomic<float>* pitchWheel = nullptr; // "pit", the wheel's bend target -1..1
    const std::atomic<float>* modWheel = nullptr;   // "mod", the wheel's target 0..1
    // Raised by a wheel whose touch begin sets its value as well as its target: when the count
    // changed since the last block, the engine's smoother jumps to the target instead of gliding.
    const std::atomic<unsigned>* pitchWheelJumps = nullptr;
    const std::atomic<unsigned>* modWheelJumps = nullptr;
    ModMatrixRows* matrix = nullptr;                // "matrix"
    XyPadModulator* pad = nullptr;                  // "pad:xy"
    EngineUiSink* ui = nullptr;
};
