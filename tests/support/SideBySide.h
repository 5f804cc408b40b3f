// Test helper: independent cases of one test run side by side, each on a thread of its own.
//
// A test that starts the app a few times for each of many cases spends most of its time in
// those programs; run one case after another, it gets one share of a busy machine's cores
// for all of them. Side by side, its programs take their shares together and the test ends in
// about the time of its longest case.
//
// A case may use EXPECT_* and ASSERT_* (GoogleTest records failures from any thread; an
// ASSERT_* ends that case alone) and SCOPED_TRACE, which belongs to its thread. It must not
// touch the app's globals (a HeadlessRig launch, the main window): those stay on the test's
// own thread, before or after. A program that a case starts is tied to its thread (it dies
// with it, see ChildProcess.h), so a case waits for every program it starts.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

// Calls `run(i)` for each i below `count`, all at once, and returns when every call has.
template <class Run>
void sideBySide(std::size_t count, const Run& run)
{
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        threads.emplace_back([&run, i] { run(i); });
    for (std::thread& thread : threads)
        thread.join();
}
