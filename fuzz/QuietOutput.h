// Fuzz support: the readers print a line for every file they refuse ("... is corrupt or not a
// WAV file"), which a fuzz run produces by the thousand. A target whose refusals are expected
// sends the program's standard output to /dev/null once at start-up; libFuzzer's own report
// and every sanitizer report go to standard error and stay visible.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

inline void silenceStandardOutput()
{
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0)
        return;
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}
