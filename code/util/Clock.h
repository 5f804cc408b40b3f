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

// Sleeps the calling thread.
void sleepMicroseconds(unsigned microseconds);
