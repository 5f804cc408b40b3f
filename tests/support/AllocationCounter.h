// Counts heap allocations made on one thread while counting is on. The test program replaces
// the global operators new and delete (AllocationCounter.cpp), so any call can be checked:
//
//     EXPECT_EQ(allocationsDuring([&] { button.onClockTick(t); }), 0);
//
// Counting is per thread (turned on and off on the thread that runs the code under test); the
// count is shared, so a hook on an audio thread adds to what the test reads.
#pragma once

#include <utility>

namespace alloccount {

// Turns counting on for the calling thread. With failWhere set, each allocation counted also
// fails the running test with "heap allocation of N bytes inside <failWhere>".
void start(const char* failWhere = nullptr);
// Turns counting off for the calling thread.
void stop();
// Allocations counted since the last reset.
long count();
void reset();

} // namespace alloccount

// Heap allocations that f makes on the calling thread.
template <class F>
long allocationsDuring(F&& f)
{
    alloccount::reset();
    alloccount::start();
    std::forward<F>(f)();
    alloccount::stop();
    return alloccount::count();
}
