// MidiEvent: note and MIDI-out events posted by the user interface to the engine's event
// queue and executed on the audio thread at the start of the next block.
//
// Fields are named, never positional: the order of the fields differs from the argument order
// of Synth::noteOn and Voice::retarget. The engine owns a posted event and deletes it through
// the base after execute.
#pragma once

#include <cstdint>

class Synth;

class MidiEvent {
public:
    virtual ~MidiEvent() = default;
    // Audio thread, outside the event mutex.
    virtual void execute(Synth& synth) = 0;

    std::uint8_t flag = 0;
};

class SynthEventNoteOn : public MidiEvent {
public:
    void execute(Synth& synth) override;

    int noteId = 0;
    int note = 0;
    int channel = -1;       // -1 = any
    float touch = 0.0f;     // vertical touch value 0..1
    float pressure = 0.0f;
    float inclination = 0.0f;
    float velocity = 0.0f;  // 0..1
    bool stylus = false;
};

class SynthEventNoteOff : public MidiEvent {
public:
    void execute(Synth& synth) override;

    int noteId = 0;
    int channel = -1;
    bool offFlag = false;  // becomes the stylus flag of a legato return
};

class SynthEventNoteSlide : public MidiEvent {
public:
    void execute(Synth& synth) override;

    int noteId = 0;
    int note = 0;
    int channel = -1;
    float pitch = 0.0f;  // note number, may be fractional
    float touch = 0.0f;
    float inclination = 0.0f;
    float pressure = 0.0f;
    bool stylus = false;
};

class SendMidiEventNoteOn : public MidiEvent {
public:
    void execute(Synth& synth) override;

    int note = 0;
    int velocity = 0;  // 0..127
};

class SendMidiEventNoteOff : public MidiEvent {
public:
    void execute(Synth& synth) override;

    int note = 0;
};

class SendMidiEventPolyLegato : public MidiEvent {
public:
    void execute(Synth& synth) override;

    int previousNote = 0;
    int newNote = 0;
    int velocity = 0;
};

class SendMidiEventPolyPressure : public MidiEvent {
public:
    void execute(Synth& synth) override;

    int note = 0;
    int pressure = 0;  // 0..127
};

// Hold, mono and legato switches: the flag change and the emptying of the held-note list run
// here, between two blocks, so they never overlap the audio thread's note handling.
class SynthEventSetMode : public MidiEvent {
public:
    enum class Mode { Hold, Mono, Legato };

    void execute(Synth& synth) override;

    Mode mode = Mode::Hold;
    bool on = false;
};

// Releases every voice and empties the held-note list between two blocks (panic, a MIDI port
// about to be reopened), so the release never overlaps the audio thread's note handling.
class SynthEventReleaseAll : public MidiEvent {
public:
    void execute(Synth& synth) override;
};
