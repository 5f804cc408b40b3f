// The whole app, headless, on both screens and scales: a keyboard program on the loopback bus
// is chosen as MIDI input and output on the setup page, a note is held from it, and the program
// quits. The next drawn frame shows "Off" in both lists and says which port went and why, and
// the held note ends. TESSARO_SHOTS=folder keeps the screenshot of the page for a look.
#include "HeadlessRig.h"
#include "dsp/Synth.h"
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/MidiPorts.h"
#include "ui/HTabGroup.h"
#include "ui/ListItems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

// A long name, as a bridged USB keyboard has: the page's message shows its start and end.
constexpr const char* kKeys = "a2j:USB MIDI Keyboard [24] (capture): USB MIDI Keyboard MIDI 1";
constexpr const char* kShownKeys = "a2j:USB MI...ard MIDI 1";

bool noteHeld(int note)
{
  for (const Voice& v : mainSynth->voices)
    if (v.noteId == note && v.amp.gate) return true;
  return false;
}

class MidiPortGoneRun : public ::testing::TestWithParam<std::tuple<RigScreen, int>> {};

TEST_P(MidiPortGoneRun, TheSetupPageShowsOffAndNamesThePortAtTheNextFrame)
{
  const auto [screen, scale] = GetParam();
  HeadlessRig rig;
  rig.factoryPresets = false;
  ProgramOptions options;
  options.widthPoints = screen.widthPoints;
  options.heightPoints = screen.widthPoints == 1366 ? 1024 : 768;
  options.scale = scale;
  LAUNCH_OR_SKIP(rig, options);
  if (Layout::instance()->deviceClass() != screen.deviceClass)
    GTEST_SKIP() << "an earlier launch in this process fixed the other screen";

  auto keys = MidiOutput::createLoopback(LoopbackMidiBus::shared());
  ASSERT_TRUE(keys->openVirtualPort(kKeys));
  View* inList = mainWindow->findView("midi:in");
  View* outList = mainWindow->findView("midi:out");
  View* inStatus = mainWindow->findView(kMidiInStatusName);
  View* outStatus = mainWindow->findView(kMidiOutStatusName);
  ASSERT_TRUE(inList && outList && inStatus && outStatus);
  refreshMidiPorts(); // the Refresh button
  ASSERT_GE(selectItemByText(inList, kKeys), 1);
  midiInCallback(inList, "");
  ASSERT_GE(selectItemByText(outList, kKeys), 1);
  midiOutCallback(outList, "");
  ASSERT_TRUE(midiIn->isPortOpen()) << inStatus->_text;
  ASSERT_TRUE(midiOut->isPortOpen()) << outStatus->_text;

  HTabGroup* bar = rigTabBar();
  ASSERT_NE(bar, nullptr);
  int setup = 0;
  while (setup < HTabGroup::kTabs && std::strcmp(HTabGroup::kTabNames[setup], "setup") != 0) ++setup;
  rig.tap(rigTabCentre(bar, setup));
  ASSERT_EQ(bar->currentTab(), setup);

  keys->sendNoteOn(60, 100, 0);
  ASSERT_TRUE(rig.runFramesUntil([] { return noteHeld(60); }, 120)) << "the note did not arrive";

  keys.reset(); // the keyboard's program quits with the note down
  rig.runFramesUntil([] { return false; }, 1);
  EXPECT_EQ(selectedItemText(inList), "Off");
  EXPECT_EQ(selectedItemText(outList), "Off");
  EXPECT_FALSE(midiIn->isPortOpen());
  EXPECT_FALSE(midiOut->isPortOpen());
  EXPECT_EQ(inStatus->_text, std::string("MIDI input \"") + kShownKeys + "\" has gone: the port is no longer there");
  EXPECT_EQ(outStatus->_text, std::string("MIDI output \"") + kShownKeys + "\" has gone: the port is no longer there");
  EXPECT_TRUE(rig.runFramesUntil([] { return !noteHeld(60); }, 5)) << "the held note still sounds";

  if (const char* keep = std::getenv("TESSARO_SHOTS")) {
    const std::string name = std::string(keep) + "/midigone-" + std::to_string(screen.widthPoints) + "x" +
                             std::to_string(options.heightPoints) + "-scale" + std::to_string(scale) + ".png";
    rig.runScript("screenshot " + name + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, MidiPortGoneRun,
                         ::testing::Combine(::testing::Values(kSmallScreen, kLargeScreen), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<RigScreen, int>>& info) {
                           return rigScreenName(std::get<0>(info.param)) + "Scale" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
