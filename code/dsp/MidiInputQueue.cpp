// Injected-MIDI queue.
#include "dsp/MidiInputQueue.h"

#include <mutex>

// A zero capacity becomes one slot, so the modulo in push and pop never divides by zero.
MidiInputQueue::MidiInputQueue(std::size_t capacity) : _ring(capacity > 0 ? capacity : 1)
{
}

bool MidiInputQueue::push(const MidiMessage& message)
{
    std::lock_guard<Mutex> lock(_mutex);
    // When full, the new message is dropped rather than overwriting an old one, and the drop is
    // counted for droppedCount.
    if (_count == _ring.size()) {
        ++_dropped;
        return false;
    }
    // The tail is head plus count, wrapped: with capacity 4, head 3 and count 2, the message goes
    // to slot 1.
    _ring[(_head + _count) % _ring.size()] = message;
    ++_count;
    return true;
}

bool MidiInputQueue::pop(MidiMessage& out)
{
    std::lock_guard<Mutex> lock(_mutex);
    if (_count == 0)
        return false;
    out = _ring[_head];
    _head = (_head + 1) % _ring.size();
    --_count;
    return true;
}

bool MidiInputQueue::empty() const
{
    std::lock_guard<Mutex> lock(_mutex);
    return _count == 0;
}

std::size_t MidiInputQueue::size() const
{
    std::lock_guard<Mutex> lock(_mutex);
    return _count;
}

void MidiInputQueue::clear()
{
    std::lock_guard<Mutex> lock(_mutex);
    _head = 0;
    _count = 0;
}

uint64_t MidiInputQueue::droppedCount() const
{
    std::lock_guard<Mutex> lock(_mutex);
    return _dropped;
}
