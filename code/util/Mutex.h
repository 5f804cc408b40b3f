// Mutex: one plain (non-recursive) POSIX mutex. Usable with std::lock_guard.
#pragma once

#include <pthread.h>

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();
    // Non-blocking attempt; true when the lock was taken. The audio thread uses this
    // where it may skip work rather than wait.
    bool tryLock();

private:
    pthread_mutex_t _mutex;
};
