// How soon the setup page says that the JACK server of the chosen MIDI input has gone: the app
// runs in its window (SDL's X11 driver on a private Xvfb) beside a private JACK server, with a
// keyboard program's port as its saved input, and the server is killed as a crash would end it.
// The promise is a second, without Refresh.
//
// Prints, for each run and then as median and worst over the runs:
//   - the app's own figure: the time from JACK's word of the server's end to the message on the
//     page, on the app's clock, and how much of it was the app's own rather than a wait for a
//     core (the line the app prints after the message);
//   - the time from the kill to that message's line reaching this program.
//
// Usage: jack_gone_bench [runs] 2>/dev/null   (default 10; needs jackd, Xvfb and OpenGL ES on
// Xvfb; libjack and the app talk on standard error)
// It starts its servers with the tests' own helpers (tests/support, tests/app, tests/platform).
#include "XvfbTestDisplay.h"
#include "platform/JackTestClients.h"
#include "platform/JackTestServer.h"
#include "support/ChangeWait.h"
#include "support/ChildProcess.h"
#include "support/OutputReader.h"
#include "support/TempDir.h"

#include <jack/jack.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef TESSARO_APP_PATH
#error "TESSARO_APP_PATH names the app binary"
#endif

namespace {

using Clock = OutputReader::Clock;

struct Run {
    double told = 0; // from JACK's word to the message, the app's clock
    double own = 0;  // of that, the app's own
    double seen = 0; // from the kill to the line here
};

// One run; false (with `why`) when it could not be made.
bool runOnce(Run& run, std::string& why)
{
    JackTestServer jack;
    if (!jack.running()) {
        why = "no JACK server: " + jack.why();
        return false;
    }
    XvfbTestDisplay x(1100, 900);
    if (!x.running()) {
        why = "no X server: " + x.why();
        return false;
    }
    std::unique_ptr<MidiOutput> keys = openVirtual<MidiOutput>("Keys", "Keys out", why);
    if (!keys)
        return false;
    const std::string keysPort = "Keys:Keys out";

    TempDir dir;
    std::filesystem::create_directories(dir.file("documents/presets"));
    dir.write("documents/global.config", "currentMidiInput = \"" + keysPort + "\"\n");
    dir.write("alsa.conf", ""); // no ALSA sequencer: the app's ports are JACK's
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = "no pipe";
        return false;
    }
    ChildSpec spec;
    spec.argv = {TESSARO_APP_PATH, "--documents", dir.file("documents"), "--caches", dir.file("caches"),
                 "--resources", TESSARO_BUNDLE_DIR, "--size", "1024x768"};
    spec.setEnv = {{"DISPLAY", x.display()},
                   {"SDL_VIDEODRIVER", "x11"},
                   {"ALSA_CONFIG_PATH", dir.file("alsa.conf")},
                   {"JACK_DEFAULT_SERVER", jack.name()},
                   {"XDG_RUNTIME_DIR", windowRunRuntimeDir(dir.path())}};
    spec.outputFd = fds[1];
    OutputReader output(fds[0]);
    ChildProcess app;
    const bool started = app.start(spec);
    close(fds[1]);
    if (!started) {
        why = app.why();
        return false;
    }
    bool ok = false;
    if (!output.waitFor("startIO> Start Output AudioUnit\n", std::chrono::seconds(90))) {
        why = "the app did not start:\n" + output.text();
    } else {
        // The saved port opened: the app's input is connected to the keyboard's port.
        jack_status_t status{};
        jack_client_t* probe = jack_client_open(jackTestClientName("probe").c_str(), JackNoStartServer, &status);
        bool connected = false;
        if (probe) {
            ChangeWait changes;
            changes.watchFolder("/dev/shm");
            connected = changes.until(std::chrono::seconds(60), [&] {
                jack_port_t* port = jack_port_by_name(probe, keysPort.c_str());
                return port && jack_port_connected(port) > 0;
            });
            jack_client_close(probe);
        }
        const uint8_t noteOn[3] = {0x90, 60, 100};
        if (!connected || !keys->send(noteOn, 3)) {
            why = "the saved port was not opened:\n" + output.text();
        } else {
            keys->flush();
            const Clock::time_point killed = Clock::now();
            jack.kill();
            const std::string saidAfter = "MIDI input: the page said so ";
            const Clock::time_point seen = output.arrivalOf(saidAfter, std::chrono::seconds(60));
            const std::string ownMark = " s of it the app's own";
            output.waitFor(ownMark, std::chrono::seconds(60));
            const std::string text = output.text();
            const std::size_t at = text.find(saidAfter);
            const std::size_t own = at == std::string::npos ? at : text.rfind('(', text.find(ownMark, at));
            if (seen == Clock::time_point::max() || own == std::string::npos) {
                why = "the page never said so:\n" + text;
            } else {
                run.told = std::strtod(text.c_str() + at + saidAfter.size(), nullptr);
                run.own = std::strtod(text.c_str() + own + 1, nullptr);
                run.seen = std::chrono::duration<double>(seen - killed).count();
                ok = true;
            }
        }
    }
    keys.reset(); // its client belonged to the dead server
    app.stop(std::chrono::seconds(20));
    return ok;
}

void report(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %6.3f s  worst %6.3f s\n", what, values[values.size() / 2], values.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<double> told, own, seen;
    for (int i = 0; i < runs; ++i) {
        Run run;
        std::string why;
        if (!runOnce(run, why)) {
            std::fprintf(stderr, "run %d could not be made: %s\n", i + 1, why.c_str());
            return 1;
        }
        std::printf("run %2d: page said so %.3f s after JACK's word (%.3f s the app's own), %.3f s after the kill\n",
                    i + 1, run.told, run.own, run.seen);
        std::fflush(stdout);
        told.push_back(run.told);
        own.push_back(run.own);
        seen.push_back(run.seen);
    }
    report("JACK's word to the page (app's clock)", told);
    report("  of it the app's own", own);
    report("the kill to the page's line (this program)", seen);
    const long over = std::count_if(own.begin(), own.end(), [](double s) { return s >= 1.0; });
    std::printf("runs whose own time reached a second: %ld of %d\n", over, runs);
    return 0;
}
