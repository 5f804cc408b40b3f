// Count-in: the metronome click shared by the RECORD looper and the four-track recorder.
//
// Started by its owner, it clicks every beat (a sawtooth of min(1024, half beat) samples,
// pitched by the beat's place in the bar) until an owner clears the active flag. When the
// owner is the four-track, recording starts after `beatsBeforeStart` beats, or at once when
// that is 0.
//
// Threads: process runs on the audio thread inside the engine lock. start, applyTempo and
// the owners' stop run on the main thread; start and the counters assume the engine lock is
// held by the caller (or that no audio runs, as in tests). The active flag is atomic.
#pragma once

#include <atomic>

// What the count-in starts when it ends for the four-track. The four-track implements it.
class CountInListener {
public:
    virtual ~CountInListener() = default;
    // Audio thread inside the engine lock (from process), or the caller of CountIn::start
    // (which holds the lock) when there are no count-in beats.
    virtual void startRecording() = 0;
};

class CountIn {
public:
    enum Owner { kFourTrack = 0, kRecorder = 1 };

    // Gain and target 1, coefficient from SR, inactive, 4 beats, owner the recorder.
    CountIn();

    // Caller holds the engine lock. Owner set, active, counters 0; with no beats and the
    // four-track as owner, its recording starts at once; then the beat length is derived.
    void start(int owner);
    // Any thread: the owners stop the click by clearing the flag.
    void stop() { _active.store(0, std::memory_order_relaxed); }
    bool active() const { return _active.load(std::memory_order_relaxed) == 1; }

    // Main thread (the tempo button, a sample-rate change), engine lock held: tempo in BPM.
    void applyTempo(float bpm);
    // half beat = int(30 / tempo x SR).
    void updateBeatLength();

    // Audio thread: adds the click to the frame (in place).
    void process(float frame[2]);
    // Audio thread: the calls of process, counting the one that calls it, until process
    // starts the four-track's recording through the listener; 0 when no such call is coming.
    // The engine ends a run of four-track frames there, so the take starts at that frame.
    int framesToListener() const;

    void setListener(CountInListener* listener) { _listener = listener; }
    // The "beepEnabled" setting: with it off the count-in is silent but counts.
    void setBeepEnabled(bool on) { _beepEnabled.store(on, std::memory_order_relaxed); }
    bool beepEnabled() const { return _beepEnabled.load(std::memory_order_relaxed); }

    // Fields, in order. gainTarget is the cube of the four-track's metronome knob.
    float gain = 1.0f;
    std::atomic<float> gainTarget{1.0f};
    float gainCoeff;
    int beat = 0;
    int halfBeat = 0;
    // Written by process (audio thread), read by the record button's blink (main thread).
    std::atomic<int> sampleCounter{0};
    int beatsBeforeStart = 4;  // the four-track's selector sets 0, 4, 8 or 16
    int owner = kRecorder;

private:
    void finish();

    std::atomic<int> _active{0};
    std::atomic<bool> _beepEnabled{true};
    float _tempo = 120.0f;
    CountInListener* _listener = nullptr;
};

extern CountIn* mainCountIn;
