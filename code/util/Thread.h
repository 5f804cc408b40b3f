// Thread: one POSIX thread. Creation, joining and destruction are serialised by one
// process-wide mutex, so a start, a join and a destruction never overlap.
#pragma once

#include <pthread.h>

class Thread {
public:
    using EntryFunction = void* (*)(void*);

    // Starts a thread running entry(argument) with default attributes.
    Thread(EntryFunction entry, void* argument);
    // Releases the handle. The thread must have been joined first.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Waits for the thread to end when flag is 1; any other flag returns at once. Returns 0.
    int join(int flag);

    bool started() const { return _started; }

private:
    pthread_t _thread{};
    bool _started = false;
    bool _joined = false;
};
