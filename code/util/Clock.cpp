// Monotonic clock: seconds since the first call.
#include "util/Clock.h"

#include <atomic>
#include <ctime>

namespace {
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Host time of the first call; negative before it.
std::atomic<double> startSeconds{-1.0};
} // namespace

unsigned long long hostNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + static_cast<unsigned long long>(now.tv_nsec);
}

unsigned long long threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + static_cast<unsigned long long>(now.tv_nsec);
}

double secondsSinceStart()
{
    const double now = monotonicSeconds();
    double start = startSeconds.load(std::memory_order_acquire);
    if (start < 0.0) {
        double expected = -1.0;
        // The first caller wins; a racing caller takes the winner's start time.
        if (startSeconds.compare_exchange_strong(expected, now, std::memory_order_acq_rel))
            start = now;
        else
            start = expected;
    }
    const double elapsed = now - start;
    return elapsed > 0.0 ? elapsed : 0.0;
}

void sleepMicroseconds(unsigned microseconds)
{
    timespec duration{};
    duration.tv_sec = static_cast<time_t>(microseconds / 1000000u);
    duration.tv_nsec = static_cast<long>(microseconds % 1000000u) * 1000L;
    while (nanosleep(&duration, &duration) != 0) {
    }
}
