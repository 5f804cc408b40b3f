// Monotonic clock: seconds since the first call.
#include "util/Clock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// CLOCK_MONOTONIC as seconds in a double: 3 s and 500000000 ns give 3.5.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Host time of the first call; negative before it.
std::atomic<double> startSeconds{-1.0};
} // namespace

// The same clock in whole nanoseconds: 2 s and 5 ns give 2000000005.
std::uint64_t hostNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

unsigned long long threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + static_cast<unsigned long long>(now.tv_nsec);
}

long currentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

unsigned long long threadCoreWaitNanoseconds(long tid)
{
    // "<time on a core> <time waiting for one> <time slices>", in nanoseconds.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", tid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[96];
    // At most 95 bytes are read, leaving room for the terminator put at text[got].
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    char* end = nullptr;
    // The first number (time on a core) is parsed only to move end past it; the second number, the
    // wait, is returned, and 0 when no first number was found.
    std::strtoull(text, &end, 10);
    return end == text ? 0 : std::strtoull(end, nullptr, 10);
}

double secondsSinceStart()
{
    const double now = monotonicSeconds();
    double start = startSeconds.load(std::memory_order_acquire);
    // A negative start means no call has set it yet.
    if (start < 0.0) {
        double expected = -1.0;
        // The first caller wins; a racing caller takes the winner's start time.
        if (startSeconds.compare_exchange_strong(expected, now, std::memory_order_acq_rel))
            start = now;
        else
            start = expected;
    }
    const double elapsed = now - start;
    // Clamped at zero, so a racing caller whose now was read before the winner's never gets a
    // negative time.
    return elapsed > 0.0 ? elapsed : 0.0;
}

void sleepMicroseconds(unsigned microseconds)
{
    timespec duration{};
    // 2500000 microseconds split into 2 s and 500000000 ns.
    duration.tv_sec = static_cast<time_t>(microseconds / 1000000u);
    duration.tv_nsec = static_cast<long>(microseconds % 1000000u) * 1000L;
    // When a signal interrupts nanosleep, it writes the time still left into duration, so the loop
    // sleeps only the rest.
    while (nanosleep(&duration, &duration) != 0) {
    }
}
