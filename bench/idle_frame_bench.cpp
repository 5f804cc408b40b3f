// Idle frame figures, page by page: heap allocations per frame (operator new, counted on the
// main thread) and the CPU time of one whole App frame while nobody touches the app, through
// the headless program's own frame path (display refresh, App::frame, the offline audio
// device's share of the frame). Drawing goes to the headless EGL context (Mesa's software GL),
// so the time includes the driver's work; the allocations are this program's alone.
#include "App.h"
#include "AppInterface.h"
#include "BenchClock.h"
#include "dsp/EngineRates.h"
#include "fourtrack/FourTrack.h"
#include "shell/GlView.h"
#include "shell/HeadlessRunner.h"
#include "ui/HTabGroup.h"
#include "ui/Window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> g_allocations{0};
thread_local bool t_counting = false;

constexpr int kWarmUpFrames = 20;
constexpr int kFrames = 200;

struct BenchPage {
    const char* name;
    int tab;
};
const BenchPage kPages[] = {
    {"XY pad", 0}, {"timbres", 1}, {"modulation", 2}, {"scale", 3}, {"four-track", 4}, {"setup", 5},
};

HTabGroup* tabBar()
{
    for (View* child : mainWindow->_children)
        if (auto* bar = dynamic_cast<HTabGroup*>(child)) return bar;
    return nullptr;
}

// A tap in the middle of tab `index` (seven places across the bar), and the frames it takes.
void showTab(HeadlessRunner& runner, HTabGroup* bar, int index)
{
    const ViewRect& b = bar->_frame;
    const float x = b.x + (float(index) + 0.5f) * (b.w + 20.0f) / 7.0f;
    const float y = b.y + bar->band() / 2.0f;
    GlView& view = runner.delegate().glView();
    runner.runFrames(30);
    view.touchBegan(1, x, y);
    runner.runFrames(1);
    view.touchEnded(1, x, y);
    runner.runFrames(2);
}

void* allocate(std::size_t size)
{
    if (t_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

// The program's operators new and delete: plain malloc and free, counted while t_counting.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main()
{
    char pattern[] = "/tmp/tessaro-idle-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::printf("idle_frame_bench: no temporary folder\n");
        return 1;
    }
    resourceDir = TESSARO_BUNDLE_DIR;
    documentsDir = std::string(dir) + "/documents/";
    cachesDir = std::string(dir) + "/caches/";
    resetAudioRatesToDefaults();
    ProgramOptions options;
    options.headless = true;
    auto* runner = new HeadlessRunner(options);  // lives to the end, as the program's
    std::string error;
    if (!runner->launch(error)) {
        std::printf("idle_frame_bench: no headless app here (%s); nothing measured\n", error.c_str());
        std::filesystem::remove_all(dir);
        return 0;
    }
    HTabGroup* bar = tabBar();
    std::printf("idle_frame_bench: %d idle frames per page after %d of warm-up, %dx%d, headless EGL\n",
                kFrames, kWarmUpFrames, options.widthPoints, options.heightPoints);
    std::printf("  %-12s %16s %16s %12s %12s %12s\n", "page", "allocs/frame", "max in a frame", "mean ms",
                "median ms", "p95 ms");
    for (const BenchPage& page : kPages) {
        if (bar && bar->currentTab() != page.tab) showTab(*runner, bar, page.tab);
        if (page.tab == 4 && mainFourTrack)
            for (int i = 0; i < 600 && !mainFourTrack->pageBuilt; ++i) runner->runFrames(1);
        runner->runFrames(kWarmUpFrames);
        std::vector<double> cpu;
        long total = 0, most = 0;
        for (int i = 0; i < kFrames; ++i) {
            g_allocations.store(0);
            const double c0 = cpuSeconds();
            t_counting = true;
            runner->runFrames(1);
            t_counting = false;
            cpu.push_back(cpuSeconds() - c0);
            const long n = g_allocations.load();
            total += n;
            most = std::max(most, n);
        }
        std::sort(cpu.begin(), cpu.end());
        double sum = 0;
        for (double c : cpu) sum += c;
        std::printf("  %-12s %16.2f %16ld %12.2f %12.2f %12.2f\n", page.name, double(total) / kFrames, most,
                    sum / double(cpu.size()) * 1e3, cpu[cpu.size() / 2] * 1e3, cpu[cpu.size() * 95 / 100] * 1e3);
    }
    std::fflush(stdout);
    runner->finish(error);
    std::filesystem::remove_all(dir);
    return 0;
}
