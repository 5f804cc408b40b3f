// Test-only stops at chosen moments of a write, so that a test can kill the real program
// exactly there (between the two renames of a swap, in the middle of a copy) and check what
// the next start makes of it.
//
// The environment variable TESSARO_TEST_STOP_AT, read once, names one point as "name" or
// "name:N" (the N-th time the point is passed, counting from 1), or several such separated by
// commas, each counted on its own ("clip-file-rename:1,clip-file-rename:2,free-name-copy"). When a
// point is reached the process stops itself with SIGSTOP; the test sees it stopped (waitpid with
// WUNTRACED) and kills it, or looks at what it has written so far and lets it go on (SIGCONT) to
// the next point. Unset, which is every ordinary run, a point costs one check.
#pragma once

// Main thread (the points are in start-up and save code).
void stopPointForTests(const char* name);
