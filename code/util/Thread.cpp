// Thread: pthread handle with process-wide serialisation of create/join/destroy.
#include "util/Thread.h"

#include "util/Mutex.h"

namespace {
// Constructed on first use and never destroyed, so threads started from static
// initialisers or joined during exit still find it.
Mutex& threadMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}
} // namespace

Thread::Thread(EntryFunction entry, void* argument)
{
    threadMutex().lock();
    _started = pthread_create(&_thread, nullptr, entry, argument) == 0;
    threadMutex().unlock();
}

Thread::~Thread()
{
    threadMutex().lock();
    // A started thread that was never joined is detached so its resources are released.
    if (_started && !_joined)
        pthread_detach(_thread);
    threadMutex().unlock();
}

int Thread::join(int flag)
{
    if (flag != 1)
        return 0;
    threadMutex().lock();
    if (_started && !_joined) {
        pthread_join(_thread, nullptr);
        _joined = true;
    }
    threadMutex().unlock();
    return 0;
}
