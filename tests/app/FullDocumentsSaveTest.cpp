// Saves into a documents folder that has no room, or that the system mounted read-only: each
// save the user can make there (a preset from the preset panel, a CC mapping from the setup
// page's chooser, the settings after a change) says in its alert what was not saved and the
// reason the system gave, and leaves the file that was there as it was.
#include "HeadlessRig.h"

#include "patches/Configuration.h"
#include "patches/PresetBrowser.h"
#include "screens/CcMapping.h"
#include "support/SmallDisk.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/SimpleTextBox.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes a file of zeros into folder until the disk refuses more; true when it did.
bool fillDisk(const std::string& folder)
{
    FILE* f = std::fopen((folder + "/filler").c_str(), "wb");
    if (!f)
        return false;
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
    }
    const bool full = errno == ENOSPC;
    std::fclose(f);
    // What stdio held back is gone with the failed writes: a byte more must fail too.
    FILE* probe = std::fopen((folder + "/probe").c_str(), "wb");
    const bool refused = probe && (std::fputc(1, probe) == EOF || std::fflush(probe) != 0);
    if (probe)
        std::fclose(probe);
    std::remove((folder + "/probe").c_str());
    return full && refused;
}

// The mapping chooser's Save: the prompt with the typed name, then its OK.
void saveMappingAs(const std::string& name)
{
    AlertPopup::show(sharedAlertPopup, 1, "", "Save Mapping As?", "Save", &saveMappingCallback);
    sharedAlertPopup->_textBox->_text = name;
    saveMappingCallback(sharedAlertPopup->_ok, "");
}

}  // namespace

TEST(FullDocumentsSave, EverySaveSaysWhatWasNotSavedAndTheSystemsReason)
{
    HeadlessRig rig;
    SmallDisk disk(rig.dir.file("documents"), 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    LAUNCH_OR_SKIP(rig);
    ASSERT_TRUE(sharedAlertPopup && mainWindow);
    const std::string documents = rig.dir.file("documents") + "/";
    // Files of the same names saved while there was room: a failed save keeps them.
    ASSERT_TRUE(savePreset("Lead"));
    saveMappingAs("Mine");
    SaveConfiguration();
    const std::string preset = slurp(documents + "presets/Lead.preset");
    const std::string mapping = slurp(documents + "mappings/Mine.mapping");
    const std::string settings = slurp(documents + "global.config");
    ASSERT_FALSE(preset.empty());
    ASSERT_FALSE(mapping.empty());
    ASSERT_FALSE(settings.empty());

    struct Save {
        const char* what;
        std::function<void()> act;
        const char* title;  // as the alert shows it
        std::string message;  // the message line starts so, and ends in the reason
    };
    const Save saves[] = {
        {"a preset", [] { EXPECT_FALSE(savePreset("Lead")); }, "PRESET NOT SAVED",
         "The file presets/Lead.preset could not be written: "},
        {"a CC mapping", [] { saveMappingAs("Mine"); }, "MAPPING NOT SAVED",
         "The file mappings/Mine.mapping could not be written: "},
        {"the settings", [] { SaveConfiguration(); }, "SETTINGS NOT SAVED",
         "global.config in the documents folder could not be written: "},
    };
    for (const int refusal : {ENOSPC, EROFS}) {
        SCOPED_TRACE(std::strerror(refusal));
        if (refusal == ENOSPC) {
            ASSERT_TRUE(fillDisk(rig.dir.file("documents")));
        } else {
            std::string why;
            ASSERT_TRUE(disk.makeReadOnly(why)) << why;
        }
        for (const Save& s : saves) {
            SCOPED_TRACE(s.what);
            if (mainWindow->modalPopup())
                togglePopup(mainWindow->modalPopup());
            // Each time a failure of the settings is told anew (once until a save succeeds).
            resetConfigurationState();
            s.act();
            ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
            EXPECT_EQ(sharedAlertPopup->_title->_text, s.title);
            const std::string shown = sharedAlertPopup->_message->shownText();
            EXPECT_EQ(shown.rfind(s.message, 0), 0u) << shown;
            EXPECT_EQ(shown.find(std::strerror(refusal)), s.message.size()) << shown;
        }
        EXPECT_EQ(slurp(documents + "presets/Lead.preset"), preset);
        EXPECT_EQ(slurp(documents + "mappings/Mine.mapping"), mapping);
        EXPECT_EQ(slurp(documents + "global.config"), settings);
    }
}

// The settings are saved at every change and tab-bar touch: a disk that stays full says so
// once, not at every touch, and again after a save went through.
TEST(FullDocumentsSave, AFullDiskIsToldOnceUntilTheSettingsAreSavedAgain)
{
    HeadlessRig rig;
    SmallDisk disk(rig.dir.file("documents"), 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    LAUNCH_OR_SKIP(rig);
    ASSERT_TRUE(sharedAlertPopup && mainWindow);
    resetConfigurationState();
    ASSERT_TRUE(fillDisk(rig.dir.file("documents")));
    SaveConfiguration();
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    EXPECT_EQ(sharedAlertPopup->_title->_text, "SETTINGS NOT SAVED");
    togglePopup(sharedAlertPopup);
    SaveConfiguration();
    saveConfigurationUnlessKept();
    EXPECT_EQ(mainWindow->modalPopup(), nullptr);
    // Room again: the save goes through, and the next failure is told.
    std::remove(rig.dir.file("documents/filler").c_str());
    SaveConfiguration();
    EXPECT_EQ(mainWindow->modalPopup(), nullptr);
    ASSERT_TRUE(fillDisk(rig.dir.file("documents")));
    SaveConfiguration();
    EXPECT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
}
