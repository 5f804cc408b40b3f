// Test helper: a private X server.
#include "XvfbTestDisplay.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

XvfbTestDisplay::XvfbTestDisplay(int width, int height)
{
    // The server writes the display number it took, and a line break, once it accepts clients.
    int number[2];
    if (pipe2(number, O_CLOEXEC) != 0) {
        _why = "no pipe for starting Xvfb";
        return;
    }
    ChildSpec spec;
    spec.argv = {"Xvfb", "-displayfd", std::to_string(number[1]), "-screen", "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"};
    spec.keepFd = number[1];
    const bool started = _server.start(spec);
    close(number[1]);
    if (!started) {
        close(number[0]);
        _why = "Xvfb could not be started (is xvfb installed?): " + _server.why();
        return;
    }
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{number[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[32];
        const ssize_t n = read(number[0], buf, sizeof buf);
        if (n <= 0)
            break; // the server went before it said its number
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(number[0]);
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos || lineEnd == 0) {
        _why = _server.exited() ? "Xvfb exited at start-up" : "Xvfb did not give its display within 10 s";
        _server.stop();
        return;
    }
    _display = ":" + text.substr(0, lineEnd);
    _running = true;
}

std::string windowRunAsanOptions()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::string(asan ? asan : "") + ":detect_leaks=0";
}

std::string windowRunRuntimeDir(const std::string& folder)
{
    const std::string runtime = folder + "/runtime";
    mkdir(runtime.c_str(), 0700);
    return runtime;
}
