// Fuzzes the preset reader: any bytes as a preset file, run in the sandbox and read into a
// patch. Every value read must be finite, the path within the engine's room, and the patch
// must survive a write and a second read unchanged. A hang is a failure: the sandbox's
// instruction limit must stop every file.
#include "patches/LuaState.h"
#include "patches/PresetFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <string>

namespace {

lua_State* sharedState()
{
    // One state for the whole run, as in the application: globals persist between files.
    static lua_State* L = createLuaState();
    return L;
}

void requireFinite(float value)
{
    if (!std::isfinite(value))
        std::abort();
}

void check(const Patch& p)
{
    for (float v : {p.version, p.volume, p.correction, p.glide, p.mono, p.phaseReset, p.lfoSync, p.lfoRate,
                    p.lfoShape, p.filterMode, p.filterCutoff, p.filterResonance, p.filterAmount, p.filterDrive,
                    p.pathSync, p.pathMode, p.pathRate, p.orbitSync, p.orbitRate, p.orbitXAmount, p.orbitYAmount,
                    p.crush, p.thickDrive, p.detune, p.unison, p.delaySync, p.delayTime, p.delayFeedback, p.delayMix})
        requireFinite(v);
    if (p.bpm && !(*p.bpm >= 60.0f && *p.bpm <= 240.0f))
        std::abort();
    if (p.cursor) {
        requireFinite(p.cursor->x);
        requireFinite(p.cursor->y);
    }
    if (p.path.size() > size_t(kPatchPathPoints))
        std::abort();
    for (const PatchPathPoint& point : p.path) {
        requireFinite(point.x);
        requireFinite(point.y);
        requireFinite(point.width);
    }
    for (int i = 0; i < 4; ++i) {
        requireFinite(p.vcaEnv[i]);
        requireFinite(p.vcfEnv[i]);
        requireFinite(p.modEnv[i]);
    }
    for (const PatchMatrixRow& row : p.matrix) {
        requireFinite(row.srcAmount);
        requireFinite(row.ctlAmount);
    }
    if (p.pitchBendRange && (*p.pitchBendRange < 0 || *p.pitchBendRange > 9))
        std::abort();
}

bool readText(lua_State* L, const std::string& text, Patch& patch)
{
    PresetReadOptions options;
    options.readPitchBendRange = true;
    return runLuaText(L, text, "fuzz.preset", "preset") && parsePreset(L, patch, options);
}

} // namespace

// The reader's warnings are expected by the thousand: run with -close_fd_mask=3 to keep them
// out of the fuzzer's own report.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = sharedState();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Patch first;
    if (!readText(L, text, first)) {
        if (lua_gettop(L) != 0)
            std::abort();
        return 0;
    }
    if (lua_gettop(L) != 0 || luaStateBytes(L) > kMaxLuaStateBytes)
        std::abort();
    check(first);
    const std::string written = formatPreset(first, Point{1.0f, 1.0f});
    // A fresh state: globals an earlier input left may fill the shared one near its cap.
    lua_State* fresh = createLuaState();
    Patch second;
    if (!readText(fresh, written, second))
        std::abort();
    closeLuaState(fresh);
    check(second);
    if (formatPreset(second, Point{1.0f, 1.0f}) != written)
        std::abort();
    return 0;
}
