// The four-track's projects in the running app, driven by a headless script: "Save project
// as" through the prompt, a corrupt project in the browser that leaves the app running with
// a message, the saved one loaded back, and a mix-down handed on from the project menu.
#include "HeadlessRig.h"
#include "SharedAlertText.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/ProjectStore.h"
#include "fourtrack/Track.h"
#include "shell/HeadlessScript.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Table.h"
#include "ui/FilePopup.h"
#include "ui/HTabGroup.h"
#include "ui/Popup.h"
#include "ui/Window.h"
#include "support/FullDisk.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The options button, which opens the project menu.
std::string tapOptions(RigTaps& taps) { return taps.tap(windowCentre(mainWindow->findView("4trk:options"))); }

}  // namespace

TEST(FourTrackProjectRun, SaveCorruptLoadAndMixFromAScript)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    RigTaps taps;
    rig.runScript(taps.tap(rigTabCentre(bar, 4)));
    ASSERT_EQ(bar->currentTab(), 4);
    Popup* menu = fourTrackMenus.projectMenu;
    auto openItem = [&](int item) {
        rig.runScript(tapOptions(taps));
        ASSERT_TRUE(menu->_open);
        const Point pm = menu->absoluteOrigin();
        rig.runScript(taps.tap({pm.x + 90.0f, pm.y + 30.0f * float(item) + 15.0f}));
    };

    // Mix with nothing on the tracks: the alert says so and nothing renders.
    openItem(5);
    EXPECT_FALSE(ft->rendering.load());
    EXPECT_EQ(sharedAlertPopup->_title->_text, "NOTHING TO RENDER");
    rig.runScript(taps.tap(windowCentre(sharedAlertPopup->_ok)));

    // Save as "Song" through the prompt: its text box holds "Untitled".
    openItem(3);
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    std::string typing;
    for (int i = 0; i < 8; ++i)
        typing += "backspace\n";
    rig.runScript(typing + "text Song\nframes 2\n" + taps.tap(windowCentre(sharedAlertPopup->_ok)));
    EXPECT_EQ(ft->statusText, "project successfully saved!");
    EXPECT_EQ(ft->projectName, "Song");
    EXPECT_TRUE(pathIsFile(documentsDir + "projects/Song/project.config"));

    // A corrupt project listed first in the browser: a message, and the app runs on.
    makeDirectoriesAtPath(documentsDir + "projects/Broken", 1);
    rig.dir.write("documents/projects/Broken/project.config", "project = { global = ");
    openItem(2);
    ASSERT_EQ(mainWindow->modalPopup(), sharedFilePopup);
    const Point first = sharedFilePopup->_projects->absoluteOrigin();
    rig.runScript(taps.tap({first.x + 40.0f, first.y + 10.0f}));
    EXPECT_EQ(FilePopup::currentProject, "Broken");
    rig.runScript(taps.tap(windowCentre(sharedFilePopup->_ok)));
    EXPECT_EQ(ft->statusText, "project could not be read!");
    EXPECT_EQ(ft->projectName, "Song");
    rig.runScript("frames 10\n");

    // "Song", the second row, loads.
    openItem(2);
    const float row = sharedFilePopup->_projects->rowHeight();
    rig.runScript(taps.tap({first.x + 40.0f, first.y + row * 1.5f}));
    EXPECT_EQ(FilePopup::currentProject, "Song");
    rig.runScript(taps.tap(windowCentre(sharedFilePopup->_ok)));
    EXPECT_EQ(ft->statusText, "project successfully loaded!");

    // Return straight after the typing, in the same frame: the prompt's OK sees the whole name.
    openItem(3);
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    std::string retyping;
    for (int i = 0; i < 4; ++i)
        retyping += "backspace\n";
    rig.runScript(retyping + "text Take\nreturn\nframes 3\n");
    EXPECT_EQ(ft->projectName, "Take");
    EXPECT_TRUE(pathIsFile(documentsDir + "projects/Take/project.config"));
}

// A save through the prompt that the disk refuses: the status line and an alert give the
// system's reason, and the project saved before is as it was.
TEST(FourTrackProjectRun, AFailedSaveSaysWhyInTheAlert)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    ft->onSaveProject("Song");
    ASSERT_EQ(ft->statusText, "project successfully saved!");
    rig.dir.write("documents/projects/Song/notes.txt", "verse twice\n");
    const std::string config = rig.dir.read("documents/projects/Song/project.config");
    // A take of 256 KiB in the working project; the disk takes no file longer than 64 KiB.
    {
        FILE* take = std::fopen((ft->workingFolder() + "/trk0_clip0.wav").c_str(), "wb");
        ASSERT_NE(take, nullptr);
        const std::string bytes(256 * 1024, '\0');
        std::fwrite(bytes.data(), 1, bytes.size(), take);
        ASSERT_EQ(std::fclose(take), 0);
    }
    {
        FileSizeLimit limit(64 * 1024);
        ft->onSaveProject("Song");
    }
    const std::string reason = std::strerror(EFBIG);
    EXPECT_EQ(ft->statusText, "save failed: " + reason);
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    EXPECT_EQ(alertTitle(), "PROJECT NOT SAVED");
    EXPECT_EQ(alertMessage(), "'Song' was not saved: " + reason + ".");
    EXPECT_EQ(rig.dir.read("documents/projects/Song/project.config"), config);
    EXPECT_EQ(rig.dir.read("documents/projects/Song/notes.txt"), "verse twice\n");
    EXPECT_EQ(listDirectoryAtPath(documentsDir + "projects", false), std::vector<std::string>{"Song"});
}

// What the project browser offers, choosing it loads: a folder a load would answer with
// "project not found!" (spaces at its name's end, a hidden name) is not a row, and every row
// loads from the browser's own LOAD button.
TEST(FourTrackProjectRun, EveryRowOfTheBrowserLoads)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    ft->onSaveProject("Song");
    ASSERT_EQ(ft->statusText, "project successfully saved!");
    for (const char* copy : {"Take", "Song ", " Song", ".Warm"})
        std::filesystem::copy(documentsDir + "projects/Song", documentsDir + "projects/" + copy);

    showProjectBrowser(*ft);
    ASSERT_EQ(mainWindow->modalPopup(), sharedFilePopup);
    Table* projects = sharedFilePopup->_projects;
    ASSERT_EQ(projects->_items, (std::vector<std::string>{"Song", "Take"}));
    RigTaps taps;
    const Point first = projects->absoluteOrigin();
    for (int row = 0; row < projects->itemCount(); ++row) {
        const std::string name = projects->_items[size_t(row)];
        SCOPED_TRACE(name);
        if (mainWindow->modalPopup() != sharedFilePopup)
            showProjectBrowser(*ft);
        rig.runScript(taps.tap({first.x + 40.0f, first.y + projects->rowHeight() * (float(row) + 0.5f)}));
        ASSERT_EQ(FilePopup::currentProject, name);
        rig.runScript(taps.tap(windowCentre(sharedFilePopup->_ok)));
        EXPECT_EQ(ft->statusText, "project successfully loaded!");
        EXPECT_EQ(ft->projectName, name);
    }
}

// A project name typed in letters outside ASCII is saved as typed, not as what its first bytes
// left ("Untitled n").
TEST(FourTrackProjectRun, ANameTypedInAnyLettersIsSavedAsTyped)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    RigTaps taps;
    rig.runScript(taps.tap(rigTabCentre(bar, 4)));
    ASSERT_EQ(bar->currentTab(), 4);
    rig.runScript(tapOptions(taps));
    ASSERT_TRUE(fourTrackMenus.projectMenu->_open);
    const Point pm = fourTrackMenus.projectMenu->absoluteOrigin();
    rig.runScript(taps.tap({pm.x + 90.0f, pm.y + 30.0f * 3.0f + 15.0f})); // "Save project as"
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    const std::string name = "\xC3\x9Cn\xC3\xAF \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xC3\xA9"; // Ünï Λύρα é
    std::string typing;
    for (int i = 0; i < 8; ++i)
        typing += "backspace\n";
    rig.runScript(typing + "text " + name + "\nframes 2\n" + taps.tap(windowCentre(sharedAlertPopup->_ok)));
    EXPECT_EQ(ft->statusText, "project successfully saved!");
    EXPECT_EQ(ft->projectName, name);
    EXPECT_TRUE(pathIsFile(documentsDir + "projects/" + name + "/project.config"));
}
