// What a user sees in the terminal when the window app starts on a machine without a sound card
// or a MIDI system: the app's own lines only. The audio and MIDI libraries' messages ("ALSA lib
// ...", RtMidi's and JACK's) go to the app's log. An empty ALSA configuration and a JACK server
// name that nothing serves make every machine look like that one.
#include "BundleCheck.h"
#include "XvfbTestDisplay.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>

#ifdef TESSARO_APP_PATH

namespace {

// Reads fd into out until `marker` appears (empty: until the stream ends) or `limit` passes.
bool readUntil(int fd, std::string& out, const std::string& marker, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return marker.empty();
        out.append(buf, size_t(n));
        if (!marker.empty() && out.find(marker) != std::string::npos)
            return true;
    }
    return false;
}

// The start of each message the libraries print on their own.
const char* const kLibraryLineStarts[] = {
    "ALSA lib",                   // alsa-lib's error handler
    "MidiInAlsa", "MidiOutAlsa",  // RtMidi's ALSA back end
    "MidiInJack", "MidiOutJack",  // RtMidi's JACK back end
    "RtMidi",                     // RtMidi itself
    "Cannot connect to server",   // libjack
    "jack server is not running", // libjack
    "JackShm",                    // libjack
};

TEST(WindowStartupOutput, WithoutSoundCardOrMidiOnlyTheAppsOwnLinesAppear)
{
    if (!missingBundleContent().empty())
        GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
    XvfbTestDisplay x(1100, 800);
    if (!x.running())
        GTEST_SKIP() << "no private X server: " << x.why() << " (scripts/setup-deps.sh installs xvfb)";
    TempDir dir;
    dir.write("alsa.conf", "");
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ChildSpec app;
    app.argv = {TESSARO_APP_PATH, "--documents", dir.file("documents"), "--caches", dir.file("caches"),
                "--resources", TESSARO_BUNDLE_DIR};
    app.setEnv = {{"DISPLAY", x.display()},
                  {"SDL_VIDEODRIVER", "x11"},
                  {"ALSA_CONFIG_PATH", dir.file("alsa.conf")},
                  {"JACK_DEFAULT_SERVER", "tessaro_none_" + std::to_string(getpid())},
                  {"JACK_NO_START_SERVER", "1"},
                  {"ASAN_OPTIONS", windowRunAsanOptions()},
                  {"XDG_RUNTIME_DIR", windowRunRuntimeDir(dir.path())}};
    app.outputFd = fds[1];
    ChildProcess process;
    const bool started = process.start(app);
    close(fds[1]);
    ASSERT_TRUE(started) << process.why();
    std::string out;
    const bool audioStarted = readUntil(fds[0], out, "startIO> Start Output AudioUnit\n", std::chrono::seconds(60));
    process.stop();
    readUntil(fds[0], out, "", std::chrono::seconds(10));
    close(fds[0]);
    if (!audioStarted && (out.find("cannot open the display") != std::string::npos ||
                          out.find("cannot open the window") != std::string::npos ||
                          out.find("OpenGL ES") != std::string::npos))
        GTEST_SKIP() << "no SDL window with OpenGL ES on Xvfb here: " << out;
    ASSERT_TRUE(audioStarted) << out;

    // The app's own report of the missing MIDI system is there, once.
    const std::string friendly = "MIDI unavailable, running without MIDI ports: ";
    EXPECT_NE(out.find(friendly), std::string::npos) << out;
    EXPECT_EQ(out.find(friendly, out.find(friendly) + 1), std::string::npos) << out;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_FALSE(line.empty()) << "a blank line (RtMidi frames its messages with them):\n" << out;
        for (const char* start : kLibraryLineStarts)
            EXPECT_NE(line.rfind(start, 0), 0u) << "a library's own line: " << line << "\n\n" << out;
    }
}

} // namespace

#endif // TESSARO_APP_PATH
