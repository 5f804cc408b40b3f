// A preset that cannot be read (garbage text, a FIFO in its place, or six lines whose loop of
// costly instructions would run for minutes) in the launched headless app: as the start-up's
// "Default", chosen from the list, or selected by a MIDI program change. The instrument still
// plays a C-E-G chord, the alert says in words what is wrong and names the file, and the name
// display shows what is really loaded: the init patch ("Untitled") at start-up, as for a missing
// "Default", and the preset loaded before otherwise.
#include "ChordScript.h"
#include "HeadlessRig.h"
#include "SharedAlertText.h"
#include "SlowPresetText.h"

#include "patches/PresetBrowser.h"
#include "support/SignalLevel.h"
#include "support/WavSamples.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Label.h"
#include "ui/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

enum class Way { StartUp, FromTheList, ProgramChange };

struct Case {
  const char* what;
  const char* kind;  // "garbage", "fifo" or "slow"
  Way way;
};

// How the alert's message begins for each kind, before the file's name.
std::string expectedWords(const std::string& kind) {
  if (kind == "garbage") return "Not a preset file: ";
  if (kind == "fifo") return "Cannot be read: ";
  return "The preset file runs too long (more than 1 second): ";
}

// Puts the unreadable preset of `kind` at `path`; false when this machine cannot make it.
bool makeBroken(const std::string& kind, const std::string& path) {
  std::filesystem::remove(path);
  if (kind == "fifo") return mkfifo(path.c_str(), 0644) == 0;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs(kind == "slow" ? kSlowPresetText : "not lua {{{\n", f);
  return std::fclose(f) == 0;
}

// The level of the loudest tenth of a second of a 16-bit WAV file (after its 44-byte header):
// the chord, wherever the run put it.
double loudestLevel(const std::string& wav, int channels, int rate) {
  const std::vector<float> samples = wavSamples16(wav);
  const size_t window = size_t(channels) * size_t(rate) / 10;
  double loudest = 0.0;
  for (size_t from = 0; from < samples.size(); from += window / 2)
    loudest = std::max(loudest, rmsOf(samples, from, from + window));
  return loudest;
}

}  // namespace

namespace {

// Each case is a test of its own, so that ctest runs them side by side (each launches the app
// in its own process).
const Case kCases[] = {
    {"garbage Default at start-up", "garbage", Way::StartUp},
    {"FIFO Default at start-up", "fifo", Way::StartUp},
    {"garbage chosen from the list", "garbage", Way::FromTheList},
    {"FIFO chosen from the list", "fifo", Way::FromTheList},
    {"garbage by program change", "garbage", Way::ProgramChange},
    {"FIFO by program change", "fifo", Way::ProgramChange},
    {"slow Default at start-up", "slow", Way::StartUp},
    {"slow preset by program change", "slow", Way::ProgramChange},
};

class BrokenPresetRun : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(BrokenPresetRun, TheInstrumentStillPlaysTheAlertNamesTheFileAndTheNameIsHonest) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  {
    const Case& c = kCases[GetParam()];
    SCOPED_TRACE(c.what);
    HeadlessRig rig;
    // The factory presets as a first start leaves them, then the broken file among them.
    std::filesystem::create_directories(rig.dir.file("documents"));
    std::filesystem::copy(std::string(TESSARO_BUNDLE_DIR) + "assets/presets", rig.dir.file("documents/presets"),
                          std::filesystem::copy_options::recursive);
    const std::string file = c.way == Way::StartUp ? "Default.preset" : "Broken.preset";
    ASSERT_TRUE(makeBroken(c.kind, rig.dir.file("documents/presets/" + file)));
    ProgramOptions options;
    options.wavPath = rig.dir.file("sound.wav");
    LAUNCH_OR_SKIP(rig, options);
    auto* list = dynamic_cast<Table*>(mainWindow->findView("pad:presets"));
    ASSERT_NE(list, nullptr);

    if (c.way != Way::StartUp) {
      ASSERT_EQ(shownPresetName(), "Default");
      ASSERT_EQ(mainWindow->modalPopup(), nullptr);
      const auto row = std::find(list->_items.begin(), list->_items.end(), "Broken");
      ASSERT_NE(row, list->_items.end());
      const int index = int(row - list->_items.begin());
      if (c.way == Way::FromTheList) {
        list->setValue(float(index));  // as a tap on its row does
      } else {
        char line[32];
        std::snprintf(line, sizeof line, "midi C0 %02X\nframes 3\n", index);
        rig.runScript(line);
      }
    }
    rig.runScript("frames 2\n");

    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    EXPECT_EQ(alertTitle(), "PRESET NOT LOADED");
    const std::string message = alertMessage();
    EXPECT_EQ(message.rfind(expectedWords(c.kind) + "presets/" + file, 0), 0u) << message;
    if (std::string(c.kind) == "fifo") {
      EXPECT_NE(message.find("not a plain file"), std::string::npos) << message;
    }
    if (c.way == Way::StartUp) {
      EXPECT_EQ(shownPresetName(), "Untitled");
      EXPECT_EQ(list->value(), -1.0f);  // no row claims to be loaded
    } else {
      EXPECT_EQ(shownPresetName(), "Default");
    }

    rig.runScript(kChordScript);
    const int rate = int(SR);
    rig.quit();
    const double level = loudestLevel(rig.dir.read("sound.wav"), 2, rate);
    EXPECT_GT(level, 500.0) << "the chord is silent";
  }
}

INSTANTIATE_TEST_SUITE_P(, BrokenPresetRun, ::testing::Range(size_t(0), sizeof kCases / sizeof kCases[0]),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // "garbage Default at start-up" -> "GarbageDefaultAtStartUp"
                           std::string name;
                           bool wordStart = true;
                           for (const char* c = kCases[info.param].what; *c; ++c) {
                             const unsigned char ch = static_cast<unsigned char>(*c);
                             if (std::isalnum(ch)) name += wordStart ? char(std::toupper(ch)) : char(ch);
                             wordStart = !std::isalnum(ch);
                           }
                           return name;
                         });
