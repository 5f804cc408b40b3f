/*
 * Checks the clock, thread and mutex wrappers: the seconds-since-start clock starts at or above
 * zero, never reads less on a later call and advances over a sleep; Thread::join waits for the
 * thread only when given 1; and tryLock fails while another thread holds the mutex. The thread
 * tests share file-scope atomics, which each test resets before starting its thread.
 */
#include "util/Clock.h"
#include "util/Mutex.h"
#include "util/Thread.h"

#include <atomic>
#include <gtest/gtest.h>

TEST(Clock, MonotonicFromZero)
{
    const double a = secondsSinceStart();
    const double b = secondsSinceStart();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
    sleepMicroseconds(2000);
    EXPECT_GT(secondsSinceStart(), b);
}

namespace {
std::atomic<int> ran{0};
std::atomic<bool> release{false};
void* work(void* argument)
{
    while (!release.load())
        sleepMicroseconds(100);
    ran += *static_cast<int*>(argument);
    return nullptr;
}
} // namespace

TEST(Thread, JoinWaitsOnlyWithFlagOne)
{
    int value = 3;
    // Reset here, so the count and the release flag start clean in this test.
    ran = 0;
    release = false;
    Thread thread(work, &value);
    ASSERT_TRUE(thread.started());
    EXPECT_EQ(thread.join(0), 0); // returns at once although the thread still waits
    EXPECT_EQ(ran.load(), 0);
    release = true;
    // With flag 1 the join waits until work has added the value, so ran can only read 3
    // afterwards.
    EXPECT_EQ(thread.join(1), 0);
    EXPECT_EQ(ran.load(), 3);
}

namespace {
struct TryLockProbe {
    Mutex* mutex;
    bool taken;
};
void* probeTryLock(void* argument)
{
    auto* probe = static_cast<TryLockProbe*>(argument);
    probe->taken = probe->mutex->tryLock();
    if (probe->taken)
        probe->mutex->unlock();
    return nullptr;
}
} // namespace

TEST(Mutex, TryLockFailsWhileHeldElsewhere)
{
    Mutex mutex;
    // taken starts true, so the first probe's false can only come from tryLock failing.
    TryLockProbe probe{&mutex, true};
    mutex.lock();
    Thread held(probeTryLock, &probe);
    held.join(1);
    EXPECT_FALSE(probe.taken);
    mutex.unlock();
    Thread freed(probeTryLock, &probe);
    freed.join(1);
    EXPECT_TRUE(probe.taken);
}
