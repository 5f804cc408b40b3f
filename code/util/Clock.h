// Monotonic clock and sleeping.
#pragma once

// Seconds since the first call, from CLOCK_MONOTONIC. The first call returns 0.
// Any thread; never allocates (the audio thread calls it when a voice starts).
double secondsSinceStart();

// Sleeps the calling thread.
void sleepMicroseconds(unsigned microseconds);
