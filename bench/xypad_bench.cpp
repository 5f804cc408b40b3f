// XY pad and mod-matrix benchmark: nanoseconds per XYPad::updateModulation (four sounding
// voices, a 255-point path, orbit and path free and tempo-synced) and per ModMatrix::readRows,
// with the heap allocations counted inside the timed calls (the goal: none, under 1 us a call).
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "ui/ModMatrix.h"
#include "ui/MultiBox.h"
#include "ui/XYPad.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
// Only allocations made while timeCalls sets this flag are counted, so set-up work outside the
// timed loops does not show.
bool g_counting = false;
long g_allocations = 0;
} // namespace

namespace {
// A zero size becomes 1 so malloc still yields a usable pointer, and failure throws bad_alloc as a
// replaced operator new must.
void* countedAllocate(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Both new forms take memory from malloc, so every delete form below hands it to free.
void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// CPU time of this thread alone, so time while the thread waits or is descheduled adds nothing.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

constexpr int kCalls = 200000;
constexpr int kRuns = 7;

// Best of kRuns runs of kCalls calls: nanoseconds per call, and the allocations of all runs.
template <class F>
double timeCalls(F&& call, long& allocations)
{
    // The first run always replaces this start value; the allocation count is summed over all
    // seven runs, so one allocation per call would show 1400000.
    double best = 1e30;
    g_allocations = 0;
    for (int run = 0; run < kRuns; ++run) {
        g_counting = true;
        const double t0 = threadCpuSeconds();
        for (int i = 0; i < kCalls; ++i)
            call();
        const double t1 = threadCpuSeconds();
        g_counting = false;
        best = std::min(best, (t1 - t0) * 1e9 / kCalls);
    }
    allocations = g_allocations;
    return best;
}

} // namespace

int main()
{
    resetAudioRatesToDefaults();
    auto synth = std::make_unique<Synth>();
    // The path is filled up to its maximum number of points.
    for (int i = 0; i < Synth::kMaxPathPoints; ++i)
        synth->appendPathPoint(120.0f * std::sin(0.05f * float(i)), 90.0f * std::cos(0.07f * float(i)),
                               float(i % 10) / 10.0f);
    synth->lfoRate->jumpTo(0.4f);
    synth->lfoAmtX->jumpTo(0.3f);
    synth->lfoAmtY->jumpTo(0.3f);
    synth->pthRate->jumpTo(0.6f);
    synth->pthOrg->jumpTo(0.2f);
    // Each voice gets its own note id and a note four semitones above the last, 48 for v = 0 and
    // 60 for v = 3.
    for (int v = 0; v < Synth::kVoices; ++v) {
        NoteStart n;
        n.noteId = v + 1;
        n.note = 48 + 4 * v;
        n.velocity = 0.8f;
        synth->voices[v].start(n, *synth);
    }

    XYPad pad(ViewRect{0, 0, 598, 598});
    std::atomic<float> orbitSync{0.0f}, pathSync{0.0f};
    pad.bindEngine(synth.get(), &orbitSync, &pathSync, nullptr, Point{40, 90});

    std::printf("XYPad::updateModulation, 4 voices, %d-point path (best of %d x %d calls)\n", synth->pathSize(),
                kRuns, kCalls);
    // Bit 0 of mode syncs the orbit and bit 1 the path: mode 0 leaves both free, mode 2 syncs only
    // the path, mode 3 syncs both.
    for (int mode = 0; mode < 4; ++mode) {
        orbitSync = (mode & 1) ? 1.0f : 0.0f;
        pathSync = (mode & 2) ? 1.0f : 0.0f;
        long allocations = 0;
        const double ns = timeCalls([&] { pad.updateModulation(); }, allocations);
        std::printf("  orbit %-6s path %-6s  %8.1f ns/call  allocations %ld\n", (mode & 1) ? "synced" : "free",
                    (mode & 2) ? "synced" : "free", ns, allocations);
    }

    ModMatrix matrix(ViewRect{0, 0, 384, 225});
    std::vector<std::unique_ptr<View>> cells;
    const std::vector<std::string> items[3] = {
        {"off", "lfo", "mod", "position-x", "position-y", "path-width"},
        {"off", "pressure", "velocity", "key-pitch", "mod-wheel", "pitch-bend", "accel-x", "accel-y", "accel-z",
         "pencil-angle"},
        {"off", "filter-frequency", "filter-resonance", "filter-amount", "filter-drive", "orbit-rate",
         "orbit-x-amount", "orbit-y-amount", "path-rate", "path-origin", "lfo-rate", "lfo-shape", "thick-detune",
         "pitch-1-semitone", "pitch-5-semitone", "volume"}};
    for (int r = 0; r < ModMatrix::kRows; ++r) {
        // Columns 0, 2 and 4 get a MultiBox with list k, and columns 1 and 3 get plain views at
        // 0.7.
        for (int k = 0; k < 3; ++k) {
            auto box = std::make_unique<MultiBox>(ViewRect{0, 0, 10, 10});
            box->_items = items[k];
            // The chosen entry depends on row and list: 1 for row 0 in list 0, 6 for row 3 in list
            // 2.
            box->storeValue(float(1 + r + k));
            matrix.setCell(r, 2 * k, box.get());
            cells.push_back(std::move(box));
        }
        for (int column : {1, 3}) {
            auto knob = std::make_unique<View>(ViewRect{0, 0, 10, 10});
            knob->storeValue(0.7f);
            matrix.setCell(r, column, knob.get());
            cells.push_back(std::move(knob));
        }
    }
    ModMatrixRow rows[kNumModRows];
    long allocations = 0;
    const double ns = timeCalls([&] { matrix.readRows(rows); }, allocations);
    std::printf("ModMatrix::readRows, 4 rows  %8.1f ns/call  allocations %ld\n", ns, allocations);
    // The exit code depends on what readRows wrote, so the timed reads cannot be dropped as
    // unused; it is 1 only when the first row's destination is -2.
    return rows[0].destination == -2 ? 1 : 0;  // keeps the reads
}
