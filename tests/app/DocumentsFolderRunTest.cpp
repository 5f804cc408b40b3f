// The whole app, headless, on documents folders the user shaped: a folder not Tessaro's whose
// "global.config" is the user's own file (it keeps its bytes through starts, saves and quits;
// the settings live in the caches), a presets folder moved to another disk and linked back
// (taken as that folder: no start says it is not installed), and an older install with a file
// of the user's inside ".data" (migrated, the file kept, the alert says so inside the screen).
#include "HeadlessRig.h"
#include "SharedAlertText.h"

#include "patches/PresetBrowser.h"
#include "support/FileBytes.h"
#include "support/SmallDisk.h"
#include "support/ToneFiles.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Label.h"
#include "ui/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fsys = std::filesystem;

// One launch of the rig's folders, with what the start printed.
bool launchLogged(HeadlessRig& rig, std::string& log, ProgramOptions options = ProgramOptions()) {
  testing::internal::CaptureStdout();
  const bool launched = rig.launch(options);
  log = testing::internal::GetCapturedStdout();
  return launched;
}

// The title as the alert shows it, in capitals.
std::string capitals(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool alertShown() { return mainWindow && sharedAlertPopup && mainWindow->modalPopup() == sharedAlertPopup; }

// The preset list with `category` chosen in the category list.
std::vector<std::string> presetsIn(const std::string& category) {
  auto* cats = dynamic_cast<Table*>(mainWindow->findView("pad:cats"));
  auto* list = dynamic_cast<Table*>(mainWindow->findView("pad:presets"));
  if (!cats || !list) return {};
  refreshPresetLists();
  const auto row = std::find(cats->_items.begin(), cats->_items.end(), category);
  if (row == cats->_items.end()) return {};
  cats->storeValue(float(row - cats->_items.begin()));
  refreshPresetLists();
  return list->_items;
}

bool contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

std::string factoryPresetNamed(const std::string& name) {
  std::string preset = fileBytes(std::string(TESSARO_BUNDLE_DIR) + "/assets/presets/Default.preset");
  const size_t at = preset.find("name = '");
  if (at != std::string::npos) preset.replace(at, 8, "name = '" + name + " ");
  return preset;
}

}  // namespace

// A folder not Tessaro's holding only the user's own "global.config": after a start, a changed
// setting and a quit, the file has its bytes; the settings went to the caches, and the next
// start reads them back from there.
TEST(DocumentsFolderRun, TheUsersOwnGlobalConfigKeepsItsBytesThroughStartsSavesAndQuits) {
  HeadlessRig rig;
  const std::string mine = "-- my own settings\nconfig = { mine = 1 }\n";
  rig.dir.write("documents/global.config", mine);
  std::string log;
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  if (!launchLogged(rig, log)) GTEST_SKIP() << "no headless OpenGL ES here: " << rig.error;
  EXPECT_EQ(rig.dir.read("documents/global.config"), mine);
  EXPECT_FALSE(fsys::exists(rig.dir.file("documents/.tessaro")));
  EXPECT_NE(log.find("is not Tessaro's settings and is left as it is"), std::string::npos) << log;
  const std::string cached = rig.dir.file("caches/global.config");
  EXPECT_NE(log.find("LoadConfiguration : " + cached), std::string::npos) << log;
  EXPECT_EQ(log.find("not installed"), std::string::npos) << log;
  EXPECT_FALSE(alertShown()) << alertTitle() << ": " << alertMessage();

  View* beep = mainWindow->findView("setup:beep");
  ASSERT_NE(beep, nullptr);
  const float changed = beep->value() > 0.0f ? 0.0f : 1.0f;
  beep->setValue(changed);  // as a tap on the switch: the settings are saved
  rig.runScript("frames 2\n");
  EXPECT_EQ(rig.dir.read("documents/global.config"), mine);
  EXPECT_NE(fileBytes(cached).find("beepEnabled = " + std::to_string(int(changed))), std::string::npos)
      << fileBytes(cached);
  rig.endLaunch();  // the quit saves the settings once more
  EXPECT_EQ(rig.dir.read("documents/global.config"), mine);

  ASSERT_TRUE(launchLogged(rig, log)) << rig.error;
  EXPECT_EQ(rig.dir.read("documents/global.config"), mine);
  ASSERT_NE(mainWindow->findView("setup:beep"), nullptr);
  EXPECT_EQ(mainWindow->findView("setup:beep")->value(), changed);
  rig.endLaunch();
  EXPECT_EQ(rig.dir.read("documents/global.config"), mine);
  // Nothing else of the app's came into the user's file's place.
  for (const auto& [relative, bytes] : fileSnapshot(rig.dir.file("documents")))
    EXPECT_EQ(relative.find("global.config."), std::string::npos) << relative;
}

// The presets folder moved to another disk and linked back after the first start: the next
// starts take the link as the folder, say nothing about sounds not installed, install nothing
// over it, and its presets are listed and load.
TEST(DocumentsFolderRun, APresetsFolderLinkedFromElsewhereIsTakenAsThatFolder) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  rig.endLaunch();
  const std::string presets = rig.dir.file("documents/presets");
  const std::string elsewhere = rig.dir.file("elsewhere/presets");
  fsys::create_directories(rig.dir.file("elsewhere"));
  fsys::rename(presets, elsewhere);
  ASSERT_EQ(symlink(elsewhere.c_str(), presets.c_str()), 0);
  const auto moved = fileSnapshot(elsewhere);
  ASSERT_FALSE(moved.empty());

  for (int start = 2; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::string log;
    ASSERT_TRUE(launchLogged(rig, log)) << rig.error;
    rig.runScript("frames 2\n");
    EXPECT_EQ(log.find("not installed"), std::string::npos) << log;
    EXPECT_EQ(log.find("'presets' dir"), std::string::npos) << log;
    EXPECT_FALSE(alertShown() && alertTitle() == kNotInstalledTitle) << alertTitle() << ": " << alertMessage();
    EXPECT_FALSE(alertShown()) << alertTitle() << ": " << alertMessage();
    EXPECT_TRUE(fsys::is_symlink(presets));
    EXPECT_EQ(fileSnapshot(elsewhere), moved);
    const std::vector<std::string> plucks = presetsIn("plucks");
    ASSERT_FALSE(plucks.empty());
    EXPECT_TRUE(loadPreset(plucks.front())) << plucks.front();
    EXPECT_NE(shownPresetName(), "Untitled");
    rig.endLaunch();
  }
  for (const auto& [relative, bytes] : fileSnapshot(rig.dir.file("documents")))
    EXPECT_EQ(relative.find(".tmp-"), std::string::npos) << relative;
}

// An older install in its old shape with a file of the user's inside ".data", on both screens:
// the user's presets and sounds reach their new places and are listed, the file stays where
// it was, and the alert, inside the screen, says that the older folder was kept and why.
// TESSARO_SHOTS=folder keeps the screenshot of the alert for a look.
class OlderInstallRun : public ::testing::TestWithParam<RigScreen> {};

TEST_P(OlderInstallRun, TheUsersPresetsAndSoundsAreMigratedAndTheKeptFolderIsSaid) {
  const RigScreen screen = GetParam();
  HeadlessRig rig;
  const std::string documents = rig.dir.file("documents/");
  rig.dir.write("documents/.data/presets/mine/Lead One.preset", factoryPresetNamed("Lead One"));
  rig.dir.write("documents/.data/presets/mine/Pad Two.preset", factoryPresetNamed("Pad Two"));
  rig.dir.write("documents/.data/global.config", fileBytes(std::string(TESSARO_BUNDLE_DIR) + "/assets/global.config"));
  rig.dir.write("documents/.data/notes.txt", "what I changed in the old version\n");
  fsys::create_directories(documents + "samples/MySounds");
  writeToneFile(documents + "samples/MySounds/MyTone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4096);
  const std::string tone = fileBytes(documents + "samples/MySounds/MyTone.wav");
  ASSERT_FALSE(tone.empty());

  LAUNCH_ON_SCREEN_OR_SKIP(rig, screen);
  rig.runScript("frames 2\n");
  EXPECT_TRUE(fsys::exists(documents + ".tessaro"));
  // The user's presets and sounds are in their new places, and listed.
  const std::vector<std::string> mine = presetsIn("mine");
  EXPECT_TRUE(contains(mine, "Lead One"));
  EXPECT_TRUE(contains(mine, "Pad Two"));
  EXPECT_TRUE(loadPreset("Pad Two"));
  EXPECT_EQ(fileBytes(documents + "categories/MySounds/MyTone.wav"), tone);
  EXPECT_FALSE(fsys::exists(documents + "samples"));
  // The user's file is where it was; the folder stays for it, without what was moved.
  EXPECT_EQ(rig.dir.read("documents/.data/notes.txt"), "what I changed in the old version\n");
  EXPECT_FALSE(fsys::exists(documents + ".data/presets"));

  ASSERT_TRUE(alertShown());
  EXPECT_EQ(alertTitle(), capitals(kOlderFilesKeptTitle));
  const std::string message = alertMessage();
  EXPECT_NE(message.find("The older folder was kept"), std::string::npos) << message;
  EXPECT_NE(message.find("notes.txt"), std::string::npos) << message;
  // The panel lies inside the screen, and the message inside the panel.
  const Point o = sharedAlertPopup->_panel->absoluteOrigin();
  const ViewRect& panel = sharedAlertPopup->_panel->_frame;
  EXPECT_GE(o.x, 0.0f);
  EXPECT_GE(o.y, 0.0f);
  EXPECT_LE(o.x + panel.w, mainWindow->_frame.w);
  EXPECT_LE(o.y + panel.h, mainWindow->_frame.h);
  const ViewRect& line = sharedAlertPopup->_message->_frame;
  EXPECT_LE(line.x + line.w, panel.w);
  EXPECT_LE(line.y + line.h, panel.h);
  if (const char* keep = std::getenv("TESSARO_SHOTS"))
    rig.runScript("screenshot " + std::string(keep) + "/older-install-" + rigScreenName(screen) + ".png\n");
  rig.endLaunch();

  // The next start finds nothing of the older layout left: it keeps the user's file and says
  // nothing more.
  std::string log;
  ASSERT_TRUE(launchLogged(rig, log)) << rig.error;
  rig.runScript("frames 2\n");
  EXPECT_FALSE(alertShown()) << alertTitle() << ": " << alertMessage();
  EXPECT_EQ(rig.dir.read("documents/.data/notes.txt"), "what I changed in the old version\n");
  EXPECT_TRUE(contains(presetsIn("mine"), "Lead One"));
  rig.endLaunch();
}

INSTANTIATE_TEST_SUITE_P(BothScreens, OlderInstallRun, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const ::testing::TestParamInfo<RigScreen>& info) { return rigScreenName(info.param); });
