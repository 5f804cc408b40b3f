// Monotonic clock and sleeping.
#pragma once

// Seconds since the first call, from CLOCK_MONOTONIC. The first call returns 0.
// Any thread; never allocates (the audio thread calls it when a voice starts).
double secondsSinceStart();

// Host time: nanoseconds of CLOCK_MONOTONIC (since boot). Any thread; never allocates.
// The engine's MIDI send delays and the MIDI sender's due times count in it.
unsigned long long hostNanoseconds();

// Sleeps the calling thread.
void sleepMicroseconds(unsigned microseconds);
