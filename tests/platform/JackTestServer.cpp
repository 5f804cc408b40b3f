// Test helper: a private JACK server.
#include "JackTestServer.h"

#include "platform/RtMidiPort.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&_pid, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        _pid = -1;
        _why = "jackd could not be started (is jackd2 installed?)";
        return;
    }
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
