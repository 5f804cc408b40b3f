// The settings file "global.config" (see the header).
#include "patches/Configuration.h"

#include "dsp/Synth.h"
#include "patches/CcParamTable.h"
#include "patches/LuaFields.h"
#include "patches/LuaState.h"
#include "patches/PresetFormat.h"
#include "patches/SetupSettings.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "ui/AlertPopup.h"
#include "ui/ListItems.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/PlainFile.h"
#include "util/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <unistd.h>

ConfigurationHooks configurationHooks;

namespace {

constexpr const char* kFileName = "global.config";
constexpr const char* kKeptName = "global.config.bad";
// A settings file is a few kilobytes; a larger one is left where it is rather than copied.
constexpr size_t kMaxKeptBytes = size_t(16) << 20;

const FileSystem* configFiles = nullptr;
// Empty: the documents' "global.config".
std::string configPath;
// The file at start-up existed but did not load: it stays until a setting changes.
bool keptBroken = false;
// The file was not read because the app is quitting: it is fine as far as anyone knows, so no
// save may write the defaults over it, nor keep it aside as one that did not load.
bool leftUnread = false;
// A failed write is said once, until a write succeeds again.
bool writeFailureSaid = false;

const FileSystem* files()
{
    return configFiles ? configFiles : mainFileSystem;
}

std::string settingsPath(const FileSystem& fs)
{
    return configPath.empty() ? fs.documentsPath(kFileName) : configPath;
}

View* find(const char* name)
{
    return mainWindow ? mainWindow->findView(name) : nullptr;
}

int intOf(const View* view)
{
    const float v = view ? view->value() : 0.0f;
    return std::isfinite(v) && std::fabs(v) < 1e9f ? int(v) : 0;
}

// A global number's integer part; the fallback (with the number warning when warn) otherwise.
int globalInt(lua_State* L, const char* name, int fallback, bool warn)
{
    pushGlobal(L, name);
    double v = 0.0;
    if (topAsFiniteNumber(L, v) && std::fabs(v) < 2147483648.0) {
        popValues(L, 1);
        return int(v);
    }
    if (warn) {
        presetWarning(L, "'%s' needs a number!\n", name);
    } else {
        popValues(L, 1);
    }
    return fallback;
}

bool globalPresent(lua_State* L, const char* name)
{
    pushGlobal(L, name);
    const bool present = !lua_isnil(L, -1);
    popValues(L, 1);
    return present;
}

bool startupDone()
{
    return configurationHooks.startupDone && configurationHooks.startupDone();
}

int inRange(int value, int lo, int hi, int fallback)
{
    return value >= lo && value <= hi ? value : fallback;
}

bool writeConfiguration(const FileSystem& fs)
{
    std::string error;
    const std::string path = settingsPath(fs);
    if (writeFileAtomically(path, formatConfiguration(currentConfiguration()), &error)) {
        writeFailureSaid = false;
        return true;
    }
    if (!writeFailureSaid) {
        std::printf("SaveConfiguration : could not write %s (%s); the settings stay as they were\n",
                    path.c_str(), error.c_str());
        // On the screen too, with the system's reason: a setting changed now would otherwise be
        // lost at the next start without a word.
        const std::string file =
            path == fs.documentsPath(kFileName) ? std::string(kFileName) + " in the documents folder" : path;
        const std::string why = file + " could not be written: " + systemReasonOf(error) +
                                ". The settings stay in use while the app runs; they are written "
                                "again at the next change of a setting.";
        if (sharedAlertPopup && mainWindow)
            AlertPopup::show(sharedAlertPopup, 0, why, "Settings not saved", "OK", nullptr);
    }
    writeFailureSaid = true;
    return false;
}

// Moves the broken file out of the documents (whose clean-up would delete anything not its own)
// into the caches folder. False when it could not be kept: it is then left in place.
bool keepBrokenFile(const FileSystem& fs)
{
    const std::string from = settingsPath(fs);
    const std::string to = fs.cachesPath(kKeptName);
    // Read as any file of the documents is: a FIFO or a device in its place must not stop the
    // app at the first setting change.
    std::string bytes, readError;
    switch (readPlainFile(from, bytes, kMaxKeptBytes, &readError)) {
    case PlainFileStatus::Read:
        break;
    case PlainFileStatus::Missing:
        return true; // gone meanwhile: nothing left to keep
    default:
        std::printf("SaveConfiguration : could not keep %s (%s); it is left as it is\n", from.c_str(),
                    readError.c_str());
        return false;
    }
    std::string error;
    if (!writeFileAtomically(to, bytes, &error)) {
        std::printf("SaveConfiguration : could not keep %s as %s (%s); it is left as it is\n",
                    from.c_str(), to.c_str(), error.c_str());
        return false;
    }
    ::unlink(from.c_str());
    std::printf("SaveConfiguration : the settings file that did not load is kept as %s\n", to.c_str());
    return true;
}

void tellUser(const std::string& title, const std::string& text)
{
    std::printf("%s: %s\n", title.c_str(), text.c_str());
    if (sharedAlertPopup && mainWindow)
        AlertPopup::show(sharedAlertPopup, 0, text, title, "OK", nullptr);
}

} // namespace

std::string formatCcList(const std::vector<std::pair<std::string, int>>& ccs)
{
    std::string text = "CCs = {";
    for (const auto& [id, cc] : ccs) {
        text += '{';
        text += quoteLuaString(id);
        text += ", ";
        text += std::to_string(cc);
        text += "}, ";
    }
    text += "}\n";
    return text;
}

std::string formatConfiguration(const ConfigurationValues& v)
{
    auto line = [](const char* key, int value) { return std::string(key) + " = " + std::to_string(value) + "\n"; };
    std::string text;
    text += line("modStripsEnabled", v.modStripsEnabled);
    text += line("scopeEnabled", v.scopeEnabled);
    text += line("beepEnabled", v.beepEnabled);
    text += "currentMidiInput = " + quoteLuaString(v.currentMidiInput) + "\n";
    text += "currentMidiOutput = " + quoteLuaString(v.currentMidiOutput) + "\n";
    text += line("backgroundAudio", v.backgroundAudio);
    text += line("midiChanIn", v.midiChanIn);
    text += line("midiChanOut", v.midiChanOut);
    text += line("midiSendVel", v.midiSendVel);
    text += line("midiSendChanPressure", v.midiSendChanPressure);
    text += line("midiSendPolyPressure", v.midiSendPolyPressure);
    text += line("loadPitchBendFromPreset", v.loadPitchBendFromPreset);
    text += line("pitchBendRange", v.pitchBendRange);
    text += line("sampleRate", v.sampleRate);
    text += line("bufferSize", v.bufferSize);
    text += formatCcList(v.ccs);
    return text;
}

bool setsConfigurationKeys(const std::string& text)
{
    static const char* const kKeys[] = {
        "modStripsEnabled", "scopeEnabled", "beepEnabled", "currentMidiInput", "currentMidiOutput",
        "backgroundAudio", "midiChanIn", "midiChanOut", "midiSendVel", "midiSendChanPressure",
        "midiSendPolyPressure", "loadPitchBendFromPreset", "pitchBendRange", "sampleRate", "bufferSize", "CCs",
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t at = start;
        while (at < end && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        for (const char* key : kKeys) {
            const size_t length = std::char_traits<char>::length(key);
            if (end - at <= length || text.compare(at, length, key) != 0)
                continue;
            size_t after = at + length;
            while (after < end && (text[after] == ' ' || text[after] == '\t'))
                ++after;
            if (after < end && text[after] == '=' && (after + 1 == end || text[after + 1] != '='))
                return true;
        }
        start = end + 1;
    }
    return false;
}

std::vector<std::pair<std::string, int>> currentCcAssignments()
{
    std::vector<std::pair<std::string, int>> ccs;
    for (int i = 0; i < ccParamCount(); ++i) {
        const std::string& id = ccParamId(i);
        const int cc = ccForParam(id);
        if (cc != CcParamTable::kUnbound && cc >= 0)
            ccs.emplace_back(id, cc);
    }
    return ccs;
}

ConfigurationValues currentConfiguration()
{
    ConfigurationValues v;
    const View* pit = find("pit");
    v.modStripsEnabled = pit && pit->alpha() != 0.0f ? 1 : 0;
    v.scopeEnabled = scopeEnabled ? 1 : 0;
    v.beepEnabled = beepEnabled ? 1 : 0;
    if (View* in = find("midi:in"))
        v.currentMidiInput = selectedItemText(in);
    if (View* out = find("midi:out"))
        v.currentMidiOutput = selectedItemText(out);
    const View* bg = find("setup:bg");
    v.backgroundAudio = bg && bg->value() != 0.0f ? 1 : 0;
    v.midiChanIn = midiChanIn;
    v.midiChanOut = midiChanOut;
    if (mainSynth) {
        v.midiSendVel = mainSynth->midiSendVel.load() ? 1 : 0;
        v.midiSendChanPressure = mainSynth->midiSendChanPressure.load() ? 1 : 0;
        v.midiSendPolyPressure = mainSynth->midiSendPolyPressure.load() ? 1 : 0;
        v.loadPitchBendFromPreset = mainSynth->loadPitchBendFromPreset.load() ? 1 : 0;
        v.pitchBendRange = mainSynth->bendRangeIndex.load();
    }
    v.sampleRate = intOf(find("audio:samplerate"));
    v.bufferSize = intOf(find("audio:buffersize"));
    v.ccs = currentCcAssignments();
    return v;
}

namespace {
// Entries of a `CCs` list looked at, at most (a written list has one per CC parameter): a
// table holding only t[1], t[2], t[4], ... t[2^29] has a length of 2^29, which must not
// become a loop of that many steps after the file's own run was bounded in time.
constexpr int kMaxCcEntriesScanned = 4096;
} // namespace

void readCcList(lua_State* L, std::vector<std::pair<std::string, int>>& out)
{
    pushGlobal(L, "CCs");
    const int n = std::min(listLength(L), kMaxCcEntriesScanned);
    for (int i = 1; i <= n; ++i) {
        pushIndex(L, i);
        pushIndex(L, 1);
        const bool named = lua_type(L, -1) == LUA_TSTRING;
        std::string id;
        if (named) {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            id.assign(text, length);
        }
        popValues(L, 1);
        pushIndex(L, 2);
        double number = 0.0;
        const bool numbered = topAsFiniteNumber(L, number);
        popValues(L, 1);
        popValues(L, 1);
        if (!named || !numbered)
            continue;
        // The number's low 8 bits, as the integer a 32-bit conversion would give.
        const double whole = std::trunc(number);
        const long long wide = std::fabs(whole) < 9.0e18 ? static_cast<long long>(whole) : 0;
        out.emplace_back(std::move(id), int(static_cast<unsigned long long>(wide) & 0xFFu));
    }
    popValues(L, 1);
}

bool readConfigurationGlobals(lua_State* L, ConfigurationValues& v)
{
    return runProtected(L, [&] {
        v.modStripsEnabled = globalInt(L, "modStripsEnabled", 0, true);
        v.scopeEnabled = globalInt(L, "scopeEnabled", 0, true);
        v.beepEnabled = globalInt(L, "beepEnabled", 0, true);
        v.currentMidiInput = getGlobalString(L, "currentMidiInput");
        v.currentMidiOutput = getGlobalString(L, "currentMidiOutput");
        v.backgroundAudio = globalInt(L, "backgroundAudio", 0, true);
        v.midiChanIn = globalInt(L, "midiChanIn", 0, true);
        v.midiChanOut = globalInt(L, "midiChanOut", 0, true);
        readCcList(L, v.ccs);
        v.midiSendVel = globalInt(L, "midiSendVel", 0, true);
        v.midiSendChanPressure = globalInt(L, "midiSendChanPressure", 0, true);
        v.midiSendPolyPressure = globalInt(L, "midiSendPolyPressure", 0, true);
        v.loadPitchBendFromPreset = globalInt(L, "loadPitchBendFromPreset", 0, true);
        v.pitchBendRange = inRange(globalInt(L, "pitchBendRange", 1, false), 0, Synth::kBendRanges - 1, 1);
        // Absent (the factory file has neither): the rate and size the shell asked for stay.
        v.sampleRate = globalPresent(L, "sampleRate") ? inRange(globalInt(L, "sampleRate", 0, false), 0, 3, 0) : -1;
        v.bufferSize = globalPresent(L, "bufferSize") ? inRange(globalInt(L, "bufferSize", 1, false), 0, 3, 1) : -1;
    });
}

void SaveConfiguration()
{
    if (!startupDone() || leftUnread)
        return;
    const FileSystem* fs = files();
    if (!fs)
        return;
    if (keptBroken) {
        if (!keepBrokenFile(*fs))
            return;
        keptBroken = false;
    }
    writeConfiguration(*fs);
}

void saveConfigurationUnlessKept()
{
    if (!startupDone() || keptBroken || leftUnread)
        return;
    if (const FileSystem* fs = files())
        writeConfiguration(*fs);
}

namespace {

void setValueOf(const char* name, float value)
{
    if (View* view = find(name))
        view->setValue(value);
}

void storeValueOf(const char* name, float value)
{
    if (View* view = find(name))
        view->storeValue(value);
}

void runCallbackOf(const char* name)
{
    View* view = find(name);
    if (view && view->_callback)
        view->_callback(view, "");
}

// Reopens the saved port. One that is not there now goes to "Off" with the setup page saying
// which port could not be opened and why, as when a port vanishes from the list; the saved
// name stays in the file until a setting changes, so the port comes back when it is there at
// a later start.
template <class Backend>
void selectPort(MidiPortClient<Backend>* midi, const char* name, const std::string& port,
                void (*reopen)(MidiPortClient<Backend>&, View*, const std::string&))
{
    View* list = find(name);
    if (!list)
        return;
    if (selectItemByText(list, port) < 0 && midi && !port.empty() && port != "Off") {
        if (reopen)
            reopen(*midi, list, port);
        return;
    }
    if (list->_callback)
        list->_callback(list, "");
}

} // namespace

void LoadConfiguration()
{
    const FileSystem* fs = files();
    if (!fs)
        return;
    const std::string path = settingsPath(*fs);
    std::printf("LoadConfiguration : %s\n", path.c_str());
    if (::access(path.c_str(), R_OK) != 0)
        return;
    lua_State* L = mainLuaState;
    ConfigurationValues v;
    std::string error;
    const bool ran = L && runLuaFile(L, path, nullptr, &error);
    if (L && !ran && luaStopRequested()) {
        leftUnread = true;
        std::printf("LoadConfiguration : %s; the settings stay at their defaults and the file as it is\n",
                    error.c_str());
        return;
    }
    if (!ran || !readConfigurationGlobals(L, v)) {
        keptBroken = true;
        tellUser("Settings not loaded",
                 (path == fs->documentsPath(kFileName) ? std::string(kFileName) + " in the documents folder" : path) +
                     " could not be read. The settings start "
                     "from their defaults. The file stays as it is until a setting changes; it is then moved to " +
                     kKeptName + " in the caches folder.");
        return;
    }
    // The channel lists' callbacks range-check what they are given.
    setValueOf("chanIn", float(v.midiChanIn));
    setValueOf("chanOut", float(v.midiChanOut));
    for (const auto& [id, cc] : v.ccs)
        assignCc(id, cc);
    if (mainSynth) {
        mainSynth->midiSendVel.store(v.midiSendVel != 0);
        mainSynth->midiSendChanPressure.store(v.midiSendChanPressure != 0);
        mainSynth->midiSendPolyPressure.store(v.midiSendPolyPressure != 0);
        mainSynth->loadPitchBendFromPreset.store(v.loadPitchBendFromPreset != 0);
    }
    if (midiOut)
        midiOut->setSendVelocity(v.midiSendVel != 0);
    storeValueOf("setup:vel", v.midiSendVel != 0 ? 1.0f : 0.0f);
    storeValueOf("setup:chan", v.midiSendChanPressure != 0 ? 1.0f : 0.0f);
    storeValueOf("setup:poly", v.midiSendPolyPressure != 0 ? 1.0f : 0.0f);
    storeValueOf("setup:load", v.loadPitchBendFromPreset != 0 ? 1.0f : 0.0f);
    setValueOf("setup:bend", float(v.pitchBendRange));
    if (v.sampleRate >= 0)
        setValueOf("audio:samplerate", float(v.sampleRate));
    if (v.bufferSize >= 0)
        setValueOf("audio:buffersize", float(v.bufferSize));
    if (v.modStripsEnabled != 0)
        runCallbackOf("setup:strips"); // toggles the strips, hidden at start-up
    scopeEnabled = v.scopeEnabled != 0;
    selectPort<MidiInBackend>(midiIn, "midi:in", v.currentMidiInput, configurationHooks.reopenMidiInput);
    selectPort<MidiOutBackend>(midiOut, "midi:out", v.currentMidiOutput, configurationHooks.reopenMidiOutput);
    setValueOf("setup:beep", float(v.beepEnabled));
    storeValueOf("setup:strips", float(v.modStripsEnabled));
    storeValueOf("setup:scope", float(v.scopeEnabled));
    setValueOf("setup:bg", float(v.backgroundAudio));
}

void setConfigurationPath(const std::string& path)
{
    configPath = path;
}

void setConfigurationFileSystem(const FileSystem* fs)
{
    configFiles = fs;
}

bool configurationKeptBroken()
{
    return keptBroken;
}

void resetConfigurationState()
{
    keptBroken = false;
    leftUnread = false;
    writeFailureSaid = false;
    configPath.clear();
}
