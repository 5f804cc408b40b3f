// The preset browser in the running app: listing, loading with the init-patch fallback,
// saving (by the prompt, as a musician types it), deleting the loaded file only, stepping with
// wrap-around, refused files that change nothing, and the host's saved state.
#include "App.h"
#include "app/HeadlessRig.h"
#include "dsp/Synth.h"
#include "patches/HostState.h"
#include "patches/PatchGather.h"
#include "patches/PresetFormat.h"
#include "patches/PresetBrowser.h"
#include "shell/HeadlessScript.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/SimpleTextBox.h"
#include "ui/SaveButton.h"
#include "ui/Table.h"
#include "ui/Window.h"
#include "util/FileSystem.h"
#include "util/StringUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string bundled(const std::string& relative)
{
    std::ifstream in(std::string(TESSARO_BUNDLE_DIR) + "assets/presets/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A preset file with its name and cutoff changed, from a bundled one.
std::string presetText(const std::string& name, float cutoff)
{
    std::string text = bundled("__init__");
    const size_t n = text.find("name = 'Untitled'");
    text.replace(n, 17, "name = '" + name + "'");
    const size_t c = text.find("cutoff = ");
    text.replace(c, text.find(',', c) - c, "cutoff = " + std::to_string(cutoff));
    return text;
}

class PresetBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Our own documents: the init patch, "Default" at the top, two categories in an order
        // the listing must sort, a file named "preset" and files that are not presets.
        rig.dir.write("documents/presets/__init__", bundled("__init__"));
        rig.dir.write("documents/presets/Default.preset", presetText("Default", 0.5f));
        rig.dir.write("documents/presets/zeta/Bright.preset", presetText("Bright", 0.9f));
        rig.dir.write("documents/presets/zeta/Dark.preset", presetText("Dark", 0.2f));
        rig.dir.write("documents/presets/zeta/Mid.preset", presetText("Mid", 0.6f));
        rig.dir.write("documents/presets/zeta/notes.txt", "not a preset");
        rig.dir.write("documents/presets/Alpha/preset", presetText("preset", 0.3f));
        rig.dir.write("documents/presets/Alpha/Dark.preset", presetText("Dark", 0.25f));
        rig.dir.write("documents/presets/empty/readme", "nothing here");
        LAUNCH_OR_SKIP(rig);
        cats = dynamic_cast<Table*>(mainWindow->findView("pad:cats"));
        list = dynamic_cast<Table*>(mainWindow->findView("pad:presets"));
        ASSERT_NE(cats, nullptr);
        ASSERT_NE(list, nullptr);
    }
    void script(const std::string& text) { rig.runScript(text); }
    void chooseCategory(const std::string& name)
    {
        const int index = cats->selectByText(name);
        ASSERT_GE(index, 0) << name;
        cats->setValue(float(index));
    }
    float cutoff() { return mainWindow->findView("fil:cutoff")->value(); }
    std::string docs(const std::string& relative) { return rig.dir.file("documents/" + relative); }

    HeadlessRig rig;
    Table* cats = nullptr;
    Table* list = nullptr;
};

TEST_F(PresetBrowser, StartsOnDefaultAndListsSortedPresetsOnly)
{
    EXPECT_EQ(shownPresetName(), "Default");
    EXPECT_NEAR(cutoff(), 0.5f, 1e-6f);
    EXPECT_EQ(list->_items, (std::vector<std::string>{"Default"}));
    EXPECT_EQ(int(list->value()), 0);
    EXPECT_EQ(cats->_items, (std::vector<std::string>{".", "Alpha", "empty", "zeta"}));
    chooseCategory("zeta");
    EXPECT_EQ(list->_items, (std::vector<std::string>{"Bright", "Dark", "Mid"}));
    EXPECT_EQ(int(list->value()), -1);
    chooseCategory("Alpha");
    EXPECT_EQ(list->_items, (std::vector<std::string>{"Dark", "preset"}));
    chooseCategory("empty");
    EXPECT_TRUE(list->_items.empty());
}

TEST_F(PresetBrowser, StepsWrapAndAMissingFileGivesTheInitPatch)
{
    chooseCategory("zeta");
    appPreviousPreset(); // no selection: the last
    EXPECT_EQ(shownPresetName(), "Mid");
    appNextPreset(); // after the last: the first
    EXPECT_EQ(shownPresetName(), "Bright");
    EXPECT_NEAR(cutoff(), 0.9f, 1e-6f);
    appPreviousPreset(); // from the first: the last
    EXPECT_EQ(shownPresetName(), "Mid");
    mainApp->selectPreset(3); // outside the list: nothing
    EXPECT_EQ(shownPresetName(), "Mid");
    mainApp->selectPreset(1);
    EXPECT_EQ(shownPresetName(), "Dark");
    EXPECT_NEAR(cutoff(), 0.2f, 1e-6f);

    std::filesystem::remove(docs("presets/zeta/Bright.preset"));
    EXPECT_FALSE(loadPreset("Bright"));
    EXPECT_EQ(shownPresetName(), "Untitled");
    EXPECT_NEAR(cutoff(), 0.1f, 1e-6f); // the init patch's
    EXPECT_EQ(int(list->value()), -1);
}

// Every row loads its own file, however it is chosen: a name that could not be opened (a hidden
// ".Warm.preset", a preset in a hidden category) is not a row, nor is a folder whatever its
// name (a category "preset" or "Folder.preset", a link to a folder) or a dangling link, so the
// row a program change picks by its place is never taken by one that would give the init
// patch. A link to a preset file is a row that loads the file. Spaces at a name's end are names
// like any other: listed, and opened.
TEST_F(PresetBrowser, EveryRowLoadsItsOwnFileFromTheListAndByProgramChange)
{
    rig.dir.write("documents/presets/room/.Warm.preset", presetText("Warm", 0.8f));
    rig.dir.write("documents/presets/room/Real.preset", presetText("Real", 0.35f));
    rig.dir.write("documents/presets/.Warm.preset", presetText("Warm", 0.8f));
    rig.dir.write("documents/presets/.old/Real.preset", presetText("Old", 0.45f));
    rig.dir.write("documents/presets/Pads /Soft .preset", presetText("Soft ", 0.7f));
    rig.dir.write("documents/presets/preset/Inside.preset", presetText("Inside", 0.4f));
    rig.dir.write("documents/presets/Folder.preset/Inner.preset", presetText("Inner", 0.45f));
    std::filesystem::create_directories(docs("presets/linked"));
    std::filesystem::create_symlink("../zeta/Bright.preset", docs("presets/linked/Bright.preset"));
    std::filesystem::create_directory_symlink("../zeta", docs("presets/linked/Dir.preset"));
    std::filesystem::create_symlink("../zeta/Gone.preset", docs("presets/linked/Gone.preset"));
    refreshPresetLists();
    EXPECT_EQ(std::count(cats->_items.begin(), cats->_items.end(), "room"), 1);
    EXPECT_EQ(std::count(cats->_items.begin(), cats->_items.end(), "Pads "), 1);
    for (size_t i = 1; i < cats->_items.size(); ++i)
        EXPECT_NE(cats->_items[i][0], '.') << cats->_items[i];

    enum class Way { ProgramChangeZero, RowZero, NextFromNoRow };
    struct Case {
        const char* what;
        const char* category;
        const char* row; // the one row the category lists
        float cutoff;    // that file's
        Way way;
    };
    const Case cases[] = {
        {"program change 0 beside .Warm", "room", "Real", 0.35f, Way::ProgramChangeZero},
        {"first row beside .Warm", "room", "Real", 0.35f, Way::RowZero},
        {"next from no row beside .Warm", "room", "Real", 0.35f, Way::NextFromNoRow},
        {"program change 0 at the top", ".", "Default", 0.5f, Way::ProgramChangeZero},
        {"first row at the top", ".", "Default", 0.5f, Way::RowZero},
        {"program change 0, spaces at the end", "Pads ", "Soft ", 0.7f, Way::ProgramChangeZero},
        {"first row, spaces at the end", "Pads ", "Soft ", 0.7f, Way::RowZero},
        {"next from no row at the top, beside folders named as presets", ".", "Default", 0.5f, Way::NextFromNoRow},
        {"first row of the category folder named preset", "preset", "Inside", 0.4f, Way::RowZero},
        {"program change 0, a link to a file beside a link to a folder and a dangling one", "linked", "Bright", 0.9f,
         Way::ProgramChangeZero},
        {"next from no row, a link to a file", "linked", "Bright", 0.9f, Way::NextFromNoRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Another preset first, so that what the choice loads shows.
        chooseCategory("zeta");
        mainApp->selectPreset(1);
        ASSERT_EQ(shownPresetName(), "Dark");
        chooseCategory(c.category);
        ASSERT_EQ(list->_items, std::vector<std::string>{c.row});
        switch (c.way) {
        case Way::ProgramChangeZero:
            script("midi C0 00\nframes 3\n");
            break;
        case Way::RowZero:
            list->setValue(0.0f); // as a tap on the row does
            break;
        case Way::NextFromNoRow:
            appNextPreset();
            break;
        }
        EXPECT_EQ(int(list->value()), 0);
        EXPECT_EQ(shownPresetName(), c.row);
        EXPECT_EQ(currentPresetFile(), docs("presets/" + std::string(c.category) + "/" + c.row + ".preset"));
        EXPECT_NEAR(cutoff(), c.cutoff, 1e-6f);
    }
}

TEST_F(PresetBrowser, SaveSelectsItsRowAndDeleteRemovesOnlyTheLoadedFile)
{
    chooseCategory("zeta");
    mainApp->selectPreset(1); // zeta/Dark
    mainWindow->findView("fil:cutoff")->setValue(0.7f);
    ASSERT_TRUE(savePreset("Dark Copy"));
    EXPECT_TRUE(pathIsFile(docs("presets/zeta/Dark Copy.preset")));
    EXPECT_EQ(list->_items[size_t(list->value())], "Dark Copy");
    auto* name = dynamic_cast<SaveButton*>(mainWindow->findView("pad:name"));
    EXPECT_EQ(name->_text, "Dark Copy");
    EXPECT_EQ(name->_message, "preset saved!");

    // Names that would leave the folder or hide the file are refused; nothing is written.
    for (const char* bad : {"", "../escape", "a/b", ".hidden", "line\nbreak"})
        EXPECT_FALSE(savePreset(bad)) << bad;
    EXPECT_FALSE(pathIsFile(docs("presets/escape.preset")));
    EXPECT_EQ(mainWindow->modalPopup(), sharedAlertPopup); // the reason is shown
    togglePopup(sharedAlertPopup);

    // Browsing another category does not change what delete removes.
    chooseCategory("Alpha");
    deletePreset();
    EXPECT_FALSE(pathIsFile(docs("presets/zeta/Dark Copy.preset")));
    EXPECT_TRUE(pathIsFile(docs("presets/Alpha/Dark.preset")));
    EXPECT_TRUE(pathIsFile(docs("presets/zeta/Dark.preset")));
    EXPECT_EQ(shownPresetName(), "Untitled");

    // The init patch came from no preset file: nothing is removed.
    loadInitPreset();
    deletePreset();
    EXPECT_TRUE(pathIsFile(docs("presets/Alpha/Dark.preset")));
    EXPECT_TRUE(pathIsFile(docs("presets/Alpha/preset")));
    EXPECT_EQ(name->_message, "no preset file to delete");
}

TEST_F(PresetBrowser, APatchSavedAndLoadedBackGivesTheSameWidgetsAndEngine)
{
    // Every part of a factory preset, written from the widgets and read back over other values.
    std::filesystem::copy_file(std::string(TESSARO_BUNDLE_DIR) + "assets/presets/motion/Star Path.preset",
                               docs("presets/zeta/Star Path.preset"));
    chooseCategory("zeta");
    ASSERT_TRUE(loadPreset("Star Path"));
    const Point scale{1.0f, 1.0f};
    const std::string before = formatPreset(gatherPatch(*mainWindow, *mainSynth, "Copy"), scale);
    ASSERT_TRUE(savePreset("Copy"));
    loadPreset("Dark");
    ASSERT_NE(formatPreset(gatherPatch(*mainWindow, *mainSynth, "Copy"), scale), before);
    ASSERT_TRUE(loadPreset("Copy"));
    EXPECT_EQ(formatPreset(gatherPatch(*mainWindow, *mainSynth, "Copy"), scale), before);
    EXPECT_GT(mainSynth->pathSize(), 16); // "xy2" carried the whole path
}

TEST_F(PresetBrowser, HostileFilesAreRefusedAndChangeNothing)
{
    chooseCategory("zeta");
    mainApp->selectPreset(0); // Bright
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"Loop", "while true do end"},
        {"Bytecode", std::string("\x1bLua\x51", 5) + std::string(64, '\0')},
        {"Bomb", "t = {} for i = 1, 1e8 do t[i] = {i, i, i, i} end"},
        {"Number", "preset = 42"},
        {"Nothing", "x = 1"},
        {"Broken", "preset = { name = 'Broken', "},
        {"Huge", "preset = {}\n--" + std::string(2 << 20, 'x')},
    };
    for (const auto& [name, text] : hostile)
        rig.dir.write("documents/presets/zeta/" + name + ".preset", text);
    refreshPresetLists();
    for (const auto& [name, text] : hostile) {
        EXPECT_FALSE(loadPreset(name)) << name;
        EXPECT_EQ(shownPresetName(), "Bright") << name;
        EXPECT_NEAR(cutoff(), 0.9f, 1e-6f) << name;
    }
    // The app keeps running and the next good file loads.
    script("midi 90 45 64\nframes 5\nmidi 80 45 00\nframes 2\n");
    EXPECT_TRUE(loadPreset("Mid"));
    EXPECT_EQ(shownPresetName(), "Mid");
}

TEST_F(PresetBrowser, TouchesLoadFromThePanelAndHoldingSaveWritesTheTypedName)
{
    View* name = mainWindow->findView("pad:name");
    View* panel = mainWindow->findView("pad:root");
    ASSERT_NE(panel, nullptr);
    auto tap = [&](Point p) {
        script("touch begin 0 " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nframes 1\ntouch end 0 " +
               std::to_string(p.x) + " " + std::to_string(p.y) + "\nframes 2\n");
    };
    // The name part opens the panel; a category row, then a preset row.
    const Point nameOrigin = name->absoluteOrigin();
    tap({nameOrigin.x + 10, nameOrigin.y + name->_frame.h / 2});
    ASSERT_EQ(mainWindow->modalPopup(), panel);
    const float catRow = cats->rowHeight();
    const Point catsOrigin = cats->absoluteOrigin();
    tap({catsOrigin.x + cats->_frame.w / 2, catsOrigin.y + catRow * 3.5f}); // "zeta"
    ASSERT_EQ(cats->_items[size_t(cats->value())], "zeta");
    const Point listOrigin = list->absoluteOrigin();
    tap({listOrigin.x + list->_frame.w / 2, listOrigin.y + list->rowHeight() * 2.5f}); // "Mid"
    EXPECT_EQ(shownPresetName(), "Mid");
    EXPECT_NEAR(cutoff(), 0.6f, 1e-6f);

    // Holding the save part opens the prompt with the name; the typed name goes under "zeta".
    const Point save{nameOrigin.x + name->_frame.w - 4, nameOrigin.y + name->_frame.h / 2};
    script("touch begin 1 " + std::to_string(save.x) + " " + std::to_string(save.y) + "\nframes 60\ntouch end 1 " +
           std::to_string(save.x) + " " + std::to_string(save.y) + "\nframes 2\n");
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    script("backspace\nbackspace\nbackspace\ntext Typed Name\nframes 1\nreturn\nframes 3\n");
    EXPECT_TRUE(pathIsFile(docs("presets/zeta/Typed Name.preset")));
    EXPECT_EQ(shownPresetName(), "Typed Name");
}

TEST_F(PresetBrowser, HostStateRoundTripsAndRefusesHostileBytes)
{
    chooseCategory("zeta");
    mainApp->selectPreset(0); // Bright
    script("host-state save\n");
    ASSERT_TRUE(pathIsFile(docs(kHostStateFile)));
    mainApp->selectPreset(1); // Dark
    EXPECT_NEAR(cutoff(), 0.2f, 1e-6f);
    script("host-state restore\n");
    EXPECT_NEAR(cutoff(), 0.9f, 1e-6f);
    EXPECT_EQ(shownPresetName(), "Bright");
    auto scratchFiles = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(rig.dir.file("caches")))
            n += e.path().string().find("_abstate.preset") != std::string::npos;
        return n;
    };
    EXPECT_EQ(scratchFiles(), 0);

    // Hostile state bytes: refused, nothing changed, no scratch file left.
    const std::vector<std::string> hostile = {
        "while true do end",
        std::string("\x1bLua\x51", 5) + std::string(32, '\0'),
    };
    for (const std::string& bytes : hostile) {
        rig.dir.write("documents/" + std::string(kHostStateFile), bytes);
        script("host-state restore\n");
        EXPECT_NEAR(cutoff(), 0.9f, 1e-6f);
        EXPECT_EQ(shownPresetName(), "Bright");
    }
    // A name that is not a safe file name shows as the saved state.
    for (const char* unsafe : {"../../etc/passwd", "", "x_abstate.preset"}) {
        std::string text = presetText("Untitled", 0.4f);
        text.replace(text.find("name = 'Untitled'"), 17, "name = '" + std::string(unsafe) + "'");
        rig.dir.write("documents/" + std::string(kHostStateFile), text);
        script("host-state restore\n");
        EXPECT_NEAR(cutoff(), 0.4f, 1e-6f) << unsafe;
        EXPECT_EQ(shownPresetName(), kSavedStateName) << unsafe;
    }
    EXPECT_EQ(scratchFiles(), 0);
    script("frames 2\n");
}

} // namespace

TEST_F(PresetBrowser, ARefusedNameIsSaidInPlainWordsInTheAlert)
{
    struct Case {
        std::string name;
        const char* reason;
    };
    const Case cases[] = {
        {"", "A name cannot be empty."},
        {"../evil", "A name cannot start with a dot."},
        {".hidden", "A name cannot start with a dot."},
        {"a/b", "A name cannot hold a slash (/)."},
        {"/", "A name cannot hold a slash (/)."},
        {"back\\slash", "A name cannot hold a backslash (\\)."},
        {"tab\there", "A name cannot hold control characters such as tabs or line breaks."},
        {"line\nbreak", "A name cannot hold control characters such as tabs or line breaks."},
    };
    const auto presetFiles = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(docs("presets")))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    };
    const int before = presetFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The prompt as "pad:name" opens it; the name as typed; OK touched.
        askSavePresetAs("Default");
        ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
        sharedAlertPopup->_textBox->_text = c.name;
        const Point ok = windowCentre(sharedAlertPopup->_ok);
        rig.tap(ok);
        ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
        EXPECT_EQ(sharedAlertPopup->_title->_text, "PRESET NOT SAVED");
        EXPECT_FALSE(sharedAlertPopup->_textBox->isVisible());
        EXPECT_TRUE(sharedAlertPopup->_message->isVisible());
        EXPECT_EQ(sharedAlertPopup->_message->shownText(), c.reason);
        EXPECT_EQ(shownPresetName(), "Default");
        EXPECT_EQ(presetFiles(), before);
        rig.tap(ok); // OK closes the message
        EXPECT_EQ(mainWindow->modalPopup(), nullptr);
    }
}

TEST_F(PresetBrowser, ATypedSlashIsRefusedWithItsReasonAndSavesNothing)
{
    const auto presetFiles = [&] {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(docs("presets")))
            if (e.is_regular_file())
                files.push_back(e.path().string());
        return files;
    };
    const std::vector<std::string> before = presetFiles();
    askSavePresetAs("Default");
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    // As a musician types it: the proposed name rubbed out, then "a/b" and Return.
    script("backspace\nbackspace\nbackspace\nbackspace\nbackspace\nbackspace\nbackspace\n"
           "text a/b\nframes 1\n");
    EXPECT_EQ(sharedAlertPopup->_textBox->_text, "a/b");
    script("return\nframes 2\n");
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    EXPECT_EQ(sharedAlertPopup->_title->_text, "PRESET NOT SAVED");
    EXPECT_EQ(sharedAlertPopup->_message->shownText(), "A name cannot hold a slash (/).");
    EXPECT_EQ(presetFiles(), before);
    EXPECT_FALSE(std::filesystem::exists(docs("presets/ab.preset")));
    EXPECT_EQ(shownPresetName(), "Default");
}

// Letters typed outside ASCII arrive whole, as the desktop's text input gives them: the name is
// saved as typed, and shown so.
TEST_F(PresetBrowser, ANameTypedInAnyLettersIsSavedAsTyped)
{
    const std::string name = "Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1"; // Café Ünï Λύρα
    askSavePresetAs("Default");
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    script("backspace\nbackspace\nbackspace\nbackspace\nbackspace\nbackspace\nbackspace\n"
           "text " + name + "\nframes 1\n");
    EXPECT_EQ(sharedAlertPopup->_textBox->_text, name);
    script("return\nframes 2\n");
    EXPECT_NE(mainWindow->modalPopup(), sharedAlertPopup);
    EXPECT_TRUE(pathIsFile(docs("presets/" + name + ".preset")));
    EXPECT_EQ(shownPresetName(), name);
}

// A long name in letters of two bytes, chosen by a program change, shows on the main page as
// its first 16 letters and "...": cut between letters, so no stray byte is drawn or logged.
TEST_F(PresetBrowser, ALongNameChosenByProgramChangeIsCutBetweenLetters)
{
    const std::string lyra = "\xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1"; // Λύρα
    const std::string name = lyra + " " + lyra + " " + lyra + " " + lyra + " " + lyra + " " + lyra;
    rig.dir.write("documents/presets/greek/" + name + ".preset", presetText(name, 0.45f));
    refreshPresetLists();
    chooseCategory("greek");
    testing::internal::CaptureStdout();
    script("midi C0 00\nframes 3\n");
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(shownPresetName(), name);
    auto* button = dynamic_cast<SaveButton*>(mainWindow->findView("pad:name"));
    ASSERT_NE(button, nullptr);
    // Its start, in whole letters, and "..." (as many as fit beside the save area, at most 16).
    const std::string shown = button->shownName();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(name.rfind(kept, 0), 0u) << shown;
    EXPECT_TRUE(isUnitBoundary(name, kept.size())) << shown;
    EXPECT_GE(utf8UnitCount(kept), 1u);
    EXPECT_LE(utf8UnitCount(kept), 16u);
    EXPECT_EQ(log.find("not UTF-8"), std::string::npos) << log;
}
