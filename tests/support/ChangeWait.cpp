// Test helper: waits woken by changes (inotify, pidfd, eventfd).
#include "support/ChangeWait.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

// Both descriptors are non-blocking, so the drain loops in until stop once nothing is left. If
// creation fails, a descriptor stays -1 and each method skips it.
ChangeWait::ChangeWait()
    : _inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), _poke(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ChangeWait::~ChangeWait()
{
    for (int fd : _processes)
        close(fd);
    if (_inotify >= 0)
        close(_inotify);
    if (_poke >= 0)
        close(_poke);
}

void ChangeWait::watchFolder(const std::string& path)
{
    // The result of inotify_add_watch is ignored, so a path that cannot be watched simply never
    // wakes the wait.
    if (_inotify >= 0)
        inotify_add_watch(_inotify, path.c_str(),
                          IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_ATTRIB);
}

void ChangeWait::watchProcess(pid_t pid)
{
    // pidfd_open is called through syscall. The descriptor becomes readable when the process ends.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0)
        _processes.push_back(fd);
}

void ChangeWait::poke()
{
    if (_poke >= 0) {
        const uint64_t one = 1;
        // Adding 1 to the eventfd counter makes it readable; the write's result is deliberately
        // discarded.
        [[maybe_unused]] const ssize_t n = write(_poke, &one, sizeof one);
    }
}

// Loops: test the predicate, poll every source for the time left, drain, test again. With a 500 ms
// limit and no change, poll times out, left drops to 0 or below, and the final holds() answer is
// returned.
bool ChangeWait::until(std::chrono::milliseconds limit, const std::function<bool()>& holds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    while (!holds()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return holds();
        std::vector<pollfd> fds;
        if (_inotify >= 0)
            fds.push_back({_inotify, POLLIN, 0});
        if (_poke >= 0)
            fds.push_back({_poke, POLLIN, 0});
        // A process that has ended stays readable: watched until then only.
        for (int fd : _processes) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) == 0)
                fds.push_back(p);
        }
        // A poll error such as an interrupted call goes back round the loop, which recomputes the
        // time left.
        if (poll(fds.data(), fds.size(), static_cast<int>(left)) < 0)
            continue;
        char drain[4096];
        // Emptying both queues makes the next poll block until a new change. An 8-byte eventfd
        // read also resets its counter to zero.
        if (_inotify >= 0)
            while (read(_inotify, drain, sizeof drain) > 0) {
            }
        if (_poke >= 0)
            while (read(_poke, drain, sizeof(uint64_t)) > 0) {
            }
    }
    return true;
}
