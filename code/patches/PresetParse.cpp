// The preset reader's first half: the globals of a preset file into a Patch.
#include "patches/LuaFields.h"
#include "patches/PresetFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <lua.hpp>

namespace {

// Pushes a section of the table on top; when it is not a table, warns once and leaves nil,
// which every getter reads as a table without fields.
void pushSection(lua_State* L, const char* name)
{
    pushField(L, name);
    if (!topIsTable(L)) {
        presetWarning(L, "'%s' needs a table!\n", name);
        lua_pushnil(L);
    }
}

// Entry `index` of the table on top as a number a float holds (finite, within the float
// range); nothing is left on the stack.
bool finiteEntry(lua_State* L, int index, double& value)
{
    pushIndex(L, index);
    const bool ok = topAsFiniteNumber(L, value) && std::isfinite(float(value));
    popValues(L, 1);
    return ok;
}

// Entries 1..count of the table on top, all finite, into values (scaled); false otherwise.
bool finiteEntries(lua_State* L, int count, double* values)
{
    if (!topIsTable(L))
        return false;
    for (int i = 0; i < count; ++i)
        if (!finiteEntry(L, i + 1, values[i]))
            return false;
    return true;
}

std::optional<PatchPoint> readCursor(lua_State* L, Point scale)
{
    pushField(L, "cursor");
    double xy[2];
    const bool ok = finiteEntries(L, 2, xy);
    popValues(L, 1);
    const PatchPoint point{float(xy[0]) * scale.x, float(xy[1]) * scale.y};
    if (!ok || !std::isfinite(point.x) || !std::isfinite(point.y))
        return std::nullopt;
    return point;
}

// Entries of a path list looked at, at most: a table holding only t[1], t[2], t[4], ...
// t[2^29] has a length of 2^29, which must not become a loop of that many steps.
constexpr int kMaxPathEntriesScanned = 4 * kPatchPathPoints;

// The list "path" of the section on top: at most kPatchPathPoints points; entries that are
// not tables of finite numbers are skipped.
std::vector<PatchPathPoint> readPath(lua_State* L, bool withWidth, Point scale)
{
    std::vector<PatchPathPoint> path;
    pushField(L, "path");
    const int length = std::min(listLength(L), kMaxPathEntriesScanned);
    for (int i = 1; i <= length && int(path.size()) < kPatchPathPoints; ++i) {
        pushIndex(L, i);
        double v[3] = {0.0, 0.0, 0.0};
        if (finiteEntries(L, withWidth ? 3 : 2, v)) {
            const PatchPathPoint point{float(v[0]) * scale.x, float(v[1]) * scale.y, float(v[2])};
            // Scaling to the large screen may still carry a value near the float limit over it.
            if (std::isfinite(point.x) && std::isfinite(point.y))
                path.push_back(point);
        }
        popValues(L, 1);
    }
    popValues(L, 1);
    return path;
}

void readEnvelope(lua_State* L, const char* name, float (&stages)[4], bool& valid)
{
    pushField(L, name);
    double v[4];
    valid = finiteEntries(L, 4, v);
    if (valid)
        for (int i = 0; i < 4; ++i)
            stages[i] = float(v[i]);
    popValues(L, 1);
}

const char* const kSourceRenames[][2] = {{"env", "mod"}, {"path-angle", "path-width"}};
const char* const kControlRenames[][2] = {{"poly-aftertouch", "poly-pressure"},
                                          {"chan-aftertouch", "poly-pressure"},
                                          {"chan-pressure", "poly-pressure"}};

template <size_t N>
void rename(std::string& text, const char* const (&renames)[N][2])
{
    for (const auto& r : renames)
        if (text == r[0]) {
            text = r[1];
            return;
        }
}

float intValue(lua_State* L, const char* name) { return float(getIntField(L, name)); }

void readPreset(lua_State* L, Patch& patch, const PresetReadOptions& options)
{
    const Point scale = options.padScale;
    pushGlobal(L, "preset");
    patch.version = getFloatField(L, "version");
    patch.name = getStringField(L, "name");

    pushSection(L, "table");
    for (int i = 0; i < kPatchTimbres; ++i) {
        pushIndex(L, i + 1);
        // A slot named by something other than a string gets no name: it stays silent.
        patch.timbres[i] = getStringField(L, nullptr);
    }
    popValues(L, 1);

    pushSection(L, "global");
    {
        pushField(L, "bpm");
        double bpm = 0.0;
        if (topAsFiniteNumber(L, bpm)) {
            patch.bpm = float(std::clamp(bpm, 60.0, 240.0));
            popValues(L, 1);
        } else {
            patch.bpm.reset();
            presetWarning(L, "'%s' needs a number!\n", "bpm");
        }
        patch.volume = getFloatField(L, "volume");
        patch.correction = getFloatField(L, "correction");
        patch.glide = getFloatField(L, "glide");
        pushField(L, "keyboard");
        double keys[2];
        // Whole-range checks against the keyboard come when applying; here only what an int holds.
        patch.keyboardValid = finiteEntries(L, 2, keys) && keys[0] >= 0.0 && keys[0] <= 1e6 &&
                              keys[1] >= 0.0 && keys[1] <= 1e6;
        patch.keyboardFirst = patch.keyboardValid ? int(keys[0]) : 0;
        patch.keyboardEnd = patch.keyboardValid ? int(keys[1]) : 0;
        popValues(L, 1);
        patch.pitchBendRange.reset();
        if (options.readPitchBendRange) {
            pushField(L, "pitchBendRange");
            double range = 0.0;
            if (!lua_isnumber(L, -1)) {
                presetWarning(L, "'%s' needs a number!\n", "pitchBendRange");
            } else {
                if (topAsFiniteNumber(L, range) && range >= 0.0 && range < 10.0)
                    patch.pitchBendRange = int(range);
                popValues(L, 1);
            }
        }
    }
    popValues(L, 1);

    pushSection(L, "xy");
    patch.cursor = readCursor(L, scale);
    patch.path = readPath(L, false, scale);
    popValues(L, 1);

    pushSection(L, "kbScale");
    patch.mono = intValue(L, "mono");
    patch.legato = getIntField(L, "legato");
    patch.phaseReset = intValue(L, "phaseReset");
    pushField(L, "notes");
    patch.notesValid = topIsTable(L);
    for (int i = 0; i < 12; ++i) {
        pushIndex(L, i + 1);
        patch.notes[i] = getIntField(L, nullptr);
    }
    popValues(L, 1);
    popValues(L, 1);

    pushSection(L, "envMod");
    readEnvelope(L, "vcaEnv", patch.vcaEnv, patch.vcaEnvValid);
    readEnvelope(L, "vcfEnv", patch.vcfEnv, patch.vcfEnvValid);
    readEnvelope(L, "modEnv", patch.modEnv, patch.modEnvValid);
    pushSection(L, "lfo");
    patch.lfoSync = intValue(L, "sync");
    patch.lfoKeyTrigger = getIntField(L, "kbTrig");
    patch.lfoRate = getFloatField(L, "rate");
    patch.lfoShape = getFloatField(L, "shape");
    popValues(L, 1);
    pushSection(L, "modMatrix");
    for (int row = 0; row < kPatchMatrixRows; ++row) {
        char key[8] = "mod";
        key[3] = char('1' + row);
        key[4] = '\0';
        pushSection(L, key);
        PatchMatrixRow& m = patch.matrix[row];
        m.src = getStringField(L, "src");
        m.srcAmount = getFloatField(L, "srcAmount");
        m.ctl = getStringField(L, "ctl");
        m.ctlAmount = getFloatField(L, "ctlAmount");
        m.dst = getStringField(L, "dst");
        rename(m.src, kSourceRenames);
        rename(m.ctl, kControlRenames);
        popValues(L, 1);
    }
    popValues(L, 1);
    popValues(L, 1);

    const char* section = nullptr;
    for (const PatchModuleControl& c : kPatchModuleControls) {
        if (!section || std::strcmp(section, c.section) != 0) {
            if (section)
                popValues(L, 1);
            section = c.section;
            pushSection(L, section);
        }
        patch.*(c.value) = c.integer ? intValue(L, c.key) : getFloatField(L, c.key);
    }
    popValues(L, 1);

    // From version 0.3 the path comes with its widths from "xy2"; older files keep "xy".
    if (double(patch.version) >= 0.3) {
        pushSection(L, "xy2");
        if (topIsTable(L)) {
            if (auto cursor = readCursor(L, scale))
                patch.cursor = cursor;
            patch.path = readPath(L, true, scale);
        }
        popValues(L, 1);
    }
    popValues(L, 1);
}

} // namespace

bool parsePreset(lua_State* L, Patch& patch, const PresetReadOptions& options)
{
    bool isTable = false;
    const bool read = runProtected(L, [&] {
        pushGlobal(L, "preset");
        isTable = topIsTable(L);
        popValues(L, 1);
        if (isTable)
            readPreset(L, patch, options);
    });
    return read && isTable;
}
