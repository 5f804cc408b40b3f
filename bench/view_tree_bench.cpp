// View-tree figures: time per frame to draw a page-sized tree into the deferred lists, to route a
// touch through it and to find a widget by name, and heap allocations per frame once warm.
// Plain timer program; prints figures. GL calls go to the recording layer, outside the timed parts.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gfx/Graphics.h"
#include "gfx/GlApi.h"
#include "ui/Window.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start, int repeats)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repeats;
}

} // namespace

namespace {

void run(RecordingGlApi& recorder)
{
    Graphics graphics(1024, 768);
    mainGraphics = &graphics;
    Window window(1024, 768);

    // 12 panels of 6 x 8 widgets: about the size of the busiest page.
    std::vector<std::unique_ptr<View>> views;
    int count = 0;
    for (int p = 0; p < 12; ++p) {
        views.push_back(std::make_unique<View>(ViewRect{float(p % 4) * 256, float(p / 4) * 256, 250, 250}));
        View* panel = window.addChild(views.back().get());
        panel->_name = "panel" + std::to_string(p);
        for (int i = 0; i < 48; ++i) {
            views.push_back(std::make_unique<View>(ViewRect{float(i % 6) * 40, float(i / 6) * 30, 36, 26}));
            View* widget = panel->addChild(views.back().get());
            widget->_name = "w" + std::to_string(p) + ":" + std::to_string(i);
            ++count;
        }
    }
    window.doLayout(); // start-up: every picture at once
    graphics.flush();
    recorder.reset();

    constexpr int kFrames = 2000;
    const TouchInfo info;

    // Warm-up frame, then count allocations over the measured frames.
    window.drawTree(0.0);
    graphics.flush();
    recorder.reset();

    double drawMicros = 0.0;
    long drawAllocations = 0;
    for (int f = 0; f < kFrames; ++f) {
        const long before = allocations.load();
        const auto start = Clock::now();
        window.drawTree(0.0);
        drawMicros += microsecondsSince(start, 1);
        drawAllocations += allocations.load() - before;
        graphics.flush(); // GL work, not timed
        recorder.reset();
    }

    long routeAllocations = 0;
    auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        const long before = allocations.load();
        const float x = float((f * 37) % 1024);
        const float y = float((f * 53) % 768);
        window.touchBegan(0, 0.0, Point{x, y}, info, 1);
        window.touchEnded(0, 0.0, Point{x, y}, info);
        routeAllocations += allocations.load() - before;
    }
    const double routeMicros = microsecondsSince(start, kFrames);

    window.findView("w11:47"); // fill the cache
    long findAllocations = 0;
    start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        const long before = allocations.load();
        volatile View* v = window.findView("w11:47");
        (void)v;
        findAllocations += allocations.load() - before;
    }
    const double findMicros = microsecondsSince(start, kFrames);

    std::printf("view tree: %d widgets in 12 panels\n", count);
    std::printf("drawTree into the deferred lists: %.2f us per frame, %.2f allocations per frame\n",
                drawMicros / kFrames, double(drawAllocations) / kFrames);
    std::printf("touch begin + end through the tree: %.2f us, %.2f allocations per touch\n", routeMicros,
                double(routeAllocations) / kFrames);
    std::printf("findView (cached): %.3f us, %.2f allocations per lookup\n", findMicros,
                double(findAllocations) / kFrames);

    views.clear();
    mainGraphics = nullptr;
}

} // namespace

int main()
{
    RecordingGlApi recorder;
    setGlApi(&recorder);
    run(recorder);
    setGlApi(nullptr);
    return 0;
}
