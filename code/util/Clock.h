// Monotonic clock and sleeping.
#pragma once

#include <cstdint>

// Seconds since the first call, from CLOCK_MONOTONIC. The first call returns 0.
// Any thread; never allocates (the audio thread calls it when a voice starts).
double secondsSinceStart();

// Host time: nanoseconds of CLOCK_MONOTONIC (since boot). Any thread; never allocates.
// The app's one MIDI-out clock: the engine's due times for what it sends and the MIDI sender's
// decision when a message is due both read it.
std::uint64_t hostNanoseconds();

// A host-time source in nanoseconds: hostNanoseconds, or a clock that a test drives. The engine
// and the MIDI output take one; both must be given the same.
using HostClock = std::uint64_t (*)();

// CPU time the calling thread has used, in nanoseconds (CLOCK_THREAD_CPUTIME_ID): it does not
// advance while the thread waits for a core, so other work on a busy machine does not count.
// Never allocates.
unsigned long long threadCpuNanoseconds();

// The kernel's id of the calling thread (gettid).
long currentThreadId();
// Nanoseconds that thread `tid` of this process has so far spent ready to run but waiting for a
// core (the scheduler's run-queue wait, /proc/self/task/TID/schedstat): what a busy machine adds
// to the thread's wall-clock times. 0 where the kernel does not tell. Any thread; never allocates.
unsigned long long threadCoreWaitNanoseconds(long tid);

// Sleeps the calling thread.
void sleepMicroseconds(unsigned microseconds);
