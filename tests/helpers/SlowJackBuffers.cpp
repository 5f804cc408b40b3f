// Test helper, a library preloaded into a program that uses libjack (LD_PRELOAD): every call of
// jack_port_get_buffer, which each process callback makes for its ports, first sleeps
// TESSARO_SLOW_JACK_BUFFER_MS milliseconds (unset or 0: no sleep). The program's process cycles
// then take that much longer, so what its other threads do to a port or a client meanwhile
// (closing it) falls inside a cycle. The JACK server itself (jackd, which inherits the
// variable from a test) is never slowed.
#include <dlfcn.h>
#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using GetBuffer = void* (*)(jack_port_t*, jack_nframes_t);

std::atomic<unsigned long> slowedCalls{0};

long delayNanoseconds()
{
    static const long ns = [] {
        if (std::strcmp(program_invocation_short_name, "jackd") == 0)
            return 0L;
        const char* value = std::getenv("TESSARO_SLOW_JACK_BUFFER_MS");
        const long ms = value ? std::strtol(value, nullptr, 10) : 0;
        return ms > 0 ? ms * 1000000L : 0L;
    }();
    return ns;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void* jack_port_get_buffer(jack_port_t* port, jack_nframes_t frames)
{
    static const GetBuffer real = reinterpret_cast<GetBuffer>(dlsym(RTLD_NEXT, "jack_port_get_buffer"));
    if (const long ns = delayNanoseconds(); ns > 0) {
        timespec left{ns / 1000000000L, ns % 1000000000L};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
        slowedCalls.fetch_add(1, std::memory_order_relaxed);
    }
    return real ? real(port, frames) : nullptr;
}

// How many calls were slowed so far: a test finds it (dlsym) to know that the library is loaded
// and at work.
__attribute__((visibility("default"))) unsigned long tessaroSlowJackBufferCalls()
{
    return slowedCalls.load(std::memory_order_relaxed);
}

} // extern "C"
