// A headless launch of the whole app inside the test process: temporary documents and caches,
// the build's bundle, an EGL surface and the offline audio device.
#pragma once

#include "App.h"
#include "AppInterface.h"
#include "gfx/Layout.h"
#include "BundleCheck.h"
#include "dsp/AudioRender.h"
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "shell/GlView.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessScript.h"
#include "ui/HTabGroup.h"
#include "ui/Window.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Parses script text and runs its lines on `runner` in order. False with the failing line's
// message when a line does not parse or run.
inline bool runScriptText(HeadlessRunner& runner, const std::string& text, std::string& error) {
  std::vector<ScriptCommand> commands;
  ScriptError parseError;
  if (!parseScript(text, commands, parseError)) {
    error = std::to_string(parseError.line) + ": " + parseError.message;
    return false;
  }
  for (const ScriptCommand& c : commands)
    if (!runner.execute(c, error)) return false;
  return true;
}

class RigTaps;

struct HeadlessRig {
  TempDir dir;
  std::unique_ptr<HeadlessRunner> runner;
  std::string error;
  // False: the documents start with an empty "presets" folder, so no preset is loaded and the
  // pages keep their builders' start values.
  bool factoryPresets = true;
  // Empty: the rig's own documents folder. Else a folder (ending in '/') that an earlier run
  // left: a later launch on the same documents, as a musician's next session.
  std::string documents;
  // Null: the app's MIDI input is the loopback bus's. Else the input it gets (a test's client
  // on a private JACK server); launch hands it over, and it goes when the run ends, so that it
  // never outlives the test's server.
  std::unique_ptr<MidiInput> midiInput;
  // The same for the MIDI output: null, the loopback bus's.
  std::unique_ptr<MidiOutput> midiOutput;

  // Launches in this process so far: the pictures of an earlier launch die with its GL
  // context, so a later launch in the same process draws without them.
  static inline int launches = 0;

  // False (with `error`) when this machine has no headless GL.
  bool launch(ProgramOptions options = ProgramOptions()) {
    ++launches;
    options.headless = true;
    if (!factoryPresets) std::filesystem::create_directories(dir.file("documents/presets"));
    resourceDir = TESSARO_BUNDLE_DIR;
    documentsDir = documents.empty() ? dir.file("documents/") : documents;
    cachesDir = dir.file("caches/");
    resetAudioRatesToDefaults();
    runner = std::make_unique<HeadlessRunner>(options);
    _gaveMidiInput = midiInput != nullptr;
    runner->useMidiInput(std::move(midiInput));
    _gaveMidiOutput = midiOutput != nullptr;
    runner->useMidiOutput(std::move(midiOutput));
    return runner->launch(error);
  }
  // Parses a headless script and runs its lines on the launched app, as the program would;
  // the test fails at the first line that does not parse or run.
  void runScript(const std::string& text) {
    std::string failure;
    ASSERT_TRUE(runScriptText(*runner, text, failure)) << failure;
  }
  // Frames for checks of sound alone: the app still does its work that comes before drawing
  // (a MIDI program change loads its preset, an import finishes) and the audio device renders
  // each frame's share, but nothing is drawn and queued touches wait. Drawing costs most of a
  // frame's time in a software-rendered run; the engine does not depend on it.
  void runSoundFrames(long long count) {
    const bool drawing = renderingEnabled;
    renderingEnabled = false;
    runner->runFrames(count);
    renderingEnabled = drawing;
  }
  // Runs frames until `done` holds (checked after each frame), at most `limit` of them: false
  // when it never held. For waits on what the app does in its own time (a mix-down, a load).
  bool runFramesUntil(const std::function<bool()>& done, long long limit) {
    for (long long i = 0; i < limit; ++i) {
      if (done()) return true;
      runner->runFrames(1);
    }
    return done();
  }
  // `count` frames in which only script time and sound must pass (a pause between taps, a
  // count-in, a held note): undrawn but the last, so that the window lays out and the pages do
  // their frame's work once before what comes next. The script time of "frames N" at a small
  // part of its cost: drawing is most of a frame's time in a software-rendered run.
  void pause(long long count) {
    if (count <= 0) return;
    runSoundFrames(count - 1);
    runner->runFrames(1);
  }
  // A tap at `p` after a pause of half a second, so that an earlier tap nearby does not count
  // into it as a double tap.
  void tap(Point p);
  // A tap at `p` in a run of taps: RigTaps's lines with its pause (near the last tap) undrawn.
  void tap(RigTaps& taps, Point p);
  // Ends this launch as the platform would (the settings are saved on the way out) and lets the
  // app's window and engine go, so that a later launch of this rig starts on the same folders.
  void endLaunch() {
    runner->finish(error);
    runner.reset();
    mainWindow = nullptr;
    setBlockRenderFunction(nullptr, nullptr);
  }
  // A later launch in this process takes over the app's singletons: the run ends (as the
  // platform would end it) and lets them go. Its folders stay until the rig goes.
  void quit() {
    if (_ended) return;
    _ended = true;
    if (runner) runner->finish(error);
    runner.reset();
    if (_gaveMidiInput) {
      // The app keeps its input for the process's life; the one given goes with the run.
      if (mainSynth) mainSynth->setMidiInput(nullptr);
      delete midiIn;
      midiIn = nullptr;
    }
    if (_gaveMidiOutput) {
      if (mainSynth) mainSynth->setMidiOut(nullptr);
      delete midiOut;
      midiOut = nullptr;
    }
    resetAudioRatesToDefaults();
    // The app's singletons outlive the rig; later tests in the same process must not find its
    // window as the process's main window, nor its engine behind the render entry.
    mainWindow = nullptr;
    setBlockRenderFunction(nullptr, nullptr);
  }
  ~HeadlessRig() { quit(); }

 private:
  bool _ended = false;
  bool _gaveMidiInput = false;
  bool _gaveMidiOutput = false;
};

// The window's tab bar, null before the pages are built.
inline HTabGroup* rigTabBar() {
  HTabGroup* bar = nullptr;
  for (View* child : mainWindow->_children)
    if (auto* b = dynamic_cast<HTabGroup*>(child)) bar = b;
  return bar;
}
// The middle of tab `index` of the bar (seven places across), in window points.
inline Point rigTabCentre(const HTabGroup* bar, int index) {
  const ViewRect& b = bar->_frame;
  return {b.x + (float(index) + 0.5f) * (b.w + 20.0f) / 7.0f, b.y + bar->band() / 2.0f};
}

#define LAUNCH_OR_SKIP(rig, ...)                                              \
  do {                                                                        \
    if (!missingBundleContent().empty())                                      \
      GTEST_SKIP() << "the bundle lacks " << missingBundleContent();          \
    if (!(rig).launch(__VA_ARGS__))                                           \
      GTEST_SKIP() << "no headless OpenGL ES here: " << (rig).error;          \
  } while (0)

// For checks of the drawn pixels: they need the first launch of the process (ctest runs each
// test in a process of its own; the sanitizer pass runs many tests in one).
#define SKIP_PIXELS_AFTER_AN_EARLIER_LAUNCH()                                                  \
  do {                                                                                       \
    if (HeadlessRig::launches > 1)                                                           \
      GTEST_SKIP() << "an earlier launch in this process took its pictures with its GL context"; \
  } while (0)

// One of the two screens, for tests run on both.
struct RigScreen {
  int widthPoints;
  int deviceClass;
};
inline const RigScreen kSmallScreen{1024, 1};
inline const RigScreen kLargeScreen{1366, 0};
inline std::string rigScreenName(const RigScreen& screen) { return screen.deviceClass == 0 ? "Large" : "Small"; }

// Launches on the screen; skips where no headless GL exists, or where an earlier launch in
// this process fixed the other screen's layout.
#define LAUNCH_ON_SCREEN_OR_SKIP(rig, screen)                                       \
  do {                                                                              \
    ProgramOptions screenOptions_;                                                  \
    screenOptions_.widthPoints = (screen).widthPoints;                              \
    screenOptions_.heightPoints = (screen).widthPoints == 1366 ? 1024 : 768;        \
    LAUNCH_OR_SKIP(rig, screenOptions_);                                            \
    if (Layout::instance()->deviceClass() != (screen).deviceClass)                  \
      GTEST_SKIP() << "an earlier launch in this process fixed the other screen";   \
  } while (0)

// The view's centre in window points (its parents' origins added).
inline Point windowCentre(const View* view) {
  const Point o = view->absoluteOrigin();
  return {o.x + view->_frame.w * 0.5f, o.y + view->_frame.h * 0.5f};
}

// A window point as a script's touch coordinates, in whole points.
inline std::string rigAt(Point p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); }

// Script lines for one finger put down at `p` and lifted a frame later, with the two frames the
// window takes to answer the release.
inline std::string rigTouchAndRelease(Point p) {
  return "touch begin 0 " + rigAt(p) + "\nframes 1\ntouch end 0 " + rigAt(p) + "\nframes 2\n";
}

// Script lines for a run of taps, in the order they are run: a tap near the one before waits
// out the double-tap window first (the shell counts a begin within kTapSeconds and kTapPoints
// of the last end into it); a tap elsewhere goes at once.
class RigTaps {
 public:
  std::string tap(Point p) {
    const int pause = pauseBefore(p);
    return (pause > 0 ? "frames " + std::to_string(pause) + "\n" : std::string()) + rigTouchAndRelease(p);
  }
  // The frames to wait before a tap at `p`, which is taken as the last tap from now on.
  int pauseBefore(Point p) {
    const bool near = std::hypot(p.x - _last.x, p.y - _last.y) <= GlView::kTapPoints + 2.0f;
    _last = p;
    return near ? int(GlView::kTapSeconds * 60.0) + 2 : 0;
  }

 private:
  Point _last{-1.0e6f, -1.0e6f};
};
inline void HeadlessRig::tap(Point p) {
  pause(30);
  runScript(rigTouchAndRelease(p));
}
inline void HeadlessRig::tap(RigTaps& taps, Point p) {
  pause(taps.pauseBefore(p));
  runScript(rigTouchAndRelease(p));
}

