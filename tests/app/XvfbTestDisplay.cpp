// Test helper: a private X server.
#include "XvfbTestDisplay.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

XvfbTestDisplay::XvfbTestDisplay(int width, int height, const std::string& framebufferDir)
    : _framebufferDir(framebufferDir)
{
    // The server writes the display number it took, and a line break, once it accepts clients.
    int number[2];
    // The server is told to write its display number into this pipe; the parent keeps the read end
    // and waits on it.
    if (pipe2(number, O_CLOEXEC) != 0) {
        _why = "no pipe for starting Xvfb";
        return;
    }
    ChildSpec spec;
    spec.argv = {"Xvfb", "-displayfd", std::to_string(number[1]), "-screen", "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"};
    if (!framebufferDir.empty()) {
        spec.argv.push_back("-fbdir");
        spec.argv.push_back(framebufferDir);
    }
    spec.keepFd = number[1];
    const bool started = _server.start(spec);
    // The parent closes its own write end, so a server that exits before writing its number makes
    // read return end of stream instead of the loop waiting the full 60 s.
    close(number[1]);
    if (!started) {
        close(number[0]);
        _why = "Xvfb could not be started (is xvfb installed?): " + _server.why();
        return;
    }
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls in 100 ms steps so the 60 s limit is checked even while nothing arrives, and stops at
    // the first line break.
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
    // An empty first line (lineEnd 0) gives no number, so it counts as a failed start, like no
    // line at all; the server is stopped and _running stays false.
    if (lineEnd == std::string::npos || lineEnd == 0) {
        _why = _server.exited() ? "Xvfb exited at start-up" : "Xvfb did not give its display within 60 s";
        _server.stop();
        return;
    }
    // A first line of "3\n" gives the DISPLAY value ":3".
    _display = ":" + text.substr(0, lineEnd);
    _running = true;
}

std::string windowRunAsanOptions()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Leak checking is switched off after the caller's own ASan options; with no ASAN_OPTIONS set,
    // the result is ":detect_leaks=0".
    return std::string(asan ? asan : "") + ":detect_leaks=0";
}

bool XvfbTestDisplay::readScreen(ScreenImage& image) const
{
    // The screen file is an XWD image: a header of big-endian 32-bit fields (header size, ...,
    // width at 4, height at 5, bits per pixel at 11, bytes per line at 12, colour count at 19),
    // the window name, the colour map (12 bytes an entry), then the pixels in the server's order.
    if (_framebufferDir.empty())
        return false;
    std::ifstream file(_framebufferDir + "/Xvfb_screen0", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto field = [&bytes](std::size_t i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    // 100 bytes covers the 20 header fields read below, the last being field 19 at bytes 76 to 79.
    if (bytes.size() < 100)
        return false;
    const uint32_t headerSize = field(0), width = field(4), height = field(5), bitsPerPixel = field(11);
    const uint32_t bytesPerLine = field(12), colours = field(19);
    // The pixels begin after the header and the colour map; a header size of 100 with 256 colours
    // puts them at byte 100 + 256 * 12 = 3172.
    const std::size_t start = std::size_t(headerSize) + std::size_t(colours) * 12;
    // Only 32-bit pixels are read; rows may be padded, so each row is stepped by bytesPerLine, not
    // width * 4.
    if (bitsPerPixel != 32 || width == 0 || bytesPerLine < width * 4 ||
        bytes.size() < start + std::size_t(bytesPerLine) * height)
        return false;
    image.width = int(width);
    image.height = int(height);
    image.pixels.resize(std::size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + y * bytesPerLine + 4 * x;
            // Each pixel's first three bytes are taken as blue, green and red and packed as
            // 0xRRGGBB; its fourth byte is dropped.
            image.pixels[std::size_t(y) * width + x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
        }
    return true;
}

int XvfbTestDisplay::xdotool(const std::vector<std::string>& args, std::string& out,
                             std::chrono::milliseconds limit) const
{
    ChildSpec spec;
    spec.argv = {"xdotool"};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.setEnv = {{"DISPLAY", _display}};
    // The output string is cleared first, so a string reused across calls holds only this run's
    // output.
    out.clear();
    return runChild(spec, out, limit);
}

std::string windowRunRuntimeDir(const std::string& folder)
{
    const std::string runtime = folder + "/runtime";
    // An existing folder makes mkdir fail; that failure is ignored, and the existing folder's mode
    // is left as it is.
    mkdir(runtime.c_str(), 0700);
    return runtime;
}
