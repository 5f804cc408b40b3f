// Test helper: a private JACK server.
#include "JackTestServer.h"

#include "platform/RtMidiPort.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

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

// The last lines jackd wrote, for a message saying why it is not running.
std::string tailOf(int fd)
{
    std::string text;
    char buf[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.size() > 400)
        text = "..." + text.substr(text.size() - 400);
    return text;
}

} // namespace

JackTestServer::JackTestServer()
{
    if (const char* prev = std::getenv("JACK_DEFAULT_SERVER")) {
        _hadPreviousServer = true;
        _previousServer = prev;
    }
    const std::string name = serverName();
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

    char logPath[] = "/tmp/tessaro-jackd-XXXXXX";
    _log = mkostemp(logPath, O_CLOEXEC);
    if (_log >= 0)
        unlink(logPath);
    ChildSpec spec;
    spec.argv = {"jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"};
    spec.outputFd = _log;
    if (!_server.start(spec)) {
        _why = "jackd could not be started (is jackd2 installed?): " + _server.why();
        return;
    }
    // A busy machine may take seconds to bring a server up; the wait ends as soon as it answers.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (jackServerRunning()) {
            _running = true;
            return;
        }
        if (_server.exited()) {
            _why = "jackd exited at start-up";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (_why.empty())
        _why = "jackd did not come up within 30 s";
    if (_log >= 0)
        _why += " (it said: " + tailOf(_log) + ")";
}

void JackTestServer::kill()
{
    if (_server.pid() > 0 && !_server.exited())
        ::kill(_server.pid(), SIGKILL);
    _server.waitExit(std::chrono::seconds(20));
    _running = false;
}

JackTestServer::~JackTestServer()
{
    // jackd takes a while to leave on a busy machine; a server killed before it has gone leaves
    // its entries behind (the next server of this name takes them back).
    _server.stop(std::chrono::seconds(10));
    if (_log >= 0)
        close(_log);
    if (_hadPreviousServer)
        setenv("JACK_DEFAULT_SERVER", _previousServer.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}
