// Synth pages figures, on both screens: the CPU time of one whole main-page frame (the XY page
// shown, every module panel, the keyboard) queued and flushed into the recording GL layer, and
// the time buildAllPages takes with the picture files already in the page cache. Each screen
// runs in its own child process, since the screen design is fixed once per process.
#include "App.h"
#include "AppInterface.h"
#include "gfx/GlApi.h"
#include "BenchClock.h"
#include "gfx/Graphics.h"
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/Pages.h"
#include "ui/Window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWarmupFrames = 60;
constexpr int kFrames = 600;
constexpr int kBuilds = 8;

void printStats(const char* what, std::vector<double> samples, const char* unit, double scale)
{
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples)
        sum += s;
    std::printf("  %-38s mean %8.2f %s   median %8.2f %s   p95 %8.2f %s\n", what, sum / double(samples.size()) * scale,
                unit, samples[samples.size() / 2] * scale, unit, samples[samples.size() * 95 / 100] * scale, unit);
}

int runScreen(int width)
{
    const int height = width == 1366 ? 1024 : 768;
    char pattern[] = "/tmp/tessaro-pages-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::printf("pages_bench: no temporary folder\n");
        return 1;
    }
    RecordingGlApi recorder;
    setGlApi(&recorder);
    screenScale = 1.0f;
    resourceDir = TESSARO_BUNDLE_DIR;
    documentsDir = std::string(dir) + "/documents/";
    cachesDir = std::string(dir) + "/caches/";

    appCreate();
    // No system MIDI: the in-process loopback bus, as a headless run uses.
    mainApp->adoptMidiClients(MidiInput::createLoopback(LoopbackMidiBus::shared()),
                              MidiOutput::createLoopback(LoopbackMidiBus::shared()));
    const double init0 = wallSeconds();
    appInit(float(width), float(height));
    const double init1 = wallSeconds();
    startRendering();

    std::printf("-- %dx%d (scale 1, GL calls recorded)\n", width, height);
    std::printf("  %-38s %8.2f ms\n", "App::init (first build, cold)", (init1 - init0) * 1e3);

    double t = 1.0;
    std::vector<double> cpu, calls;
    for (int frame = 0; frame < kWarmupFrames + kFrames; ++frame) {
        recorder.reset();
        const double c0 = cpuSeconds();
        appFrame(t);
        const double c1 = cpuSeconds();
        t += 1.0 / 60.0;
        if (frame >= kWarmupFrames) {
            cpu.push_back(c1 - c0);
            calls.push_back(double(recorder.calls.size()));
        }
    }
    printStats("main-page frame (process CPU)", cpu, "ms", 1e3);
    printStats("GL calls per frame", calls, "  ", 1.0);

    // Rebuilds into fresh windows: the pictures are decoded again, from files the first build
    // brought into the page cache. The windows and views stay allocated, as the app's do.
    std::vector<double> builds;
    for (int i = 0; i < kBuilds; ++i) {
        mainWindow = new Window(width, height);
        const double b0 = wallSeconds();
        buildAllPages();
        builds.push_back(wallSeconds() - b0);
    }
    printStats("buildAllPages (wall, warm files)", builds, "ms", 1e3);
    std::filesystem::remove_all(dir);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--width")
        return runScreen(std::atoi(argv[2]));
    int status = 0;
    for (int width : {1024, 1366}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            _exit(runScreen(width));
        int st = 0;
        waitpid(child, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
            status = 1;
    }
    return status;
}
