// Test helper: a program run beside the test.
#include "support/ChildProcess.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> mergedEnvironment(const std::vector<std::pair<std::string, std::string>>& set)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : set)
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [name, value] : set)
        env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Waits at most `limit` for the child `pid` to reach one of `states` (WEXITED, WSTOPPED) and
// fills `info`, without reaping it. waitid blocks in a thread of its own and wakes this one,
// so the wait ends the moment the change happens. After a time-out that thread stays blocked
// until the child changes or is reaped (stop() reaps it), holding only its own shared state.
// False on a time-out, or when the child is no longer ours to wait for.
bool waitForChange(pid_t pid, int states, std::chrono::milliseconds limit, siginfo_t& info)
{
    struct Change {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        int result = -1;
        siginfo_t info{};
    };
    auto change = std::make_shared<Change>();
    std::thread([change, pid, states] {
        siginfo_t got{};
        int result;
        while ((result = waitid(P_PID, static_cast<id_t>(pid), &got, states | WNOWAIT)) != 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> lock(change->mutex);
        change->done = true;
        change->result = result;
        change->info = got;
        change->changed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(change->mutex);
    if (!change->changed.wait_for(lock, limit, [&] { return change->done; }))
        return false;
    info = change->info;
    return change->result == 0 && info.si_pid == pid;
}

} // namespace

bool ChildProcess::start(const ChildSpec& spec)
{
    // Once its child has exited (and been reaped), the object may start another.
    if (_pid > 0 && !exited()) {
        _why = "a child of this object is still running";
        return false;
    }
    _pid = -1;
    _exited = false;
    _status = 0;
    std::vector<std::string> args = spec.argv;
    std::vector<std::string> env = mergedEnvironment(spec.setEnv);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    if (args.empty()) {
        _why = "no program given";
        return false;
    }
    // An exec failure comes back through this pipe; a successful exec closes it.
    int execError[2];
    if (pipe2(execError, O_CLOEXEC) != 0) {
        _why = "no pipe for starting " + args[0];
        return false;
    }
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int out = spec.outputFd >= 0 ? spec.outputFd : devNull;
        dup2(out, 1);
        dup2(out, 2);
        if (spec.keepFd >= 0)
            fcntl(spec.keepFd, F_SETFD, 0);
        execvpe(argv[0], argv.data(), envp.data());
        const int error = errno;
        (void)!write(execError[1], &error, sizeof error);
        _exit(127);
    }
    if (devNull >= 0)
        close(devNull);
    close(execError[1]);
    int error = 0;
    const ssize_t got = pid > 0 ? read(execError[0], &error, sizeof error) : 0;
    close(execError[0]);
    if (pid < 0) {
        _why = "fork failed: " + std::string(std::strerror(errno));
        return false;
    }
    _pid = pid;
    if (got == static_cast<ssize_t>(sizeof error)) {
        waitExit(std::chrono::seconds(2));
        _why = args[0] + " could not be run: " + std::strerror(error);
        return false;
    }
    return true;
}

bool ChildProcess::exited()
{
    if (_pid <= 0 || _exited)
        return true;
    const pid_t r = waitpid(_pid, &_status, WNOHANG);
    if (r == _pid || r < 0)
        _exited = true;
    return _exited;
}

bool ChildProcess::waitExit(std::chrono::milliseconds limit)
{
    if (exited())
        return true;
    siginfo_t info{};
    waitForChange(_pid, WEXITED, limit, info);
    return exited(); // reaps it when it ended; also true when it is no longer ours to wait for
}

bool ChildProcess::waitStopped(std::chrono::milliseconds limit)
{
    if (_pid <= 0 || _exited)
        return false;
    siginfo_t info{};
    // An exit is left for exited() to reap.
    return waitForChange(_pid, WSTOPPED | WEXITED, limit, info) && info.si_code == CLD_STOPPED;
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (exited())
        return;
    kill(_pid, SIGTERM);
    if (!waitExit(grace)) {
        kill(_pid, SIGKILL);
        waitExit(std::chrono::seconds(5));
    }
}

int runChild(const ChildSpec& spec, std::string& output, std::chrono::milliseconds limit)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    ChildSpec withPipe = spec;
    withPipe.outputFd = fds[1];
    ChildProcess child;
    const bool started = child.start(withPipe);
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break; // the command closed its output: it has ended or is about to
        output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (!child.waitExit(std::max(left, std::chrono::milliseconds(0)))) {
        child.stop();
        return -1;
    }
    return WIFEXITED(child.status()) ? WEXITSTATUS(child.status()) : -1;
}
