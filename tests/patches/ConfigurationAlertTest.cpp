// A settings file that does not load: the alert names the file and says what the app did with
// it (defaults used, the file kept until a setting changes, then moved to the caches folder),
// in its message line, where the case of the names is kept.
#include "../app/HeadlessRig.h"

#include "App.h"
#include "patches/Configuration.h"
#include "screens/CcParams.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/SimpleTextBox.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(ConfigurationAlert, ABrokenFileIsNamedWithWhatWasDoneWithIt)
{
    HeadlessRig rig;
    resetConfigurationState();
    LAUNCH_OR_SKIP(rig);
    std::ofstream(documentsDir + "global.config", std::ios::binary) << "midiChanIn = 5\nCCs = {{'fil:res', 71}, \n";
    initDone = false;
    LoadConfiguration();
    initDone = true;
    ASSERT_TRUE(configurationKeptBroken());

    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    EXPECT_EQ(sharedAlertPopup->_title->_text, "SETTINGS NOT LOADED");
    EXPECT_EQ(sharedAlertPopup->_ok->_text, "OK");
    EXPECT_EQ(sharedAlertPopup->_message->shownText(),
              "global.config in the documents folder could not be read. The settings start from their "
              "defaults. The file stays as it is until a setting changes; it is then moved to "
              "global.config.bad in the caches folder.");
    EXPECT_TRUE(sharedAlertPopup->_message->isVisible());
    EXPECT_FALSE(sharedAlertPopup->_textBox->isVisible());

    // What it says happens: a tab-bar save leaves the file; a changed setting moves it.
    saveConfigurationUnlessKept();
    EXPECT_FALSE(std::ifstream(cachesDir + "global.config.bad").good());
    mainWindow->findView("chanIn")->setValue(3.0f);
    EXPECT_TRUE(std::ifstream(cachesDir + "global.config.bad").good());

    rig.runner->finish(rig.error);
    rig.runner.reset();
    resetCcAssignments();
    resetConfigurationState();
}
