// Test helper: a private X server (Xvfb) for runs of the app in a real window.
//
// Xvfb picks a free display number itself (-displayfd) and listens on no TCP port. The server
// goes with this object, or with the test process when a test crashes. Every wait is bounded.
#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// What the screen shows: 0xRRGGBB per pixel, row after row.
struct ScreenImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

class XvfbTestDisplay {
public:
    // A screen of width x height pixels, 24 bits deep. With a framebufferDir (an existing
    // folder), the server keeps its screen there as a file that readScreen reads.
    XvfbTestDisplay(int width, int height, const std::string& framebufferDir = "");
    XvfbTestDisplay(const XvfbTestDisplay&) = delete;
    XvfbTestDisplay& operator=(const XvfbTestDisplay&) = delete;

    // True when the server runs; otherwise why() says what failed.
    bool running() const { return _running; }
    const std::string& why() const { return _why; }
    // The value for DISPLAY, e.g. ":3".
    const std::string& display() const { return _display; }
    // The screen as it is now (made with a framebufferDir); false when it cannot be read.
    bool readScreen(ScreenImage& image) const;
    // Runs `xdotool args...` on this display, waiting at most `limit`: its exit status (as
    // runChild gives it) with what it printed in `out`.
    int xdotool(const std::vector<std::string>& args, std::string& out, std::chrono::milliseconds limit) const;

private:
    ChildProcess _server;
    bool _running = false;
    std::string _why;
    std::string _display;
    std::string _framebufferDir;
};

// ASAN_OPTIONS for a window run of the app: ours with leak checking off. The GL, X and sound
// libraries SDL loads leave blocks behind in modules unloaded before the leak check at exit,
// which no suppression can name; the app's own leaks are checked by the headless runs.
std::string windowRunAsanOptions();

// XDG_RUNTIME_DIR for a window run of the app: the folder "runtime" (mode 0700) in `folder`,
// made when missing. The sound library's client keeps its "pulse" folder there; without it, it
// makes /tmp/pulse-* and a link to that in the user's configuration folder, which would stay.
std::string windowRunRuntimeDir(const std::string& folder);
