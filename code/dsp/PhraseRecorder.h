// Phrase recorder: the RECORD module's in-memory stereo looper.
//
// Armed by record, it blinks for `beatsBeforeRecording` beats (a beat of 2h + 1 frames, h the
// half beat), records what the engine plays, and on the next record press loops the
// recording, mixing the live signal into it (overdub). Play fades the loop in and out; stop
// empties it.
//
// Threads: process runs on the audio thread inside the engine lock and changes only this
// object's own values (atomics where the main thread reads them): never a widget. The toggle
// operations run on the main thread (or where the host's triggers arrive); they change the
// values the audio thread reads under the engine lock, briefly, and touch the panel and the
// host triggers after releasing it, so a toggle callback that comes back here cannot
// deadlock. The main thread shows the blink and ends a recording that filled the buffer
// (App::frame, through blinkPicture and takeFullRequest).
#pragma once

#include <atomic>
#include <memory>
#include <string>

class CountIn;
class Mutex;

// The RECORD panel's three toggles and the host's transport triggers, as the recorder sees
// them. Main thread. The application implements it over the panel's views.
class RecorderPanel {
public:
    enum Control { kPlay, kRecord, kOverdub };
    virtual ~RecorderPanel() = default;
    // Sets a toggle's value and its on or off picture without firing its callback.
    virtual void show(Control toggle, bool on) = 0;
    // Sets a toggle's value through its setter, firing its callback.
    virtual void set(Control toggle, bool on) = 0;
    virtual float value(Control toggle) const = 0;
    // The host's play, record and overdub trigger states.
    virtual void hostPlay(bool on) = 0;
    virtual void hostRecord(bool on) = 0;
    virtual void hostOverdub(bool on) = 0;
};

class PhraseRecorder {
public:
    enum State { kStopped = 0, kRecording = 1, kPlaying = 2, kArmed = 3 };

    // A zeroed buffer of `recorderFrames` frames; stopped; overdub off; 4 beats.
    PhraseRecorder();
    ~PhraseRecorder();

    // Main thread, before audio starts.
    void setEngineLock(Mutex* lock) { _engineLock = lock; }
    void setPanel(RecorderPanel* panel) { _panel = panel; }
    // The count-in that ending a recording silences.
    void setCountIn(CountIn* countIn) { _countIn = countIn; }

    // Main thread. Tempo in BPM (the tempo button, a sample-rate change).
    void applyTempo(float bpm);
    // half beat = int(30 / tempo x SR).
    void updateBeatLength();
    // Main thread: stops, and replaces the buffer by a zeroed one of `recorderFrames`
    // frames (allocated before and freed after the engine lock).
    void resize();

    // Main thread. 1 when it armed, 0 when it ended a recording.
    int toggleRecord();
    void togglePlay();
    void stop();
    // Overdub on or off.
    void setLoop(bool on);

    // Main thread: reads a 16-bit mono or stereo WAV file into the loop (cut to the
    // capacity), leaving the recorder stopped with the loop ready to play. Returns the
    // frames loaded, or -1 (and nothing changed) for a file it cannot open or does not take.
    int loadWav(const std::string& path);

    // Main thread: writes the loop's play-length frames as a 16-bit stereo WAV at the given
    // rate. False when the loop is empty or the file cannot be written (then with the file
    // error's text in `error`, when given). The loop is copied out in short pieces under the
    // engine lock (overdub may be changing it).
    bool exportLoop(const std::string& path, int sampleRate, std::string* error = nullptr);

    // Audio thread, inside the engine lock: one frame, in place.
    void process(float frame[2]);

    // Main thread, once per display frame.
    // The record toggle's blink picture the audio thread chose: 0 none, 1 first, 2 second
    // (the toggle draws it).
    int blinkPicture() const { return _blink.load(std::memory_order_relaxed); }
    // True once when a recording filled the buffer; the caller then ends it as record would.
    bool takeFullRequest() { return _fullRequest.exchange(false, std::memory_order_relaxed); }

    int state() const { return _state.load(std::memory_order_relaxed); }
    bool overdub() const { return _overdub.load(std::memory_order_relaxed); }
    int capacity() const { return _capacity; }
    int playLength() const { return _playLength.load(std::memory_order_relaxed); }
    int recordedCount() const { return _recorded.load(std::memory_order_relaxed); }
    int position() const { return _position.load(std::memory_order_relaxed); }
    float gainTarget() const { return _gainTarget.load(std::memory_order_relaxed); }
    // The loop's frames (left, right interleaved), for the export and tests. Main thread.
    const float* buffer() const { return _buffer.get(); }

    // Fields the panels and tests read or set.
    float gain = 0.0f;
    static constexpr float kGainCoeff = 0.01f;
    int beatsBeforeRecording = 4;
    int armedBeat = 0;
    int halfBeat = 0;
    int halfBeatCounter = 0;

private:
    // Engine lock held: stopped, silent, nothing to play.
    void emptyLocked();
    void setGainTarget(float g) { _gainTarget.store(g, std::memory_order_relaxed); }

    Mutex* _engineLock = nullptr;
    RecorderPanel* _panel = nullptr;
    CountIn* _countIn = nullptr;
    std::atomic<float> _gainTarget{0.0f};
public:
    struct FreeFrames {
        void operator()(float* p) const;
    };

private:
    // From calloc: the kernel's zero pages stay unmapped until the recorder is armed (then
    // toggleRecord maps them on the main thread), so the 47 s of capacity costs no resident
    // memory before the recorder is used, and the audio thread's writes take no page fault.
    std::unique_ptr<float[], FreeFrames> _buffer;
    int _capacity = 0;
    std::atomic<int> _state{kStopped};
    std::atomic<int> _playLength{0};
    std::atomic<int> _recorded{0};
    std::atomic<int> _position{0};
    std::atomic<bool> _overdub{false};
    std::atomic<int> _blink{0};
    std::atomic<bool> _fullRequest{false};
    float _tempo = 120.0f;
};

extern PhraseRecorder* mainPhraseRecorder;
