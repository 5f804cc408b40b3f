// Test helper: a started program's standard output and error, read on a thread of their own so
// that the program never blocks on a full pipe; a waiter wakes at each piece that arrives, and the
// moment each piece arrived is kept.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

class OutputReader {
public:
    using Clock = std::chrono::steady_clock;

    // Reads `fd` (the read end of the program's pipe) until it ends, and closes it at the end.
    explicit OutputReader(int fd) : _fd(fd), _thread([this] { run(); }) {}
    ~OutputReader()
    {
        _thread.join();
        close(_fd);
    }
    OutputReader(const OutputReader&) = delete;
    OutputReader& operator=(const OutputReader&) = delete;

    std::string text()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _text;
    }
    // True once `marker` has been printed; false when the output ends or `limit` passes first.
    bool waitFor(const std::string& marker, std::chrono::seconds limit)
    {
        return arrivalOf(marker, limit) != Clock::time_point::max();
    }
    // When the piece of output that completed `marker` arrived, waiting at most `limit` for it;
    // time_point::max() when it did not come.
    Clock::time_point arrivalOf(const std::string& marker, std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _arrived.wait_for(lock, limit, [&] { return _text.find(marker) != std::string::npos || _closed; });
        const std::size_t at = _text.find(marker);
        if (at == std::string::npos)
            return Clock::time_point::max();
        for (const auto& [end, when] : _arrivals)
            if (end >= at + marker.size())
                return when;
        return Clock::time_point::max();
    }

private:
    void run()
    {
        char buf[4096];
        ssize_t n;
        while ((n = read(_fd, buf, sizeof buf)) > 0) {
            const Clock::time_point now = Clock::now();
            std::lock_guard<std::mutex> lock(_mutex);
            _text.append(buf, static_cast<std::size_t>(n));
            _arrivals.emplace_back(_text.size(), now);
            _arrived.notify_all();
        }
        std::lock_guard<std::mutex> lock(_mutex);
        _closed = true;
        _arrived.notify_all();
    }

    int _fd;
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::string _text;
    std::vector<std::pair<std::size_t, Clock::time_point>> _arrivals;  // text size after each piece
    bool _closed = false;
    std::thread _thread;
};
