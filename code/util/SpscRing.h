// SpscRing: a fixed-capacity lock-free queue for exactly one producer thread and one consumer
// thread. push and pop never allocate, lock or wait, so the audio thread may use either end.
// Capacity is a power of two; a full ring refuses the push (the caller counts the drop).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

template <class T, std::size_t Capacity>
class SpscRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer thread. False (nothing stored) when the ring is full.
    bool push(const T& item)
    {
        const std::size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail - _head.load(std::memory_order_acquire) >= Capacity)
            return false;
        _slots[tail & (Capacity - 1)] = item;
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer thread. False when the ring is empty.
    bool pop(T& item)
    {
        const std::size_t head = _head.load(std::memory_order_relaxed);
        if (head == _tail.load(std::memory_order_acquire))
            return false;
        item = _slots[head & (Capacity - 1)];
        _head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Either thread; a snapshot.
    bool empty() const { return _head.load(std::memory_order_acquire) == _tail.load(std::memory_order_acquire); }
    static constexpr std::size_t capacity() { return Capacity; }

private:
    std::array<T, Capacity> _slots{};
    alignas(64) std::atomic<std::size_t> _head{0};
    alignas(64) std::atomic<std::size_t> _tail{0};
};
