// Preset file figures: writing and reading a preset with 256 path points (no timbre
// conversion: the target is a no-op), and how long the sandbox takes to stop an endless loop
// and a memory bomb. Goals: write + read under 5 ms, an endless loop stopped within 50 ms.
#include "gfx/Layout.h"
#include "patches/LuaState.h"
#include "patches/PatchTarget.h"
#include "patches/PresetFiles.h"
#include "patches/PresetFormat.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

// Runs f once untimed, so first-call costs such as creating the file fall outside the figure, then
// returns the mean of the timed calls: 50 calls taking 100 ms in all give 2 ms.
template <typename F>
double millisecondsPerCall(int calls, F&& f)
{
    f(); // warm up
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
}

// Takes every setting a preset applies and drops it, so the read figure counts only the sandbox
// and the parsing; it reports 61 keys, no scale lock and pitch bend taken from the preset.
class NullTarget : public PatchTarget {
public:
    bool scaleLocked() const override { return false; }
    bool pitchBendFromPreset() const override { return true; }
    int keyCount() const override { return 61; }
    void resetBeforeApply() override {}
    void setTimbreNames(const std::string (&)[kPatchTimbres]) override {}
    void setTempo(float) override {}
    void setControl(const char*, float) override {}
    void setPitchBendRange(int) override {}
    void setXy(const std::optional<PatchPoint>&, const std::vector<PatchPathPoint>&) override {}
    void setLegato(bool) override {}
    void setScale(const int (&)[12], int, int, bool) override {}
    void setEnvelope(int, const float (&)[4]) override {}
    void setLfoKeyTrigger(bool) override {}
    void setMatrixRow(int, const PatchMatrixRow&) override {}
    void loadTimbres() override {}
    void resetTrails() override {}
    void sendMappedCcs() override {}
};

// Fills every timbre name and all kPatchPathPoints path points, so the formatted text is as large
// as a preset gets; point i is (2.5 i, 400 - i, 0.25 + i / 1024), for example point 100 is (250,
// 300, about 0.348).
Patch fullPatch()
{
    Patch p;
    p.name = "Bench";
    for (int i = 0; i < kPatchTimbres; ++i)
        p.timbres[i] = "Timbre " + std::to_string(i);
    p.bpm = 120.0f;
    p.cursor = PatchPoint{300.0f, 200.0f};
    for (int i = 0; i < kPatchPathPoints; ++i)
        p.path.push_back({float(i) * 2.5f, 400.0f - float(i), 0.25f + float(i) / 1024.0f});
    return p;
}

} // namespace

int main()
{
    // mkdtemp rewrites the XXXXXX in place, so the name must live in a writable array; if it
    // fails, the program ends with 1 before the Lua state is made.
    char folder[] = "/tmp/tessaro-preset-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path = std::string(folder) + "/Bench.preset";
    // The same pad scale goes to formatting and reading, so written and read coordinates match.
    const Point scale = Layout(0).padScale();
    const Patch patch = fullPatch();
    lua_State* L = createLuaState();
    NullTarget target;
    // The warnings of the hostile files below are expected.
    std::freopen("/dev/null", "w", stderr);

    // Formatted once, outside the timings, only to print its size.
    const std::string text = formatPreset(patch, scale);
    const double format = millisecondsPerCall(200, [&] { (void)formatPreset(patch, scale); });
    const double write = millisecondsPerCall(50, [&] { writePresetFileToPath(path, patch, scale); });
    // For comparison: the same bytes without the temporary file and the sync.
    const double plain = millisecondsPerCall(50, [&] {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // Formatting stays inside this timed call as it does in the atomic write, so the two write
        // figures differ only in how the bytes reach the disk.
        const std::string bytes = formatPreset(patch, scale);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    });
    // All 201 reads reuse the one Lua state and read the file that the last plain write left.
    const double read = millisecondsPerCall(200, [&] { readPresetFile(L, path, target, scale); });
    std::printf("preset with %d path points: %zu bytes\n", kPatchPathPoints, text.size());
    std::printf("  format only              %8.3f ms\n", format);
    std::printf("  write (atomic, fsync)    %8.3f ms\n", write);
    std::printf("  write (plain, no sync)   %8.3f ms\n", plain);
    std::printf("  read (sandbox + parse)   %8.3f ms\n", read);
    std::printf("  write + read             %8.3f ms   (goal < 5 ms)\n", write + read);

    // Each hostile script runs six times on the same state, counting the warm-up; the program gets
    // past here only because runLuaText returns once the sandbox stops the script.
    const double loop = millisecondsPerCall(5, [&] { runLuaText(L, "while true do end", "loop"); });
    const double bomb = millisecondsPerCall(5, [&] {
        runLuaText(L, "t = {} local i = 1 while true do t[i] = {i} i = i + 1 end", "bomb");
    });
    // Few instructions, each costly (a compare of two 2 MiB strings): the time limit stops it.
    const double costly = millisecondsPerCall(2, [&] {
        // Doubling 'x' 21 times gives 2^21 bytes; a and b differ only in their last byte, so each
        // compare walks both strings, and s = nil leaves just those two copies alive.
        runLuaText(L,
                   "local s = 'x' for i = 1, 21 do s = s .. s end local a, b = s .. 'a', s .. 'b' s = nil "
                   "while true do if a < b then end end",
                   "costly");
    });
    std::printf("endless loop stopped in    %8.3f ms   (goal < 50 ms)\n", loop);
    // The limit is held in seconds, so it is scaled by 1000 to print in milliseconds.
    std::printf("costly loop stopped in     %8.3f ms   (limit %.0f ms, goal < limit + 100 ms)\n", costly,
                kMaxLuaRunSeconds * 1000.0);
    // The state's size after the bomb shows how much memory the stopped script left behind in it.
    std::printf("memory bomb stopped in     %8.3f ms; state afterwards %zu KiB\n", bomb, luaStateBytes(L) / 1024);
    // Clean-up order matters: the file goes before the folder, since rmdir removes only an empty
    // directory.
    closeLuaState(L);
    std::remove(path.c_str());
    rmdir(folder);
    return 0;
}
