// Hand-off of a MIDI program change from the audio thread to the main thread.
//
// Loading a preset runs Lua, reads files and rebuilds timbres: never on the audio thread. MIDI input
// records the program number here; the application's frame takes it and loads on the main thread.
// Only the latest request counts.
#pragma once

#include <atomic>

class ProgramChangeRequest {
public:
    // Audio thread (MIDI input). program 0..127.
    void post(int program) { _pending.store(program, std::memory_order_release); }
    // Main thread, once per frame. Returns the program to load, or -1 when none is pending.
    int take() { return _pending.exchange(-1, std::memory_order_acq_rel); }
    bool pending() const { return _pending.load(std::memory_order_acquire) >= 0; }

private:
    std::atomic<int> _pending{-1};
};
