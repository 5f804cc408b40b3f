// Tells the main thread that the system's MIDI ports may have changed under us: a port or its
// program went away, or the MIDI system itself shut down. The port library (RtMidi) says nothing
// of this, so each MIDI system has a small watcher of its own beside its back end: JACK
// (JackPortWatcher: a client of its own with JACK's shutdown and registration callbacks), the
// ALSA sequencer (AlsaPortWatcher: a client subscribed to the sequencer's announce port) and
// the in-process loopback bus (LoopbackPortWatcher).
//
// A watcher only raises a flag; what went is found out by listing the ports again, on the main
// thread. Threads: arm() and takeChange() on the main thread; the system's callbacks, on its
// own threads, touch nothing but the flag.
#pragma once

class MidiPortWatcher {
public:
    virtual ~MidiPortWatcher() = default;
    // Main thread, after a port was opened: starts watching, or starts again on a MIDI system
    // that came back. Cheap while already watching. Changes before it are not reported.
    virtual void arm() = 0;
    // Main thread, every frame: true once after one or more ports or clients went away, or the
    // MIDI system shut down, since the last call. Never blocks; allocates nothing.
    virtual bool takeChange() = 0;
};
