// Test helper: a program run beside the test (a server, the app, a command-line tool).
//
// The child dies with the test process (PR_SET_PDEATHSIG), even when a test crashes, so that
// nothing is left behind. Its environment and descriptors are prepared before the fork; the
// child only redirects and execs. Every wait is bounded.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct ChildSpec {
    std::vector<std::string> argv;                           // argv[0] is looked up in PATH
    std::vector<std::pair<std::string, std::string>> setEnv; // added to (or replacing in) ours
    int outputFd = -1; // standard output and error go here; -1: /dev/null
    int keepFd = -1;   // one more descriptor the program inherits (e.g. Xvfb's -displayfd)
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program could not be run (why() says so, e.g. "no such program"). An object
    // whose child has exited may start another.
    bool start(const ChildSpec& spec);
    const std::string& why() const { return _why; }
    pid_t pid() const { return _pid; }

    // True once the child has exited (reaped; status() is then its wait status).
    bool exited();
    int status() const { return _status; }
    // Waits at most `limit` for the child to exit.
    bool waitExit(std::chrono::milliseconds limit);
    // Waits at most `limit` for the child to stop itself (SIGSTOP; it is not reaped): false when
    // it exited instead, or did neither in time.
    bool waitStopped(std::chrono::milliseconds limit);
    // SIGTERM, then SIGKILL after `grace`; reaps the child. Nothing when it already went.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(3));

private:
    pid_t _pid = -1;
    bool _exited = false;
    int _status = 0;
    std::string _why;
};

// Runs a short command to its end, at most `limit`; its standard output lands in `output`.
// Returns its exit status, or -1 when it could not be run or was stopped at the limit.
int runChild(const ChildSpec& spec, std::string& output, std::chrono::milliseconds limit);
