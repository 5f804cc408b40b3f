// Memory benchmark: the peak resident memory of headless runs of the app, read from the
// kernel's accounting of each finished child (wait4's ru_maxrss).
//
// Prints, for both screens at scales 1 and 2:
//   - the worst and median peak RSS over 10 runs of a 10 s four-note hold (30 frames, four
//     note-ons, 600 frames);
//   - the cold-start peak RSS (--frames 1), worst of 3 runs;
//   - the mean wall time of a run of each (headless runs must stay fast: the tests run many).
// Goals: hold below 300 MB at scale 1 and 500 MB at scale 2; cold start at scale 1 at most 130 MB.
//
// Usage: memory_bench [runs [app]]   (by default the app built with this program; another
// build's binary can be given to compare)
#include "BenchClock.h"

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef TESSARO_APP_PATH
#error "TESSARO_APP_PATH names the app binary"
#endif

namespace fs = std::filesystem;

namespace {

struct Screen {
    const char* size;
    int scale;
};

constexpr Screen kScreens[] = {{"1024x768", 1}, {"1366x1024", 1}, {"1024x768", 2}, {"1366x1024", 2}};

const char* appPath = TESSARO_APP_PATH;

// Runs the app with the arguments; returns its peak RSS in MB, or -1 when it failed.
double runPeakMb(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(appPath));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1.0;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return double(usage.ru_maxrss) / 1024.0;  // kB -> MB
}

struct Figures {
    double worst = 0.0;
    double median = 0.0;
    double meanSeconds = 0.0; // wall time of one run
    bool failed = false;
};

Figures measure(const std::vector<std::string>& args, int runs)
{
    std::vector<double> peaks;
    Figures f;
    const double start = wallSeconds();
    for (int i = 0; i < runs; ++i) {
        const double mb = runPeakMb(args);
        if (mb < 0.0) {
            f.failed = true;
            continue;
        }
        peaks.push_back(mb);
    }
    f.meanSeconds = (wallSeconds() - start) / double(runs);
    if (peaks.empty()) return f;
    std::sort(peaks.begin(), peaks.end());
    f.worst = peaks.back();
    f.median = peaks[peaks.size() / 2];
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (argc > 2)
        appPath = argv[2];
    char pattern[] = "/tmp/tessaro-memory-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const fs::path script = dir / "hold.txt";
    {
        std::ofstream out(script);
        out << "frames 30\nmidi 90 3C 64\nmidi 90 40 64\nmidi 90 43 64\nmidi 90 47 64\nframes 600\n";
    }
    const std::vector<std::string> common = {"--headless", "--documents=" + (dir / "docs").string(),
                                             "--caches=" + (dir / "caches").string()};
    // One run first fills the caches (wavetables), so every measured run starts alike.
    {
        std::vector<std::string> warm = common;
        warm.push_back("--frames=1");
        if (runPeakMb(warm) < 0.0) {
            std::fprintf(stderr, "memory_bench: %s does not run headless\n", appPath);
            fs::remove_all(dir);
            return 1;
        }
    }
    std::printf("peak resident memory (MB), app %s\n", appPath);
    std::printf("%-10s %5s  %11s %11s %9s  %10s %8s\n", "screen", "scale", "hold worst", "hold median",
                "hold s", "cold start", "cold s");
    int status = 0;
    for (const Screen& s : kScreens) {
        std::vector<std::string> base = common;
        base.push_back(std::string("--size=") + s.size);
        base.push_back("--scale=" + std::to_string(s.scale));
        std::vector<std::string> hold = base;
        hold.push_back("--script=" + script.string());
        std::vector<std::string> cold = base;
        cold.push_back("--frames=1");
        const Figures h = measure(hold, runs);
        const Figures c = measure(cold, 3);
        std::printf("%-10s %5d  %11.1f %11.1f %9.2f  %10.1f %8.2f%s\n", s.size, s.scale, h.worst, h.median,
                    h.meanSeconds, c.worst, c.meanSeconds, h.failed || c.failed ? "  (some runs failed)" : "");
        std::fflush(stdout);
        if (h.failed || c.failed) status = 1;
    }
    std::printf("goals: hold worst < 300 MB at scale 1, < 500 MB at scale 2; cold start at scale 1 <= 130 MB\n");
    fs::remove_all(dir);
    return status;
}
