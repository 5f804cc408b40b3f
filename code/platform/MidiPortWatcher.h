// Tells the main thread that the system's MIDI ports may have changed under us: a port or its
// program went away, or the MIDI system itself shut down. The port back ends say nothing
// of this, so each MIDI system has a small watcher of its own beside its back end: JACK
// (JackPortWatcher: a client of its own with JACK's shutdown and registration callbacks, and a
// connection to the server's socket that ends with the server), the ALSA sequencer
// (AlsaPortWatcher: a client subscribed to the sequencer's announce port) and the in-process
// loopback bus (LoopbackPortWatcher).
//
// A watcher only raises a flag; what went is found out by listing the ports again, on the main
// thread. Threads: arm() and takeChange() on the main thread; the system's callbacks, on its
// own threads, touch nothing but the flag and the note of when (the time, and how long the main
// thread had waited for a core by then, so that the app can tell its own delay from the machine's).
#pragma once

#include "util/Clock.h"

#include <atomic>

class MidiPortWatcher {
public:
    // Made on the main thread, whose waits for a core the watcher notes with each change.
    MidiPortWatcher() : _mainThread(currentThreadId()) {}
    virtual ~MidiPortWatcher() = default;
    // Main thread, after a port was opened: starts watching, or starts again on a MIDI system
    // that came back. Cheap while already watching. Changes before it are not reported.
    virtual void arm() = 0;
    // Main thread, every frame: true once after one or more ports or clients went away, or the
    // MIDI system shut down, since the last call. Never blocks; allocates nothing.
    virtual bool takeChange() = 0;
    // Main thread: hostNanoseconds when the MIDI system told of the change that the last
    // takeChange() returned, so that the app can say how long it took to show it; 0 when not
    // known (a watcher that finds changes only when asked).
    unsigned long long changeToldNs() const { return _toldNs; }
    // Main thread: how long the main thread had waited for a core (threadCoreWaitNanoseconds)
    // when the system told of that change; 0 when not known.
    unsigned long long changeToldCoreWaitNs() const { return _toldWaitNs; }
    long mainThread() const { return _mainThread; }
    // Main thread: returns once the messages that the back end's sends handed to the MIDI system
    // before the call have gone out through its ports, or when limitNs (host clock) has passed.
    // The ALSA sequencer and the loopback deliver as they send, so the default returns at once;
    // JACK carries them in the process cycles that follow. False when that could not be seen
    // (no server, time up).
    virtual bool waitForDelivery(unsigned long long limitNs)
    {
        (void)limitNs;
        return true;
    }

protected:
    // The system's thread, as it tells of a change: the time of the first change not yet taken.
    void noteChangeTime()
    {
        if (_pendingNs.load(std::memory_order_relaxed) != 0)
            return;
        const unsigned long long wait = threadCoreWaitNanoseconds(_mainThread);
        unsigned long long none = 0;
        if (_pendingNs.compare_exchange_strong(none, hostNanoseconds(), std::memory_order_relaxed))
            _pendingWaitNs.store(wait, std::memory_order_relaxed);
    }
    // Main thread, from takeChange() when it returns true.
    void takeChangeTime()
    {
        _toldNs = _pendingNs.exchange(0, std::memory_order_relaxed);
        _toldWaitNs = _pendingWaitNs.exchange(0, std::memory_order_relaxed);
    }

private:
    long _mainThread;
    std::atomic<unsigned long long> _pendingNs{0};
    std::atomic<unsigned long long> _pendingWaitNs{0};
    unsigned long long _toldNs = 0;
    unsigned long long _toldWaitNs = 0;
};
