// A second window start on a documents folder that a running Tessaro holds, on a bare X server
// (Xvfb: no window manager, no zenity, no core X fonts): the refusal shows in a window of the
// app's own that fits the screen and shows its text; the second start exits 1 once the window
// is closed (its OK clicked, Escape or Return typed), made no folder and wrote no settings, and the
// first plays on. A headless second start still refuses in one line on standard error, with the
// same status. Clicks and keys are real X input events (xdotool); the pixels are read from
// the server's screen file.
#include "BundleCheck.h"
#include "XvfbTestDisplay.h"
#include "support/ChildProcess.h"
#include "support/ChangeWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifdef TESSARO_APP_PATH

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kRefusalLine = "Another Tessaro is running with the documents folder";
constexpr const char* kRefusalTitle = "Tessaro is already running";
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// A program in a window on the test's X server, its output in a file of the test's folder.
struct WindowProgram {
    const TempDir& dir;
    std::string outputName;
    ChildProcess process;

    // With `stopAt`, the program stops itself at that point (TESSARO_TEST_STOP_AT).
    bool start(const XvfbTestDisplay& x, const std::string& caches, const std::string& home,
               const std::string& stopAt = "")
    {
        ChildSpec spec;
        spec.argv = {TESSARO_APP_PATH, "--documents", dir.file("docs"), "--caches", caches,
                     "--resources", TESSARO_BUNDLE_DIR};
        spec.setEnv = {{"DISPLAY", x.display()},
                       {"SDL_VIDEODRIVER", "x11"},
                       {"HOME", home},
                       {"XDG_CONFIG_HOME", home + "/.config"},
                       {"XDG_CACHE_HOME", home + "/.cache"},
                       {"XDG_DATA_HOME", home + "/.local/share"},
                       {"XDG_RUNTIME_DIR", windowRunRuntimeDir(dir.path())},
                       {"ALSA_CONFIG_PATH", dir.file("alsa.conf")},
                       {"JACK_DEFAULT_SERVER", "tessaro_none_" + std::to_string(getpid())},
                       {"JACK_NO_START_SERVER", "1"},
                       {"ASAN_OPTIONS", windowRunAsanOptions()}};
        if (!stopAt.empty())
            spec.setEnv.emplace_back("TESSARO_TEST_STOP_AT", stopAt);
        spec.outputFd = ::open(dir.file(outputName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool started = process.start(spec);
        ::close(spec.outputFd);
        return started;
    }
    std::string output() const { return dir.read(outputName); }
    bool printed(const std::string& marker) const { return output().find(marker) != std::string::npos; }
};

bool isGreenText(uint32_t p)
{
    const int r = int(p >> 16) & 0xFF, g = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
    return r < 60 && b < 60 && g > 90;
}

bool isWhiteText(uint32_t p)
{
    return ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) > 160 && (p & 0xFF) > 160;
}

struct Geometry {
    int x = -1, y = -1, w = 0, h = 0;
};

// "Window 123\n  Position: 10,20 (screen: 0)\n  Geometry: 560x240\n" from xdotool.
Geometry parseGeometry(const std::string& text)
{
    Geometry g;
    const std::size_t at = text.find("Position: ");
    const std::size_t size = text.find("Geometry: ");
    if (at == std::string::npos || size == std::string::npos)
        return g;
    std::sscanf(text.c_str() + at, "Position: %d,%d", &g.x, &g.y);
    std::sscanf(text.c_str() + size, "Geometry: %dx%d", &g.w, &g.h);
    return g;
}

enum class CloseBy { OkButton, EscapeKey, ReturnKey };

TEST(StartRefusalWindowRun, ASecondWindowStartShowsItsRefusalUntilClosedAndTheFirstPlaysOn)
{
    if (!missingBundleContent().empty())
        GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
    TempDir dir;
    std::filesystem::create_directories(dir.file("screen"));
    XvfbTestDisplay x(kScreenWidth, kScreenHeight, dir.file("screen"));
    if (!x.running())
        GTEST_SKIP() << "no private X server: " << x.why() << " (scripts/setup-deps.sh installs xvfb)";
    auto xdotool = [&](const std::vector<std::string>& args, std::string& out) {
        return x.xdotool(args, out, std::chrono::seconds(30));
    };
    std::string said;
    if (xdotool({"version"}, said) != 0)
        GTEST_SKIP() << "xdotool cannot be run here (scripts/setup-deps.sh installs it)";
    dir.write("alsa.conf", "");
    std::filesystem::create_directories(dir.file("home"));

    // The first start holds the folder and plays.
    WindowProgram first{dir, "first.out", {}};
    ASSERT_TRUE(first.start(x, dir.file("caches"), dir.file("home"))) << first.process.why();
    ChangeWait firstChanges;
    firstChanges.watchFolder(dir.path()); // where its output goes
    firstChanges.watchProcess(first.process.pid());
    const bool playing = firstChanges.until(std::chrono::seconds(90), [&] {
        return first.printed("startIO> Start Output AudioUnit\n") || first.process.exited();
    }) && first.printed("startIO> Start Output AudioUnit\n");
    if (!playing) {
        first.process.stop();
        const std::string text = first.output();
        if (text.find("cannot open the display") != std::string::npos ||
            text.find("cannot open the window") != std::string::npos || text.find("OpenGL ES") != std::string::npos)
            GTEST_SKIP() << "no SDL window with OpenGL ES on Xvfb here: " << text;
        FAIL() << "the first start did not play within 90 s:\n" << text;
    }

    for (const CloseBy closeBy : {CloseBy::OkButton, CloseBy::EscapeKey, CloseBy::ReturnKey}) {
        const std::string name = closeBy == CloseBy::OkButton    ? "ok"
                                 : closeBy == CloseBy::EscapeKey ? "escape"
                                                                 : "return";
        SCOPED_TRACE("closed by " + name);
        // The second start has a home and a caches folder of its own, both empty or not there:
        // a refused start must leave them so.
        const std::string home = dir.file("home-" + name), caches = dir.file("caches-" + name);
        std::filesystem::create_directories(home);
        WindowProgram second{dir, "second-" + name + ".out", {}};
        // It stops itself once it has drawn into its mapped window, for the screen to be read.
        ASSERT_TRUE(second.start(x, caches, home, "refusal-exposed")) << second.process.why();

        // Its window, mapped and named for what it says.
        std::string window;
        ASSERT_EQ(xdotool({"search", "--sync", "--onlyvisible", "--name", std::string("^") + kRefusalTitle + "$"},
                          window),
                  0)
            << "no visible refusal window\n"
            << second.output();
        window = window.substr(0, window.find('\n'));
        ASSERT_FALSE(window.empty());
        EXPECT_TRUE(second.printed(kRefusalLine)) << second.output();
        std::string geometryText;
        ASSERT_EQ(xdotool({"getwindowgeometry", window}, geometryText), 0) << geometryText;
        const Geometry g = parseGeometry(geometryText);
        ASSERT_GT(g.w, 0) << geometryText;
        // Wholly on the screen.
        EXPECT_GE(g.x, 0) << geometryText;
        EXPECT_GE(g.y, 0) << geometryText;
        EXPECT_LE(g.x + g.w, kScreenWidth) << geometryText;
        EXPECT_LE(g.y + g.h, kScreenHeight) << geometryText;

        // The window shows a white title and green message text over several lines.
        ScreenImage screen;
        int white = 0, green = 0, firstGreenRow = -1, lastGreenRow = -1;
        auto look = [&] {
            if (!x.readScreen(screen))
                return false;
            white = green = 0;
            firstGreenRow = lastGreenRow = -1;
            const int buttonTop = g.h - 70; // the OK button and the margin below it
            for (int y = std::max(g.y, 0); y < std::min(g.y + buttonTop, screen.height); ++y)
                for (int px = std::max(g.x, 0); px < std::min(g.x + g.w, screen.width); ++px) {
                    const uint32_t p = screen.at(px, y);
                    white += isWhiteText(p);
                    if (isGreenText(p)) {
                        ++green;
                        if (firstGreenRow < 0)
                            firstGreenRow = y;
                        lastGreenRow = y;
                    }
                }
            return white > 50 && green > 500;
        };
        ASSERT_TRUE(second.process.waitStopped(std::chrono::seconds(30))) << "the window was never drawn\n"
                                                                         << second.output();
        EXPECT_TRUE(look()) << "white title pixels " << white << ", green text pixels " << green;
        ASSERT_EQ(kill(second.process.pid(), SIGCONT), 0);
        EXPECT_GT(lastGreenRow - firstGreenRow, 3 * 15) << "the message is not on several lines";

        // It waits for the musician.
        EXPECT_FALSE(second.process.exited()) << second.output();
        std::string ignored;
        if (closeBy == CloseBy::OkButton) {
            ASSERT_EQ(xdotool({"mousemove", "--window", window, std::to_string(g.w / 2), std::to_string(g.h - 20 - 18),
                               "click", "1"},
                              ignored),
                      0)
                << ignored;
        } else {
            // No window manager: the keyboard goes to the window under the pointer.
            const char* key = closeBy == CloseBy::EscapeKey ? "Escape" : "Return";
            ASSERT_EQ(xdotool({"mousemove", "--window", window, "20", "20", "key", key}, ignored), 0) << ignored;
        }
        ASSERT_TRUE(second.process.waitExit(std::chrono::seconds(30))) << "the refusal did not close\n"
                                                                      << second.output();
        EXPECT_TRUE(WIFEXITED(second.process.status())) << second.output();
        EXPECT_EQ(WEXITSTATUS(second.process.status()), 1) << second.output();
        EXPECT_FALSE(std::filesystem::exists(caches)) << "the refused start made its caches folder";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
            ADD_FAILURE() << "the refused start wrote into its home: " << entry.path();

        // The first plays on.
        EXPECT_FALSE(first.process.exited()) << first.output();
    }

    // Headless, the refusal is the line alone, and the same status at once.
    std::string headless;
    ChildSpec spec;
    spec.argv = {TESSARO_APP_PATH, "--headless", "--documents", dir.file("docs"), "--caches",
                 dir.file("caches-headless"), "--resources", TESSARO_BUNDLE_DIR, "--frames", "2"};
    spec.setEnv = {{"DISPLAY", x.display()}};
    EXPECT_EQ(runChild(spec, headless, std::chrono::seconds(60)), 1) << headless;
    EXPECT_NE(headless.find(kRefusalLine), std::string::npos) << headless;
    EXPECT_FALSE(std::filesystem::exists(dir.file("caches-headless")));
    EXPECT_FALSE(first.process.exited()) << first.output();

    first.process.stop(std::chrono::seconds(20));
    EXPECT_TRUE(WIFEXITED(first.process.status())) << first.output();
    EXPECT_EQ(WEXITSTATUS(first.process.status()), 0) << first.output();
}

} // namespace

#endif // TESSARO_APP_PATH
