// Test helper: a private JACK server.
#include "JackTestServer.h"

#include "platform/RtMidiPort.h"
#include "support/ChangeWait.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One name per test program: the path of the running binary, hashed. A server that was killed
// leaves its entry in JACK's shared registry (which holds only a few), and only a server of the
// same name takes a dead entry back; a new name per run would fill the registry on a machine
// that runs the suite often. Each build's JACK tests run one at a time (tests/CMakeLists.txt),
// so one name per build never meets itself.
std::string serverName()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::to_string(getpid());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(exe));
    return std::string("tessaro_test_") + hex;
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
    _why = _server.exited() ? "jackd exited at start-up" : "jackd did not come up within 30 s";
    if (_log >= 0)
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
    // Another server of this name (a test's next one) takes the entries back itself.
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
