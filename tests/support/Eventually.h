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
