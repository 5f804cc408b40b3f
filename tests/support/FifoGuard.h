// Runs code that may block on a FIFO (an open() that waits for a writer) without letting a
// regression hang the suite: the body runs on a thread of its own; when it has not ended
// within the bound, a writer opens the FIFO and closes it, so the blocked open returns and
// the body ends. The result says whether it ended by itself.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

inline bool endsWithoutAWriter(const std::string& fifo, const std::function<void()>& body,
                               std::chrono::seconds bound = std::chrono::seconds(20))
{
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    std::thread runner([&] {
        body();
        ended.set_value();
    });
    const bool alone = done.wait_for(bound) == std::future_status::ready;
    if (!alone) {
        // Non-blocking: with no reader waiting this fails at once instead of blocking here.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    runner.join();
    return alone;
}
