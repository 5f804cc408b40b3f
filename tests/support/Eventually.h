// Test helper: waits for another thread to reach a state, never for a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// True once `reached` holds; false when it never does within 20 s (a guard against a hang,
// far beyond what any wait needs).
inline bool eventually(const std::function<bool()>& reached)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reached()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Polls `holds` every 50 ms until it is true or `limit` passes, then asks once more: for a state of
// another process (a printed line, a file, a port), which no event of this one announces.
template <class Fn>
bool pollUntil(std::chrono::milliseconds limit, Fn holds)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (holds())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return holds();
}
