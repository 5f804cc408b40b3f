// Disks that fill up, for tests of files cut short: a small file system mounted over a folder
// (SmallDisk; a test skips where mounting is not allowed), and a file size limit (binds every
// user, root too) that stands for a full disk.
#pragma once

#include "SmallDisk.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

// Files written by this process stop at `bytes` until the guard goes: a write past the limit
// fails (EFBIG) instead of raising SIGXFSZ.
struct FileSizeLimit {
    rlimit saved{};
    void (*savedSignal)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
