// Test helper: a private JACK server.
#include "JackTestServer.h"

#include "platform/RtMidiPort.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
bool waitForExit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || r < 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}
} // namespace

JackTestServer::JackTestServer()
{
    if (const char* prev = std::getenv("JACK_DEFAULT_SERVER")) {
        _hadPreviousServer = true;
        _previousServer = prev;
    }
    const std::string name = "tessaro_test_" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

    std::vector<std::string> args = {"jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The server is a child that goes when this process goes, even when a test crashes, so
    // that no server is ever left behind. An exec failure comes back through the pipe.
    int execError[2];
    if (pipe2(execError, O_CLOEXEC) != 0) {
        _why = "no pipe for starting jackd";
        return;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execvp("jackd", argv.data());
        const int error = errno;
        (void)!write(execError[1], &error, sizeof error);
        _exit(127);
    }
    close(execError[1]);
    int error = 0;
    const ssize_t got = pid > 0 ? read(execError[0], &error, sizeof error) : 0;
    close(execError[0]);
    if (pid < 0 || got == static_cast<ssize_t>(sizeof error)) {
        if (pid > 0)
            waitForExit(pid, std::chrono::seconds(2));
        _pid = -1;
        _why = "jackd could not be started (is jackd2 installed?)";
        return;
    }
    _pid = pid;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        if (jackServerRunning()) {
            _running = true;
            return;
        }
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            _why = "jackd exited at start-up";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _why = "jackd did not come up within 5 s";
}

JackTestServer::~JackTestServer()
{
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        if (!waitForExit(_pid, std::chrono::seconds(3))) {
            kill(_pid, SIGKILL);
            waitForExit(_pid, std::chrono::seconds(2));
        }
    }
    if (_hadPreviousServer)
        setenv("JACK_DEFAULT_SERVER", _previousServer.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}
