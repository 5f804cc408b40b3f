// The four-track project file: writer and reader.
#include "fourtrack/ProjectFile.h"

#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/LoopMarker.h"
#include "fourtrack/MappedWav.h"
#include "fourtrack/SamplerNode.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "patches/LuaFields.h"
#include "patches/LuaState.h"
#include "patches/PresetFormat.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/OptionalLock.h"
#include "util/StringUtil.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <lua.hpp>
#include <sys/stat.h>
#include <vector>

namespace {

// Decimal text with no fraction, used for flags, frame numbers and counts, which the reader takes
// back through readInt or readNumber.
void appendInt(std::string& out, long long value) { out += std::to_string(value); }

// A knob or slider position, or the fallback when the page has not built the control.
double controlValue(const View* view, double fallback) { return view ? double(view->value()) : fallback; }

// One clip as read from the file. A field the file leaves out keeps the default here, e.g. color
// 0.3.
struct ClipRow {
    std::string name;
    double origin = 0.0, width = 0.0;
    int sampleStart = 0, sampleEnd = 0;
    double color = 0.3;
};

// One track's row. The defaults stand for fields the file leaves out: unlooped, loop 0..4, full
// level, and pan in the middle of its 0..1 range.
struct TrackRow {
    bool looped = false;
    double loopStart = 0.0, loopEnd = 4.0, level = 1.0, pan = 0.5;
    std::vector<ClipRow> clips;
};

// The whole file, checked but not yet applied. A bad value found late leaves the four-track
// untouched, because applyRows runs only after readRows has succeeded.
struct ProjectRows {
    double level = 1.0, metro = 1.0, time = 0.0, timeOffset = 0.0, timeScale = 32.0;
    bool snap = false;
    int guid = 0;
    TrackRow tracks[FourTrack::kNumTracks];
};

// Reads number field `name` of the table on top into value when it is present. A missing
// field keeps the fresh project's value; a field that is not a finite number inside lo..hi
// makes the file unusable.
bool readNumber(lua_State* L, const char* name, double lo, double hi, double& value)
{
    // Every path below pops exactly the one value pushed here, so the stack stays balanced.
    pushField(L, name);
    if (lua_isnil(L, -1)) {
        popValues(L, 1);
        return true;
    }
    double v = 0.0;
    // The type test comes first, so only a real number passes and a numeric string that Lua would
    // convert does not. A NaN also fails the lo/hi comparisons.
    const bool ok = lua_type(L, -1) == LUA_TNUMBER && topAsFiniteNumber(L, v) && v >= lo && v <= hi;
    popValues(L, 1);
    if (!ok) {
        std::fprintf(stderr, "project: %s is not a number in %g..%g\n", name, lo, hi);
        return false;
    }
    // Written only on success, so a rejected field leaves the caller's default as it was.
    value = v;
    return true;
}

bool readInt(lua_State* L, const char* name, int lo, int hi, int& value)
{
    // Starting from the current value keeps it when the field is missing, since readNumber then
    // leaves v unchanged.
    double v = value;
    if (!readNumber(L, name, lo, hi, v))
        return false;
    // Rejects, for example, 2.5 but takes 3.0. The range was checked first, so the cast to int
    // cannot overflow.
    if (v != std::floor(v)) {
        std::fprintf(stderr, "project: %s is not a whole number\n", name);
        return false;
    }
    value = int(v);
    return true;
}

// Pushes table field `name`; false when it is there but not a table (nil reads as empty).
bool pushTable(lua_State* L, const char* name)
{
    // The field stays pushed whether this returns true or false, so every caller pops one value
    // afterwards.
    pushField(L, name);
    if (lua_isnil(L, -1) || topIsTable(L))
        return true;
    std::fprintf(stderr, "project: %s is not a table\n", name);
    return false;
}

bool readClip(lua_State* L, ClipRow& clip)
{
    pushField(L, "name");
    // A missing or non-string name becomes empty. applyClip later refuses it as "bad name" without
    // refusing the file. lua_objlen keeps the full length even with embedded zero bytes.
    clip.name = lua_type(L, -1) == LUA_TSTRING ? std::string(lua_tostring(L, -1), lua_objlen(L, -1)) : std::string();
    popValues(L, 1);
    int start = 0, end = 0;
    // The || chain stops at the first field that fails. start and end are kept in locals until
    // their order has been checked.
    if (!readNumber(L, "origin", 0.0, 1e6, clip.origin) || !readNumber(L, "width", 0.0, 1e6, clip.width) ||
        !readInt(L, "sampleStart", 0, 0x7fffffff, start) || !readInt(L, "sampleEnd", 0, 0x7fffffff, end) ||
        !readNumber(L, "color", 0.0, 1.0, clip.color))
        return false;
    // sampleStart 500 with sampleEnd 100 is refused. Equal values pass as an empty range.
    if (start > end) {
        std::fprintf(stderr, "project: clip %s ends before it starts\n", clip.name.c_str());
        return false;
    }
    clip.sampleStart = start;
    clip.sampleEnd = end;
    return true;
}

bool readTrack(lua_State* L, TrackRow& track)
{
    // looped is read as a number in 0..1, and any nonzero value, even 0.5, turns looping on.
    double looped = 0.0;
    int numClips = 0;
    if (!readNumber(L, "looped", 0.0, 1.0, looped) || !readNumber(L, "loopStart", 0.0, 1e6, track.loopStart) ||
        !readNumber(L, "loopEnd", 0.0, 1e6, track.loopEnd) || !readNumber(L, "level", 0.0, 1.0, track.level) ||
        !readNumber(L, "pan", 0.0, 1.0, track.pan) ||
        !readInt(L, "numClips", 0, kMaxProjectClipsPerTrack, numClips))
        return false;
    // Equal start and end pass; only a reversed loop makes the file unusable.
    if (track.loopStart > track.loopEnd) {
        std::fprintf(stderr, "project: a loop ends before it starts\n");
        return false;
    }
    track.looped = looped != 0.0;
    // The table pushed here is popped at the end of the function in every case, including when
    // pushTable fails.
    bool ok = pushTable(L, "clips");
    for (int k = 0; k < numClips && ok; ++k) {
        // The keys clip0, clip1, … match the ones projectText writes. The writer numbers them
        // without gaps.
        const std::string key = "clip" + std::to_string(k);
        pushField(L, key.c_str());
        if (!topIsTable(L)) {
            popValues(L, 1);
            // Reading stops at the first missing key, so clips numbered after a gap are not read.
            break;  // numClips claims more than the file holds
        }
        ClipRow clip;
        ok = readClip(L, clip);
        if (ok)
            track.clips.push_back(std::move(clip));
        // Pops the clip table whether or not it was usable.
        popValues(L, 1);
    }
    popValues(L, 1);
    // One bad clip makes the whole file unusable; clips already collected go away with the rows.
    return ok;
}

// The whole `project` table into rows, every value checked; false when unusable.
bool readRows(lua_State* L, ProjectRows& rows)
{
    pushGlobal(L, "project");
    if (!topIsTable(L)) {
        popValues(L, 1);
        std::fprintf(stderr, "project: no project table\n");
        return false;
    }
    // If the global table is unusable, the && chain reads nothing further, but the value pushed
    // here is still popped below.
    bool ok = pushTable(L, "global");
    ok = ok && readNumber(L, "level", 0.0, 1.0, rows.level) && readNumber(L, "metro", 0.0, 1.0, rows.metro);
    double snap = 0.0;
    ok = ok && readNumber(L, "snap", 0.0, 1.0, snap) && readNumber(L, "time", 0.0, 1e6, rows.time) &&
         readNumber(L, "timeOffset", -1e6, 1e6, rows.timeOffset) &&
         readNumber(L, "timeScale", 6.0, 256.0, rows.timeScale) && readInt(L, "guid", 0, 0x7fffffff - 1, rows.guid);
    rows.snap = snap != 0.0;
    popValues(L, 1);
    // The tracks field is pushed even when ok is already false. That way the final pop of two
    // values always removes exactly the tracks value and the project table.
    ok = pushTable(L, "tracks") && ok;
    for (int i = 0; i < FourTrack::kNumTracks && ok; ++i) {
        const std::string key = "track" + std::to_string(i);
        // The keys are track0..track3, as the writer names them. The loop stops at the first
        // unusable track.
        ok = pushTable(L, key.c_str()) && readTrack(L, rows.tracks[i]);
        popValues(L, 1);
    }
    popValues(L, 2);
    return ok;
}

// One Lua state, created on first use and then shared. applyProjectFile gives up when this is
// null.
lua_State* projectLuaState()
{
    if (!mainLuaState)
        mainLuaState = createLuaState();
    return mainLuaState;
}

// Adds the clip a row names. Returns why it came without its audio, or "" when it plays.
std::string applyClip(FourTrack& ft, Track& track, const ClipRow& row, const std::vector<std::string>* notPlain)
{
    // The name is checked before addClip, so a name that is not a single safe component never
    // becomes part of a path.
    if (!isValidClipName(row.name)) {
        std::fprintf(stderr, "project: clip name skipped\n");
        return "bad name";
    }
    Clip* clip = track.addClip(row.name);
    SamplerNode* player = clip->player();
    // Example: the file holds 44100 frames and the row says sampleEnd 50000, so the clip is taken
    // out again and reported "damaged". A clip without sound keeps its range unchecked.
    if (player && player->hasSound() && row.sampleEnd > player->sound()->frameCount) {
        std::fprintf(stderr, "project: the range of clip %s is outside its file; skipped\n", row.name.c_str());
        ft.removeClip(&track, clip);
        clip->detachFromTree();
        return "damaged";
    }
    {
        // Start, length, range and playback position are set together under the engine lock.
        OptionalLock lock(ft.engineLock());
        clip->setStart(float(row.origin));
        clip->setLength(float(row.width));
        if (player) {
            player->setRange(row.sampleStart, row.sampleEnd);
            player->seek(0.0);
        }
    }
    clip->setHue(float(row.color));
    if (clip->hasSound())
        return "";
    // Kept, silent, in its place: the file is gone, is not a clip file, or was something
    // other than a file in the project folder.
    const std::string fileName = row.name.substr(1) + ".wav";
    if (notPlain && std::find(notPlain->begin(), notPlain->end(), fileName) != notPlain->end())
        return "not a plain file";
    struct stat info{};
    // lstat does not follow a link. If anything is at the path the clip is "damaged"; if nothing
    // is there it is "missing". The name's leading '/' serves as the path separator.
    return lstat((ft.workingFolder() + row.name + ".wav").c_str(), &info) == 0 ? "damaged" : "missing";
}

void applyRows(FourTrack& ft, const ProjectRows& rows, std::vector<std::string>* notLoaded,
               const std::vector<std::string>* notPlain)
{
    // Without the knob, levelTarget gets the cube of the position, e.g. 0.5 gives 0.125.
    // projectText takes the cube root to write 0.5 back.
    if (ft.levelKnob)
        ft.levelKnob->setValue(float(rows.level));
    else
        ft.levelTarget.store(float(rows.level * rows.level * rows.level));
    if (ft.metronomeKnob)
        ft.metronomeKnob->setValue(float(rows.metro));
    if (ft.snapToggle)
        ft.snapToggle->setValue(rows.snap ? 1.0f : 0.0f);
    if (ft.timeline)
        ft.timeline->seek(rows.time);
    // These are set for the view as a whole, not through ft.
    scrollOffset = float(rows.timeOffset);
    pixelsPerBar = float(rows.timeScale);
    // The writer saves this as guid, so it survives a save and a load.
    ft.clipCounter = rows.guid;
    for (int i = 0; i < FourTrack::kNumTracks; ++i) {
        Track* track = ft.tracks[i];
        if (!track)
            continue;
        const TrackRow& row = rows.tracks[i];
        // This only turns looping on; an unlooped row leaves looped as the reset left it.
        if (row.looped) {
            if (track->loopSwitch)
                track->loopSwitch->setValue(1.0f);
            track->looped.store(true);
        }
        {
            OptionalLock lock(ft.engineLock());
            track->loopStart->position = float(row.loopStart);
            track->loopEnd->position = float(row.loopEnd);
        }
        if (track->volumeSlider)
            track->volumeSlider->setValue(float(row.level));
        else
            track->onVolume(float(row.level));
        if (track->panKnob)
            track->panKnob->setValue(float(row.pan));
        else
            track->pan.store(float(row.pan));
        // Clips are added in file order. Each one that came without audio is listed, e.g. "track 2
        // at 3.1 (missing)".
        for (const ClipRow& clip : row.clips) {
            const std::string reason = applyClip(ft, *track, clip, notPlain);
            if (!reason.empty() && notLoaded)
                notLoaded->push_back(clipPlace(i, clip.origin) + " (" + reason + ")");
        }
        track->needsRedraw = true;
    }
}

// Writes again, from the mapping that still plays it, each clip file gone from the working
// folder; false when one cannot be written. Clips with no audio go into notSaved.
bool restoreClipFiles(const FourTrack& ft, std::vector<std::string>* notSaved, std::string* why)
{
    for (int i = 0; i < FourTrack::kNumTracks; ++i) {
        const Track* track = ft.tracks[i];
        if (!track)
            continue;
        for (const View* view : track->clips()) {
            const Clip* clip = static_cast<const Clip*>(view);
            // A clip without a player is passed over and is not reported.
            if (!clip->player())
                continue;  // the recording placeholder
            if (!clip->hasSound()) {
                // Reported here, and also left out of the text by projectText, which skips clips
                // without sound.
                if (notSaved)
                    notSaved->push_back(clipPlace(i, clip->start()));
                continue;
            }
            const std::string path = ft.workingFolder() + clip->baseName() + ".wav";
            struct stat info{};
            // Only a path that lstat finds absent (ENOENT) is written again. Anything already
            // there, even a link or a non-plain file, and any other stat error leave it alone.
            if (lstat(path.c_str(), &info) == 0 || errno != ENOENT)
                continue;
            const MappedWav* mapping = clip->player()->sound()->mapping;
            std::string error;
            // A null mapping leaves error empty, so why gets the "no audio to write" text instead.
            if (!mapping ||
                !writeFileAtomically(path, mapping->fileBytes(), size_t(mapping->fileLength()), &error)) {
                std::fprintf(stderr, "project: clip %s: %s\n", clip->baseName().c_str(), error.c_str());
                if (why)
                    *why = error.empty() ? "clip " + clip->baseName() + " has no audio to write" : error;
                // The first failure stops the loop, and saveProject then writes no project file.
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::string clipPlace(int trackIndex, double startBars)
{
    char position[16];
    Timeline::positionText(startBars, position);
    // The index is 0-based and shown 1-based: index 1 gives "track 2".
    return "track " + std::to_string(trackIndex + 1) + " at " + position;
}

std::string clipPlaceList(const std::vector<std::string>& places)
{
    // Five places give "a, b, and 3 more"; two or fewer are listed whole.
    constexpr size_t kShown = 2;  // the status line is one short line
    std::string out;
    for (size_t i = 0; i < places.size() && i < kShown; ++i)
        out += (i > 0 ? ", " : "") + places[i];
    if (places.size() > kShown)
        out += ", and " + std::to_string(places.size() - kShown) + " more";
    return out;
}

bool isValidClipName(const std::string& name)
{
    // The size counts the slash, so it runs from 2 to kMaxClipNameLength + 1: the component is
    // 1..64 bytes. "/" alone is refused.
    return name.size() >= 2 && name.size() <= size_t(kMaxClipNameLength) + 1 && name[0] == '/' &&
           isSafePathComponent(name.substr(1));
}

std::string projectText(const FourTrack& ft)
{
    // readRows reads neither version nor name; they are written for the reader of the text.
    std::string out = "--\n-- Varn Terrane project [Lua version 5.1]\n--\nproject = {\n\tversion = 0.1,\n";
    out += "\tname = " + quoteLuaString(ft.projectName) + ",\n";
    out += "\tglobal = {\n\t\tlevel = ";
    // Without the knob, the cube root undoes the cube applyRows stored, e.g. 0.125 gives 0.5.
    appendFixed(out, controlValue(ft.levelKnob, std::cbrt(double(ft.levelTarget.load()))));
    out += ",\n\t\tmetro = ";
    appendFixed(out, controlValue(ft.metronomeKnob, 1.0));
    out += ",\n\t\tsnap = ";
    // int() truncates the toggle's position to 0 or 1 for the reader's 0..1 range.
    appendInt(out, int(controlValue(ft.snapToggle, 0.0)));
    out += ",\n\t\ttime = ";
    appendFixed(out, ft.timeline ? ft.timeline->time() : 0.0);
    out += ",\n\t\ttimeOffset = ";
    appendFixed(out, scrollOffset);
    out += ",\n\t\ttimeScale = ";
    appendFixed(out, pixelsPerBar);
    out += ",\n\t\tguid = ";
    appendInt(out, ft.clipCounter);
    out += "\n\t},\n\ttracks = {\n";
    for (int i = 0; i < FourTrack::kNumTracks; ++i) {
        const Track* track = ft.tracks[i];
        if (!track)
            continue;
        out += "\t\ttrack" + std::to_string(i) + " = {\n\t\t\tlooped = ";
        appendInt(out, track->looped.load() ? 1 : 0);
        out += ",\n\t\t\tloopStart = ";
        appendFixed(out, track->loopStart->position);
        out += ",\n\t\t\tloopEnd = ";
        appendFixed(out, track->loopEnd->position);
        out += ",\n\t\t\tlevel = ";
        appendFixed(out, controlValue(track->volumeSlider, std::cbrt(double(track->volume.load()))));
        out += ",\n\t\t\tpan = ";
        appendFixed(out, track->pan.load());
        // Clip lines are gathered apart from the rest, because numClips is written before them and
        // is known only after skipped clips are counted.
        std::string clips;
        int written = 0;
        for (const View* view : track->clips()) {
            const Clip* clip = static_cast<const Clip*>(view);
            if (!clip->hasSound())
                continue;  // the recording placeholder, or a clip whose file was missing
            // written rises only for clips that are kept, so the keys stay gapless for the
            // reader's loop.
            clips += "\t\t\t\tclip" + std::to_string(written++) + " = {name = " + quoteLuaString(clip->baseName()) +
                     ", origin = ";
            appendFixed(clips, clip->start());
            clips += ", width = ";
            appendFixed(clips, clip->length());
            clips += ", sampleStart = ";
            appendInt(clips, clip->startFrame());
            clips += ", sampleEnd = ";
            appendInt(clips, clip->endFrame());
            clips += ", color = ";
            appendFixed(clips, clip->hue);
            clips += "},\n";
        }
        out += ",\n\t\t\tnumClips = ";
        appendInt(out, written);
        out += ",\n\t\t\tclips = {\n" + clips + "\t\t\t},\n\t\t},\n";
    }
    out += "\t}\n}\n";
    return out;
}

bool saveProject(FourTrack& ft, const std::string& name, std::vector<std::string>* notSaved, std::string* why)
{
    const std::string folder = ft.workingFolder();
    // The working folder is made first, so restored clip files and the project file have a place
    // to go.
    makeDirectoriesAtPath(folder, 0);
    // Clip files are restored before the project text, so a failure there leaves the previous
    // project file in place.
    if (!restoreClipFiles(ft, notSaved, why))
        return false;
    // The snapshot goes to project.backup; every other name goes to project.config.
    const std::string file = folder + (name == kSnapshotName ? "/project.backup" : "/project.config");
    std::string error;
    if (!writeFileAtomically(file, projectText(ft), &error)) {
        std::fprintf(stderr, "project: %s\n", error.c_str());
        if (why)
            *why = error;
        return false;
    }
    return true;
}

bool applyProjectFile(FourTrack& ft, const std::string& path,
                      const std::function<bool(const std::vector<std::string>& clipFiles)>& beforeApply,
                      std::vector<std::string>* notLoaded, const std::vector<std::string>* notPlain)
{
    lua_State* L = projectLuaState();
    if (!L)
        return false;
    // A stale table from an earlier file must never be read as this one.
    lua_pushnil(L);
    lua_setglobal(L, "project");
    if (!runLuaFile(L, path, "project"))
        return false;
    ProjectRows rows;
    bool ok = false;
    runProtected(L, [&] { ok = readRows(L, rows); });
    // Cleared again after reading, so the table does not stay behind in the shared state.
    lua_pushnil(L);
    lua_setglobal(L, "project");
    if (!ok)
        return false;
    if (beforeApply) {
        std::vector<std::string> clipFiles;
        for (const TrackRow& track : rows.tracks)
            for (const ClipRow& clip : track.clips)
                if (isValidClipName(clip.name))
                    clipFiles.push_back(clip.name.substr(1) + ".wav");
        // A refusal here leaves the four-track untouched, because the reset comes after it.
        if (!beforeApply(clipFiles))
            return false;
    }
    // The reset happens only once the rows are whole and beforeApply has agreed.
    ft.resetProject(false);
    applyRows(ft, rows, notLoaded, notPlain);
    return true;
}

bool loadProject(FourTrack& ft, const std::string& name)
{
    // Only the snapshot is loaded here.
    if (name != kSnapshotName)
        return false;  // named projects: loadNamedProject
    const std::string file = ft.workingFolder() + "/project.backup";
    if (!pathIsFile(file))
        return false;
    std::vector<std::string> notLoaded;
    // With no notPlain list, a clip without audio here is reported only as "damaged" or "missing".
    if (!applyProjectFile(ft, file, nullptr, &notLoaded))
        return false;
    if (!notLoaded.empty())
        ft.setFailureStatus("undo, clips not loaded: " + clipPlaceList(notLoaded));
    return true;
}
