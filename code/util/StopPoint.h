// Test-only stops at chosen moments of a write, so that a test can kill the real program
// exactly there (between the two renames of a swap, in the middle of a copy) and check what
// the next start makes of it.
//
// The environment variable TESSARO_TEST_STOP_AT, read once, names one point as "name" or
// "name:N" (the N-th time the point is passed, counting from 1). When the point is reached the
// process stops itself with SIGSTOP; the test sees it stopped (waitpid with WUNTRACED) and
// kills it. Unset, which is every ordinary run, a point costs one comparison.
#pragma once

// Main thread (the points are in start-up and save code).
void stopPointForTests(const char* name);
