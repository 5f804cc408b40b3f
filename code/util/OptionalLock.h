// Holds a mutex for a scope when one is given; with none (an object used without an engine,
// as in tests) it does nothing.
#pragma once

#include "util/Mutex.h"

class OptionalLock {
public:
    explicit OptionalLock(Mutex* mutex) : _mutex(mutex)
    {
        if (_mutex)
            _mutex->lock();
    }
    ~OptionalLock()
    {
        if (_mutex)
            _mutex->unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    Mutex* _mutex;
};
