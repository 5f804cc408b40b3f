// The settings file "global.config" in the documents folder: which MIDI ports and channels are
// used, the MIDI output options, the bend settings, the audio rate and buffer choices, the view
// options of the setup page and the CC bindings. Lua text of plain global assignments, written
// in a fixed order and read back through the setup page's widgets as if the user set them.
//
// A file that exists but does not load keeps the app on its defaults and is left alone until the
// user changes a setting; it is then moved to "global.config.bad" in the caches folder before
// the new settings are written. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct lua_State;
class FileSystem;
class MidiInBackend;
class MidiOutBackend;
template <class Backend>
class MidiPortClient;
class View;

// What a configuration file holds, after the fallbacks and range checks.
struct ConfigurationValues {
    int modStripsEnabled = 0;
    int scopeEnabled = 0;
    int beepEnabled = 0;
    std::string currentMidiInput;
    std::string currentMidiOutput;
    int backgroundAudio = 0;
    int midiChanIn = 0;
    int midiChanOut = 0;
    int midiSendVel = 0;
    int midiSendChanPressure = 0;
    int midiSendPolyPressure = 0;
    int loadPitchBendFromPreset = 0;
    int pitchBendRange = 1; // index 0-9
    int sampleRate = 0;     // index 0-3; -1 read from a file without it: the requested rate stays
    int bufferSize = 1;     // index 0-3; -1 likewise
    std::vector<std::pair<std::string, int>> ccs; // view name, CC number (low 8 bits)
};

// The file's text for these values (the CC entries as given, in their order).
std::string formatConfiguration(const ConfigurationValues& values);
// True when the text sets one of the settings this file holds (a line that starts with one of
// its names and "="): Tessaro's settings, whoever wrote them. A file of that name that sets
// none of them is someone else's and is never written over.
bool setsConfigurationKeys(const std::string& text);
// The CC entries' text shared with the mapping files: "CCs = {" ... "}\n".
std::string formatCcList(const std::vector<std::pair<std::string, int>>& ccs);
// Every bound CC parameter in table order.
std::vector<std::pair<std::string, int>> currentCcAssignments();

// Reads the globals a configuration file left in L. Never raises; false when the interpreter
// failed while reading.
bool readConfigurationGlobals(lua_State* L, ConfigurationValues& out);
// The entries of the global table `CCs` (a view name string and a finite number each; others
// skipped), numbers reduced to their low 8 bits.
void readCcList(lua_State* L, std::vector<std::pair<std::string, int>>& out);

// The values the setup page and the engine hold now.
ConfigurationValues currentConfiguration();

// Writes "global.config" with what is set now. Does nothing before start-up is done. Called
// after the user changes a setting: a kept broken file is first moved to the caches.
void SaveConfiguration();
// The same for the saves that follow no change of a setting (a tab-bar touch, resigning): they
// leave a broken file alone.
void saveConfigurationUnlessKept();
// Once, from App::init, after the pages and the CC table exist.
void LoadConfiguration();

// What the settings file asks of the app and the setup page: whether start-up is done (before,
// saving does nothing: the widget callbacks that loading runs would write back what is being
// read), and reopening a saved MIDI port the list lacks, which selects "Off" and names the port
// on the setup page (reopenMidiPort, screens/MidiPorts.h). The app installs them
// (installAppHooks, AppHooks.h); a hook left null does nothing (start-up then counts as not
// done). Main thread.
struct ConfigurationHooks {
    bool (*startupDone)() = nullptr;
    void (*reopenMidiInput)(MidiPortClient<MidiInBackend>& midi, View* list, const std::string& port) = nullptr;
    void (*reopenMidiOutput)(MidiPortClient<MidiOutBackend>& midi, View* list, const std::string& port) = nullptr;
};

extern ConfigurationHooks configurationHooks;

// Where the settings are read and written (the documents' "global.config" when empty); the
// app sets it from the documents layout before LoadConfiguration.
void setConfigurationPath(const std::string& path);

// Tests: the configuration's file system (the app's when null) and the kept-file state.
void setConfigurationFileSystem(const FileSystem* files);
bool configurationKeptBroken();
void resetConfigurationState();
