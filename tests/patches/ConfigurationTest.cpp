// The settings file: its exact text, reading it back through the setup page, the fallbacks of
// missing keys, the CC entries' numbers, and a file that does not load being kept.
#include "../app/HeadlessRig.h"

#include "App.h"
#include "dsp/Synth.h"
#include "patches/Configuration.h"
#include "patches/LuaState.h"
#include "screens/CcParams.h"
#include "screens/SetupCallbacks.h"
#include "ui/ListItems.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <lua.hpp>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void spit(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

View* view(const char* name)
{
    View* v = mainWindow ? mainWindow->findView(name) : nullptr;
    EXPECT_NE(v, nullptr) << name;
    return v;
}

// A launched app whose CC bindings and kept-file state do not leak into later tests.
struct ConfigRig : HeadlessRig {
    ConfigRig() { resetConfigurationState(); }
    ~ConfigRig()
    {
        // The run ends first: resigning saves the settings as they are.
        if (runner)
            runner->finish(error);
        runner.reset();
        resetCcAssignments();
        resetConfigurationState();
    }
    std::string configPath() const { return documentsDir + "global.config"; }
};

} // namespace

TEST(Configuration, TextIsTheFifteenSettingsThenTheCcLine)
{
    ConfigurationValues v;
    v.modStripsEnabled = 1;
    v.scopeEnabled = 1;
    v.beepEnabled = 0;
    v.currentMidiInput = "Port 'A'\r\n\\1";
    v.currentMidiOutput = "Off";
    v.backgroundAudio = 1;
    v.midiChanIn = 17;
    v.midiChanOut = 15;
    v.midiSendVel = 1;
    v.midiSendChanPressure = 0;
    v.midiSendPolyPressure = 1;
    v.loadPitchBendFromPreset = 1;
    v.pitchBendRange = 9;
    v.sampleRate = 3;
    v.bufferSize = 0;
    v.ccs = {{"fil:cutoff", 74}, {"amp:adsr:a", 0}};
    EXPECT_EQ(formatConfiguration(v),
              "modStripsEnabled = 1\n"
              "scopeEnabled = 1\n"
              "beepEnabled = 0\n"
              "currentMidiInput = 'Port \\'A\\'\\r\\n\\\\1'\n"
              "currentMidiOutput = 'Off'\n"
              "backgroundAudio = 1\n"
              "midiChanIn = 17\n"
              "midiChanOut = 15\n"
              "midiSendVel = 1\n"
              "midiSendChanPressure = 0\n"
              "midiSendPolyPressure = 1\n"
              "loadPitchBendFromPreset = 1\n"
              "pitchBendRange = 9\n"
              "sampleRate = 3\n"
              "bufferSize = 0\n"
              "CCs = {{'fil:cutoff', 74}, {'amp:adsr:a', 0}, }\n");
    EXPECT_EQ(formatCcList({}), "CCs = {}\n");

    // The escaped port name reads back as it was.
    lua_State* L = createLuaState();
    ASSERT_TRUE(runLuaText(L, formatConfiguration(v), "config"));
    ConfigurationValues back;
    ASSERT_TRUE(readConfigurationGlobals(L, back));
    EXPECT_EQ(back.currentMidiInput, v.currentMidiInput);
    EXPECT_EQ(formatConfiguration(back), formatConfiguration(v));
    closeLuaState(L);
}

TEST(Configuration, CcEntriesKeepTheLowEightBitsAndSkipWhatIsNotANameAndANumber)
{
    lua_State* L = createLuaState();
    ASSERT_TRUE(runLuaText(L,
                           "CCs = {{'a', 300}, {'b', 256}, {'c', 255}, {'d', -1}, {7, 10}, "
                           "{'e', 0/0}, {'f', 1/0}, {'g'}, 'h', {'i', '12'}, {'j', 74.9}}",
                           "ccs"));
    std::vector<std::pair<std::string, int>> ccs;
    readCcList(L, ccs);
    const std::vector<std::pair<std::string, int>> expected = {
        {"a", 44}, {"b", 0}, {"c", 255}, {"d", 255}, {"i", 12}, {"j", 74}};
    EXPECT_EQ(ccs, expected);
    EXPECT_EQ(lua_gettop(L), 0);
    closeLuaState(L);
}

// A list whose length Lua gives as 2^29 (only entries 1, 2, 4, ... 2^29 are there) is read
// as far as a list of CC entries can reach, not walked 2^29 steps after the file ran.
TEST(Configuration, ACcListWithAHugeLengthIsReadOnlyAsFarAsAListOfCcsReaches)
{
    lua_State* L = createLuaState();
    // Written as one constructor, the keys stay in the table's hash part, where Lua's length
    // search follows the powers of two.
    std::string text = "CCs = {";
    for (long i = 1; i <= (1L << 29); i *= 2)
        text += "[" + std::to_string(i) + "] = {'x" + std::to_string(i) + "', 7}, ";
    ASSERT_TRUE(runLuaText(L, text + "}", "ccs"));
    lua_getglobal(L, "CCs");
    ASSERT_EQ(lua_objlen(L, -1), size_t(1) << 29);
    lua_pop(L, 1);
    std::vector<std::pair<std::string, int>> ccs;
    readCcList(L, ccs);
    // 1, 2, 4, ... 4096: the entries within the first 4096.
    ASSERT_EQ(ccs.size(), 13u);
    EXPECT_EQ(ccs.front(), (std::pair<std::string, int>{"x1", 7}));
    EXPECT_EQ(ccs.back(), (std::pair<std::string, int>{"x4096", 7}));
    closeLuaState(L);
}

TEST(Configuration, ReadsBackToTheSameSetupPageWithCcsAddedToTheExistingOnes)
{
    ConfigRig rig;
    LAUNCH_OR_SKIP(rig);
    ASSERT_TRUE(initDone);
    // Strips shown, input "Off", channel 0, three CCs; the velocity switch off, bend 24.
    ASSERT_EQ(view("pit")->alpha(), 0.0f);
    view("setup:strips")->setValue(1.0f);
    ASSERT_NE(view("pit")->alpha(), 0.0f);
    ASSERT_GE(selectItemByText(view("midi:in"), "Off"), 0);
    view("chanIn")->setValue(0.0f);
    view("setup:vel")->setValue(0.0f);
    view("setup:bend")->setValue(7.0f);
    assignCc("fil:cutoff", 74);
    assignCc("fil:res", 71);
    assignCc("amp:adsr:r", 20);
    SaveConfiguration();
    const std::string written = slurp(rig.configPath());
    EXPECT_EQ(written, formatConfiguration(currentConfiguration()));
    EXPECT_NE(written.find("modStripsEnabled = 1\n"), std::string::npos);
    EXPECT_NE(written.find("currentMidiInput = 'Off'\n"), std::string::npos);
    EXPECT_NE(written.find("midiSendVel = 0\n"), std::string::npos);
    EXPECT_NE(written.find("pitchBendRange = 7\n"), std::string::npos);

    // Back to the start: strips hidden, velocity on, bend off, one other binding made.
    initDone = false; // as during start-up: the callbacks do not save
    view("setup:strips")->setValue(0.0f);
    view("setup:vel")->setValue(1.0f);
    view("setup:bend")->setValue(0.0f);
    resetCcAssignments();
    assignCc("del:mix", 12);
    LoadConfiguration();
    initDone = true;
    EXPECT_EQ(slurp(rig.configPath()), written); // reading writes nothing
    EXPECT_NE(view("pit")->alpha(), 0.0f);
    EXPECT_EQ(view("setup:strips")->value(), 1.0f);
    EXPECT_EQ(selectedItemText(view("midi:in")), "Off");
    EXPECT_EQ(midiChanIn, 0);
    EXPECT_EQ(view("setup:vel")->value(), 0.0f);
    EXPECT_FALSE(mainSynth->midiSendVel.load());
    EXPECT_EQ(mainSynth->bendRangeIndex.load(), 7);
    EXPECT_EQ(ccForParam("fil:cutoff"), 74);
    EXPECT_EQ(ccForParam("fil:res"), 71);
    EXPECT_EQ(ccForParam("amp:adsr:r"), 20);
    EXPECT_EQ(ccForParam("del:mix"), 12);
}

// Saved ports that are not there at start-up go to "Off" and the setup page says which port
// could not be opened, as for a port that vanishes from the list; the file keeps their names.
TEST(Configuration, SavedPortsThatAreNotThereAreNamedOnTheSetupPage)
{
    ConfigRig rig;
    LAUNCH_OR_SKIP(rig);
    ASSERT_TRUE(midiIn && midiOut);
    ConfigurationValues saved = currentConfiguration();
    saved.currentMidiInput = "Keys That Left";
    saved.currentMidiOutput = "Synth That Left";
    const std::string text = formatConfiguration(saved);
    spit(rig.configPath(), text);
    initDone = false; // as during start-up
    LoadConfiguration();
    initDone = true;
    const struct {
        const char* list;
        const char* status;
        std::string said;
    } rows[] = {
        {"midi:in", "midi:in:status", "MIDI input \"Keys That Left\" could not be opened: "},
        {"midi:out", "midi:out:status", "MIDI output \"Synth That Left\" could not be opened: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        EXPECT_EQ(selectedItemText(view(row.list)), "Off");
        const std::string shown = view(row.status)->_text;
        EXPECT_EQ(shown.substr(0, row.said.size()), row.said);
        EXPECT_GT(shown.size(), row.said.size()); // and why
    }
    EXPECT_FALSE(midiIn->isPortOpen());
    EXPECT_EQ(slurp(rig.configPath()), text); // the saved names stay for a later start
}

TEST(Configuration, MissingKeysFallBackWithOrWithoutAWarningAndValuesOutOfRangeAreCorrected)
{
    ConfigRig rig;
    LAUNCH_OR_SKIP(rig);
    struct Case {
        const char* text;
        int bend, rate, chanIn;   // expected "setup:bend", "audio:samplerate", midiChanIn
        const char* warned;       // a key named in a warning, or null
        const char* notWarned;    // a key never named
    };
    const int rateBefore = int(view("audio:samplerate")->value());
    const Case cases[] = {
        {"midiChanIn = 3\n", 1, rateBefore, 3, "'modStripsEnabled' needs a number!", "pitchBendRange"},
        {"pitchBendRange = 4\nsampleRate = 2\n", 4, 2, 0, "'midiChanIn' needs a number!", "sampleRate"},
        {"pitchBendRange = 12\nsampleRate = 9\nmidiChanIn = 40\n", 1, 0, 0, "'beepEnabled' needs a number!", "pitchBendRange"},
        {"pitchBendRange = 'x'\nsampleRate = -1\nmidiChanIn = 'nine'\n", 1, 0, 0, "'midiChanIn' needs a number!", "pitchBendRange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        spit(rig.configPath(), c.text);
        // As at start-up, no earlier file has set any global.
        lua_State* shared = mainLuaState;
        mainLuaState = createLuaState();
        initDone = false;
        testing::internal::CaptureStderr();
        LoadConfiguration();
        const std::string warnings = testing::internal::GetCapturedStderr();
        initDone = true;
        closeLuaState(mainLuaState);
        mainLuaState = shared;
        EXPECT_FALSE(configurationKeptBroken());
        EXPECT_EQ(int(view("setup:bend")->value()), c.bend);
        EXPECT_EQ(mainSynth->bendRangeIndex.load(), c.bend);
        EXPECT_EQ(int(view("audio:samplerate")->value()), c.rate);
        EXPECT_EQ(midiChanIn, c.chanIn);
        EXPECT_NE(warnings.find(c.warned), std::string::npos) << warnings;
        EXPECT_EQ(warnings.find(c.notWarned), std::string::npos) << warnings;
    }
}

TEST(Configuration, NothingIsWrittenBeforeStartUpIsDone)
{
    ConfigRig rig;
    LAUNCH_OR_SKIP(rig);
    spit(rig.configPath(), "beepEnabled = 1\n");
    initDone = false;
    SaveConfiguration();
    saveConfigurationUnlessKept();
    view("setup:vel")->setValue(0.0f); // a setting's callback saves too
    initDone = true;
    EXPECT_EQ(slurp(rig.configPath()), "beepEnabled = 1\n");
    SaveConfiguration();
    EXPECT_EQ(slurp(rig.configPath()), formatConfiguration(currentConfiguration()));
}

TEST(Configuration, AFileThatDoesNotLoadIsKeptUntilASettingChanges)
{
    ConfigRig rig;
    LAUNCH_OR_SKIP(rig);
    assignCc("fil:cutoff", 74);
    const std::string broken = "midiChanIn = 5\nCCs = {{'fil:res', 71}, \n"; // cut short
    spit(rig.configPath(), broken);
    initDone = false;
    view("chanIn")->setValue(2.0f);
    LoadConfiguration();
    initDone = true;
    EXPECT_TRUE(configurationKeptBroken());
    EXPECT_EQ(midiChanIn, 2);                    // nothing of the file applied
    EXPECT_EQ(ccForParam("fil:res"), 255);
    EXPECT_EQ(ccForParam("fil:cutoff"), 74);

    // Tab-bar touches and resigning leave it.
    saveConfigurationUnlessKept();
    EXPECT_EQ(slurp(rig.configPath()), broken);
    const std::string kept = cachesDir + "global.config.bad";
    EXPECT_TRUE(slurp(kept).empty());

    // A changed setting moves it to the caches, then writes the settings.
    view("chanIn")->setValue(3.0f);
    EXPECT_FALSE(configurationKeptBroken());
    EXPECT_EQ(slurp(kept), broken);
    const std::string written = slurp(rig.configPath());
    EXPECT_NE(written.find("midiChanIn = 3\n"), std::string::npos) << written;
    EXPECT_NE(written.find("{'fil:cutoff', 74}, "), std::string::npos) << written;
}

namespace {
bool appQuitsDuringTheSettingsRead() { return true; }
} // namespace

TEST(Configuration, AFileNotReadBecauseTheAppQuitsIsNeitherKeptAsideNorWrittenOver)
{
    ConfigRig rig;
    LAUNCH_OR_SKIP(rig);
    const std::string good = "midiChanIn = 5\n";
    spit(rig.configPath(), good);
    setLuaStopCheck(&appQuitsDuringTheSettingsRead);
    LoadConfiguration();
    setLuaStopCheck(nullptr);
    EXPECT_FALSE(configurationKeptBroken());
    EXPECT_NE(midiChanIn, 5);
    // Neither the saves of a resign nor a changed setting touch it, nor is it moved aside.
    saveConfigurationUnlessKept();
    SaveConfiguration();
    view("chanIn")->setValue(3.0f);
    EXPECT_EQ(slurp(rig.configPath()), good);
    EXPECT_TRUE(slurp(cachesDir + "global.config.bad").empty());
}

TEST(Configuration, SettingsChangedInOneRunAreThereInTheNext)
{
    TempDir shared;
    const std::string docs = shared.file("documents/");
    const std::string caches = shared.file("caches/");
    {
        ConfigRig first;
        LAUNCH_OR_SKIP(first);
        // The first run's own folders are left; both runs below share one.
        first.runner->finish(first.error);
        first.runner.reset();
    }
    // One run: velocity sending off, the wheels shown, MIDI-in channel 5, a CC bound.
    {
        ConfigRig rig;
        ProgramOptions options;
        options.headless = true;
        resourceDir = TESSARO_BUNDLE_DIR;
        documentsDir = docs;
        cachesDir = caches;
        resetAudioRatesToDefaults();
        rig.runner = std::make_unique<HeadlessRunner>(options);
        ASSERT_TRUE(rig.runner->launch(rig.error)) << rig.error;
        view("setup:vel")->setValue(0.0f);
        view("setup:strips")->setValue(1.0f);
        view("chanIn")->setValue(5.0f);
        assignCc("fil:cutoff", 74);
        SaveConfiguration(); // binding by learn mode saves at the next tab touch or resign
    }
    resetCcAssignments();
    const std::string saved = slurp(docs + "global.config");
    EXPECT_NE(saved.find("midiSendVel = 0\n"), std::string::npos) << saved;
    // The next run with the same documents.
    {
        ConfigRig rig;
        ProgramOptions options;
        options.headless = true;
        documentsDir = docs;
        cachesDir = caches;
        rig.runner = std::make_unique<HeadlessRunner>(options);
        ASSERT_TRUE(rig.runner->launch(rig.error)) << rig.error;
        EXPECT_EQ(view("setup:vel")->value(), 0.0f);
        EXPECT_FALSE(mainSynth->midiSendVel.load());
        EXPECT_NE(view("pit")->alpha(), 0.0f);
        EXPECT_EQ(view("setup:strips")->value(), 1.0f);
        EXPECT_EQ(midiChanIn, 5);
        EXPECT_EQ(int(view("chanIn")->value()), 5);
        EXPECT_EQ(ccForParam("fil:cutoff"), 74);
    }
}
