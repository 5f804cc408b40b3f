// EventRing: the engine's queue of posted events, a ring of fixed capacity made with the engine,
// so that neither posting nor taking an event allocates while the engine's event lock is held.
// The caller provides the locking (Synth guards it with its event mutex).
#pragma once

#include "dsp/MidiEvent.h"

#include <array>
#include <cstddef>

class EventRing {
public:
    // A burst of a whole keyboard of fingers with every control moving at once posts a few
    // dozen events per display frame; the ring holds many frames of that.
    static constexpr std::size_t kCapacity = 1024;

    // False (the event not taken) when the ring is full.
    bool push(MidiEvent* event)
    {
        if (_count == kCapacity)
            return false;
        _slots[(_head + _count) % kCapacity] = event;
        ++_count;
        return true;
    }
    // The oldest event, or null when empty.
    MidiEvent* pop()
    {
        if (_count == 0)
            return nullptr;
        MidiEvent* event = _slots[_head];
        _slots[_head] = nullptr;
        _head = (_head + 1) % kCapacity;
        --_count;
        return event;
    }
    bool empty() const { return _count == 0; }
    bool full() const { return _count == kCapacity; }
    std::size_t size() const { return _count; }

private:
    std::array<MidiEvent*, kCapacity> _slots{};
    std::size_t _head = 0;
    std::size_t _count = 0;
};
