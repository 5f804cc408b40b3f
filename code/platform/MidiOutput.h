// MIDI output port wrapper: one client with its virtual port and at most one opened port; a
// message goes to both. It is the engine's MidiOutSink.
//
// One sender thread owns every send: the library's output is not safe from two threads and its
// ALSA send can block. The main thread and the audio thread each push fixed-size messages with
// their due time (absolute host time; one already past counts as the moment it is queued) into
// their own lock-free single-producer queue; the sender takes them in due-time order (ties in the
// order they were queued), waits until each is due and sends it under the port lock, so a port
// change always falls between two sends. The sender's waits are bounded in real time, but whether
// a message is due is decided by the output's clock alone, so a test's clock drives it.
// A push on a full queue is dropped and counted. A message that the library refuses is counted
// as failed; nothing is retried.
//
// Notes that sound: the output keeps count of the note ons it sent, per channel and note, less
// the note offs (a note on with velocity 0 included) and the channel's All Notes Off or All
// Sound Off; and the pedals it held down (hold, sostenuto, hold 2). Before the opened port
// closes (another port or "Off" chosen, the port gone) and when the app quits
// (endSoundingNotes), each of those notes gets its note off (velocity 0) and each pedal its
// release (value 0) through the ports open then, the opened one and the virtual one, and the
// output waits (bounded) until the MIDI system has carried them out: a synth played from here
// never keeps a note hanging. Destroying the output sends none of them (the app's lives until
// the process ends).
//
// Threads: port changes on the main thread (the thread that made this object). The send
// operations may come from the main thread and from one other thread at a time (the audio
// thread); the audio thread's push neither allocates nor locks nor waits. Nothing here throws;
// without a MIDI system the output is unavailable, starts no thread and sends nothing.
#pragma once

#include "dsp/MidiOutSink.h"
#include "platform/MidiPortClient.h"
#include "util/Clock.h"
#include "util/SpscRing.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class LoopbackMidiBus;

class MidiOutput : public MidiOutSink, public MidiPortClient<MidiOutBackend> {
public:
    static constexpr std::size_t kQueueCapacity = 4096;         // messages per producer queue
    static constexpr std::uint64_t kQuitDrainNs = 100000000ull; // 100 ms
    // How long a port's close or a quit waits at most for the note offs to leave.
    static constexpr std::uint64_t kNoteOffDeliveryNs = 500000000ull; // 500 ms
    // Host time in nanoseconds: hostNanoseconds unless a test gives its own (the engine's due
    // times must come from the same clock).
    using Clock = HostClock;

    static std::unique_ptr<MidiOutput> createSystem(const std::string& clientName);
    static std::unique_ptr<MidiOutput> createLoopback(std::shared_ptr<LoopbackMidiBus> bus);

    // backend may be null: the output is then unavailable for the given reason. The calling
    // thread becomes the main thread; the sender starts when there is a back end.
    MidiOutput(std::unique_ptr<MidiOutBackend> backend, std::string unavailableReason, Clock clock = nullptr);
    ~MidiOutput() override;

    // Main thread: queues size (1..3) bytes to go out now and waits (at most a second) until the
    // sender took them. False when unavailable, the queue was full or the library refused.
    bool send(const uint8_t* bytes, std::size_t size);
    // Any producer thread: queues the bytes to go out now, without waiting. False when
    // unavailable or the caller's queue is full (the message is then dropped and counted).
    bool trySend(const uint8_t* bytes, std::size_t size);
    // Main thread: waits (at most two seconds) until everything queued so far has gone out.
    void flush();
    // Main thread, before the ports close on quit: sends what falls due within 100 ms, drops
    // the rest and stops the sender. Later sends are dropped. Idempotent.
    void stopSender();
    // Main thread, on quit after stopSender and before the ports close: every note sent on and
    // not ended gets its note off (and every pedal held down its release) through the opened
    // port and the virtual port, and this waits (at most kNoteOffDeliveryNs) until they have
    // gone out. Nothing is sent when nothing sounds.
    void endSoundingNotes();
    // How many note offs the ports are owed now (a note sent on twice and not ended counts
    // twice). Any thread but the sender's.
    int soundingNoteCount();

    // Any thread but the audio thread: the sender looks at its queues and the clock at once
    // (for a clock that a test moved; the real clock needs no call).
    void wake();
    // How many times the sender has taken what was queued and sent what was due by its clock.
    // Once it has grown by two after a clock move, the sender has acted on the move.
    std::uint64_t senderPasses() const { return _passes.load(std::memory_order_acquire); }

    uint64_t droppedCount() const { return _dropped.load(std::memory_order_relaxed); }
    uint64_t sentCount() const { return _sent.load(std::memory_order_relaxed); }
    uint64_t failedCount() const { return _failed.load(std::memory_order_relaxed); }

    // Output channel 0..15 ("chanOut") added to every channel message; any thread.
    void setChannel(int channel) { _channel.store(channel & 0x0F, std::memory_order_relaxed); }
    int channel() const { return _channel.load(std::memory_order_relaxed); }
    // "setup:vel": off sends every note on with velocity 100; on sends the velocity, 0 as 1.
    void setSendVelocity(bool on) { _sendVelocity.store(on, std::memory_order_relaxed); }
    bool sendVelocity() const { return _sendVelocity.load(std::memory_order_relaxed); }
    // Called after every message queued by the send operations (the MIDI-out light); any
    // thread, so it must neither lock nor allocate. Main thread, before sends start.
    void setActivityHook(void (*hook)()) { _activity.store(hook, std::memory_order_relaxed); }

    // MidiOutSink (main or audio thread). Data bytes keep their low 7 bits, so a stray value
    // cannot turn into a status byte on the wire; dueNs is the host time to send at.
    void sendNoteOn(int note, int velocity, std::uint64_t dueNs) override;
    void sendNoteOff(int note, int velocity, std::uint64_t dueNs) override;
    void sendControlChange(int controller, int value, std::uint64_t dueNs) override;
    void sendChannelMessage(int status, int data1, int data2, std::uint64_t dueNs) override;
    void sendChannelPressure(int value, std::uint64_t dueNs) override;

private:
    struct Queued {
        std::uint64_t due = 0;      // host ns
        std::uint64_t queuedAt = 0; // host ns: orders equal due times
        uint8_t bytes[3] = {};
        uint8_t size = 0;
        bool fromMain = false;
    };
    struct Pending {
        Queued message;
        std::uint64_t order = 0; // arrival at the sender
    };

    void portClosing() override;
    static bool laterThan(const Pending& a, const Pending& b);
    // Port lock held: counts what a note message sent (or tried to) does to the sounding notes.
    void followNotes(const uint8_t* bytes, std::size_t size, bool ok);
    // Port lock held: sends the note offs owed and waits for them to go out.
    void endSoundingNotesLocked();
    bool enqueue(const uint8_t* bytes, std::size_t size, std::uint64_t due);
    void senderLoop();
    void takeQueued(std::vector<Pending>& heap, std::uint64_t& order);
    void sendOne(const Queued& message);

    Clock _clock;
    std::thread::id _mainThread;
    SpscRing<Queued, kQueueCapacity> _mainQueue;
    SpscRing<Queued, kQueueCapacity> _audioQueue;

    std::thread _sender;
    std::mutex _wakeMutex;               // guards the two flags below and the condition waits
    std::condition_variable _wake;       // main-thread pushes and stop wake the sender
    std::condition_variable _progress;   // the sender reports sends to send() and flush()
    bool _wakeRequested = false;
    bool _stopRequested = false;
    std::atomic<bool> _accepting{false}; // false once stopped (or without a back end)
    std::uint64_t _stopDeadline = 0;     // under _wakeMutex

    std::uint64_t _mainQueued = 0;              // main thread only
    std::atomic<std::uint64_t> _mainDone{0};    // main-queue messages the sender has finished
    std::atomic<bool> _lastMainOk{false};       // result of the last main-queue message
    std::atomic<std::uint64_t> _queuedTotal{0}; // both producers
    std::atomic<std::uint64_t> _doneTotal{0};
    std::atomic<std::uint64_t> _passes{0};

    std::string _sendError; // sender thread only
    // Note ons sent and not ended, [channel][note]; under the port lock.
    uint8_t _sounding[16][128] = {};
    int _soundingTotal = 0; // under the port lock
    // Pedals held down per channel, under the port lock: 1 hold (CC 64), 2 sostenuto (CC 66),
    // 4 hold 2 (CC 69).
    uint8_t _pedalsDown[16] = {};
    std::atomic<uint64_t> _dropped{0};
    std::atomic<uint64_t> _sent{0};
    std::atomic<uint64_t> _failed{0};
    std::atomic<int> _channel{0};
    std::atomic<bool> _sendVelocity{true};
    std::atomic<void (*)()> _activity{nullptr};
};

// The app's MIDI output client: the one the shell handed over, or the system's, made by
// App::openMidiOutput; never destroyed.
extern MidiOutput* midiOut;
