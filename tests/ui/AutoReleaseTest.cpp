// Deferred deletion (AutoRelease::sweep) and the console's bounded log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/AutoRelease.h"
#include "ui/Console.h"
#include "util/Mutex.h"

namespace {

// Each Probe destructor appends its id here, so a test that clears it first can read the order in
// which a sweep deleted objects.
std::vector<int> deletionOrder;

// Creating a Probe raises registeredCount by one. The tests mark one as released by setting
// _liveCount to 0, and the sweep then deletes it.
struct Probe : AutoRelease {
    explicit Probe(int id) : id(id) {}
    ~Probe() override { deletionOrder.push_back(id); }
    int id;
};

// Installs a console for the test and removes it afterwards.
struct ConsoleScope {
    // previous is read before mainConsole is pointed at the member console. The destructor body
    // restores it before console itself is destroyed, so mainConsole is not left pointing at a
    // destroyed Console.
    ConsoleScope() : previous(mainConsole) { mainConsole = &console; }
    ~ConsoleScope() { mainConsole = previous; }
    Console console;
    Console* previous;
};

} // namespace

TEST(AutoReleaseSweep, NothingReleasedLogsNothingAndTakesNoLock)
{
    ConsoleScope scope;
    Mutex engineLock;
    auto* kept = new Probe(1);

    // Another thread holds the engine lock while the sweep runs: a sweep that tried to take it would
    // still be waiting when the holder lets go (after at most two seconds).
    std::mutex m;
    std::condition_variable cv;
    bool locked = false, sweepDone = false;
    std::atomic<bool> holderReleased{false};
    // The holder sets holderReleased before unlocking, so a sweep that blocked on engineLock could
    // only return after the flag is true. The two-second wait_for keeps the test from hanging in
    // that case.
    std::thread holder([&] {
        engineLock.lock();
        {
            std::unique_lock<std::mutex> lk(m);
            locked = true;
            cv.notify_all();
            cv.wait_for(lk, std::chrono::seconds(2), [&] { return sweepDone; });
        }
        holderReleased = true;
        engineLock.unlock();
    });
    {
        // Waits until the holder owns engineLock, so the sweep below runs while the lock is held.
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return locked; });
    }
    const int freed = AutoRelease::sweep(engineLock);
    const bool finishedWhileHeld = !holderReleased;
    {
        std::lock_guard<std::mutex> lk(m);
        sweepDone = true;
    }
    cv.notify_all();
    holder.join();

    EXPECT_EQ(freed, 0);
    EXPECT_TRUE(finishedWhileHeld);
    EXPECT_TRUE(scope.console.lines().empty());
    // kept would otherwise stay registered into later tests. Releasing it and sweeping again, now
    // that the holder has joined, deletes it.
    kept->_liveCount = 0;
    AutoRelease::sweep(engineLock);
}

TEST(AutoReleaseSweep, FreesReleasedObjectsInCreationOrderWithOneLogLine)
{
    ConsoleScope scope;
    Mutex engineLock;
    deletionOrder.clear();
    const std::size_t before = AutoRelease::registeredCount();
    auto* a = new Probe(1);
    auto* b = new Probe(2);
    auto* c = new Probe(3);
    EXPECT_EQ(AutoRelease::registeredCount(), before + 3);

    // Released in reverse order; deletion follows creation order.
    c->_liveCount = 0;
    a->_liveCount = 0;
    // Ids 1, 2 and 3 were created in that order and 3 then 1 released. The sweep deletes 1 before
    // 3, returns 2, logs a single summary line and leaves only b registered.
    EXPECT_EQ(AutoRelease::sweep(engineLock), 2);
    EXPECT_EQ(deletionOrder, (std::vector<int>{1, 3}));
    ASSERT_EQ(scope.console.lines().size(), 1u);
    EXPECT_EQ(scope.console.lines().front(), "heap: free'd 2 obj(s)");
    EXPECT_EQ(AutoRelease::registeredCount(), before + 1);

    // The lock was released again: the engine can take it.
    EXPECT_TRUE(engineLock.tryLock());
    engineLock.unlock();

    b->_liveCount = 0;
    EXPECT_EQ(AutoRelease::sweep(engineLock), 1);
    EXPECT_EQ(AutoRelease::registeredCount(), before);
}

// No console is installed here. The Probe's own destructor at scope exit takes it out of the
// registry, so the sweep finds nothing to free.
TEST(AutoReleaseSweep, ObjectDestroyedOutsideTheSweepLeavesTheRegistry)
{
    Mutex engineLock;
    const std::size_t before = AutoRelease::registeredCount();
    {
        Probe onStack(7);
        EXPECT_EQ(AutoRelease::registeredCount(), before + 1);
    }
    EXPECT_EQ(AutoRelease::registeredCount(), before);
    EXPECT_EQ(AutoRelease::sweep(engineLock), 0);
}

TEST(ConsoleLog, KeepsNewestLinesNewestFirst)
{
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<std::string> expectedNewestFirst;
        std::size_t expectedCount;
    };
    std::string thirty;
    for (int i = 1; i <= 30; ++i)
        thirty += "line" + std::to_string(i) + "\n";
    const Case cases[] = {
        {"one line", {"hello"}, {"hello"}, 1},
        {"several lines end with the last one newest", {"a\nb\nc"}, {"c", "b", "a"}, 3},
        {"empty pieces are dropped", {"\na\n\n\nb\n"}, {"b", "a"}, 2},
        {"only newlines add nothing", {"\n\n\n"}, {}, 0},
        {"30 lines keep the last 28", {thirty}, {"line30", "line29"}, 28},
        {"later calls are newer", {"x", "y"}, {"y", "x"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Console console;
        for (const std::string& t : c.texts)
            console.log(t);
        ASSERT_EQ(console.lines().size(), c.expectedCount);
        for (std::size_t i = 0; i < c.expectedNewestFirst.size(); ++i)
            EXPECT_EQ(console.lines()[i], c.expectedNewestFirst[i]);
    }
    // thirty holds line1 to line30. With 28 kept, line1 and line2 are dropped, so the oldest line
    // left, at the back, is line3.
    Console console;
    console.log(thirty);
    EXPECT_EQ(console.lines().back(), "line3");
}
