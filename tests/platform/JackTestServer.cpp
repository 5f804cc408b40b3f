// Test helper: a private JACK server.
#include "JackTestServer.h"

#include "platform/RtMidiPort.h"
#include "support/ChangeWait.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The name of this process's servers: "tessaro_test_<k>" for the first k that no other process
// of this user holds. A process holds its k for its whole life by binding the abstract socket
// "tessaro-jack-test-<uid>-<k>", which leaves nothing on disk and goes with the process however
// it ends. So two runs of the suite at once (of one build or of two) never share a server name,
// and a process's servers (one after another, as a restart test makes them) all have the same
// one, the name its children were given. The names also stay few: a server that was killed
// leaves its entry in JACK's shared registry (eight for the whole machine), which only a server
// of the same name takes back, and the next process to hold that k does. Where no abstract
// socket can be bound, the process id names the servers.
std::string serverName()
{
    static const std::string name = [] {
        const std::string uid = std::to_string(static_cast<unsigned>(getuid()));
        for (int k = 0; k < 1000; ++k) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            const std::string lock = "tessaro-jack-test-" + uid + "-" + std::to_string(k);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path + 1, lock.data(), lock.size()); // sun_path[0] = 0: abstract
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + lock.size());
            if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0)
                return "tessaro_test_" + std::to_string(k); // fd stays open: the hold
            const int error = errno;
            close(fd);
            if (error != EADDRINUSE)
                break;
        }
        return "tessaro_test_pid" + std::to_string(getpid());
    }();
    return name;
}

std::vector<std::string> serverCommand(const std::string& name)
{
    // Verbose: each step of its start is written to its log, which is what the wait below reads.
    return {"jackd", "--no-realtime", "-v", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"};
}

// All that jackd has written to its log.
std::string logText(int fd)
{
    std::string text;
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd, buf, sizeof buf, at)) > 0) {
        text.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

// The last lines jackd wrote, for a message saying why it is not running.
std::string tailOf(int fd)
{
    std::string text = logText(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.size() > 400)
        text = "..." + text.substr(text.size() - 400);
    return text;
}

// A nameless file for a server's output: nothing stays in the temporary folder, however the
// test ends. -1 when none can be made.
int namelessLog()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaro-jackd-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(path.c_str());
    return fd;
}

// Waits at most `limit` for the server writing to `log` to answer. A client that reaches a
// server still setting up can crash in the JACK library, so the server is asked only once its
// log says it has started and its request channel has taken a connection (its own engine's, at
// start); then asked again at each line it writes (a question it could not answer makes it write
// more), and the wait ends when it exits.
bool waitRunning(ChildProcess& server, int log, std::chrono::seconds limit)
{
    if (log < 0)
        return false;
    ChangeWait changes;
    changes.watchFolder("/proc/self/fd/" + std::to_string(log));
    changes.watchProcess(server.pid());
    bool answered = false;
    changes.until(limit, [&] {
        if (server.exited())
            return true;
        const std::string text = logText(log);
        const size_t started = text.find("JackServer::Start");
        if (started == std::string::npos || text.find("ClientCreate", started) == std::string::npos)
            return false;
        answered = jackServerRunning();
        return answered;
    });
    return answered && !server.exited();
}

// True when the child's wait status says it ended by a signal (SIGKILL, or a crash), not by
// handling SIGTERM: then it has not removed its files.
bool endedBySignal(int status)
{
    return WIFSIGNALED(status);
}

// Removes the entries of /dev/shm whose names start with `prefix`.
void removeShmEntries(const std::string& prefix)
{
    DIR* dir = opendir("/dev/shm");
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names)
        unlink(("/dev/shm/" + name).c_str());
}

} // namespace

std::string jackTestClientName(const std::string& base)
{
    return base + "-" + std::to_string(getpid());
}

JackTestServer::JackTestServer()
{
    if (const char* prev = std::getenv("JACK_DEFAULT_SERVER")) {
        _hadPreviousServer = true;
        _previousServer = prev;
    }
    const std::string name = serverName();
    _name = name;
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

    // A server of this name may still be going: one started by an earlier holder of the name that
    // died without stopping it (ctest ends a test that ran out of time, and SIGTERM reaches its
    // server with its death). On a busy machine it can take seconds to be gone, and until its
    // process has been reaped a new server of its name refuses to start ("server already
    // active"); nothing tells when it is, so the start is tried again every 200 ms, for 30 s.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (_log >= 0)
            close(_log);
        _log = namelessLog();
        if (_log < 0) {
            _why = "no file for jackd's output could be made";
            return;
        }
        ChildSpec spec;
        spec.argv = serverCommand(name);
        spec.outputFd = _log;
        if (!_server.start(spec)) {
            _why = "jackd could not be started (is jackd2 installed?): " + _server.why();
            return;
        }
        // A busy machine may take seconds to bring a server up; the wait ends as soon as it answers.
        if (waitRunning(_server, _log, std::chrono::seconds(30))) {
            _running = true;
            return;
        }
        const bool earlierOneGoing = _server.exited() && logText(_log).find("server already active") != std::string::npos;
        if (!earlierOneGoing || std::chrono::steady_clock::now() >= giveUp)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    _why = _server.exited() ? "jackd exited at start-up" : "jackd did not come up within 30 s";
    _why += " (it said: " + tailOf(_log) + ")";
}

void JackTestServer::kill()
{
    if (_server.pid() > 0 && !_server.exited())
        ::kill(_server.pid(), SIGKILL);
    _server.waitExit(std::chrono::seconds(20));
    _running = false;
    _endedInOrder = false;
}

void JackTestServer::removeLeftovers()
{
    // Another server of this name (this process's next one) takes the entries back itself. No
    // other process uses the name (see serverName), so what is removed here is this server's.
    if (_name.empty() || jackServerRunning())
        return;
    if (!_endedInOrder) {
        // The next server of the name frees the dead one's shared memory and socket as it
        // starts; stopped in order, it removes what it made itself.
        ChildProcess cleaner;
        ChildSpec spec;
        spec.argv = serverCommand(_name);
        const int log = namelessLog();
        spec.outputFd = log;
        if (log >= 0 && cleaner.start(spec) && waitRunning(cleaner, log, std::chrono::seconds(30)))
            cleaner.stop(std::chrono::seconds(10));
        else
            cleaner.stop();
        if (log >= 0)
            close(log);
    }
    // The semaphores of clients that were open when the server went (jack_sem.<uid>_<server>_
    // <client>), and a socket that a failed clean-up left (jack_<server>_<uid>_<n>).
    const std::string uid = std::to_string(static_cast<unsigned>(getuid()));
    removeShmEntries("jack_sem." + uid + "_" + _name + "_");
    removeShmEntries("jack_" + _name + "_" + uid + "_");
}

JackTestServer::~JackTestServer()
{
    // jackd takes a while to leave on a busy machine; a server killed before it has gone leaves
    // its entries behind (the next server of this name takes them back).
    _server.stop(std::chrono::seconds(10));
    if (_server.pid() > 0 && endedBySignal(_server.status()))
        _endedInOrder = false;
    removeLeftovers();
    if (_log >= 0)
        close(_log);
    if (_hadPreviousServer)
        setenv("JACK_DEFAULT_SERVER", _previousServer.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}
