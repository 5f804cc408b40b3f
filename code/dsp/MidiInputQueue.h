// The engine's injected-MIDI queue: messages a host delivers on its own thread, drained by the
// audio thread at the start of each block.
//
// A fixed ring guarded by its own mutex (never the engine lock); both ends check for emptiness
// under that mutex. Nothing allocates after construction. When the ring is full, new messages are
// dropped and counted (a host flooding faster than blocks drain it loses the newest messages).
#pragma once

#include "dsp/MidiMessage.h"
#include "util/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MidiInputQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 4096;

    explicit MidiInputQueue(std::size_t capacity = kDefaultCapacity);

    // Any thread. Returns false (and counts the drop) when the queue is full.
    bool push(const MidiMessage& message);
    // Audio thread (or any single reader). Takes the oldest message; false when empty.
    bool pop(MidiMessage& out);
    bool empty() const;
    std::size_t size() const;
    void clear();
    uint64_t droppedCount() const;

private:
    mutable Mutex _mutex;
    std::vector<MidiMessage> _ring;
    std::size_t _head = 0;  // oldest
    std::size_t _count = 0;
    uint64_t _dropped = 0;
};
