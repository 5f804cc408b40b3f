// The real launch sequence, headless: start-up order, frames, touches, trigger cells, audio in
// step with the frames, and quitting with the audio stopped first.
#include "App.h"
#include "HeadlessRig.h"
#include "dsp/Synth.h"
#include "platform/MidiInput.h"
#include "screens/MidiPorts.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Trigger sink that records every (trigger, state) pair it is handed, in arrival order, so a test
// can check both what the audio side pushed and how many times.
struct TriggerLog : RoutingTriggerSink {
  std::vector<std::pair<RoutingTrigger, int>> pushed;
  void setTriggerState(RoutingTrigger t, int state) override { pushed.push_back({t, state}); }
};

}  // namespace

// The launch trace is compared as one whole vector, so a reordered, missing or extra step fails:
// MIDI output must open before the GL view, and audio before the text field.
TEST(AppLaunch, StartUpRunsInItsFixedOrder) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  AppDelegate& d = rig.runner->delegate();
  EXPECT_EQ(d.launchTrace(),
            (std::vector<std::string>{"delegate", "appCreate", "openMidiOutput", "glView", "window",
                                      "audio", "textField", "battery", "accelerometer"}));
  EXPECT_EQ(sharedAppDelegate(), &d);
  ASSERT_NE(mainApp, nullptr);
  EXPECT_TRUE(initDone);
  EXPECT_NE(mainWindow, nullptr);
  EXPECT_NE(mainSynth, nullptr);
  EXPECT_TRUE(midiEnabled);
  // Launch ends with the app active: rendering and the display link run, audio plays.
  EXPECT_EQ(d.lifeCycle().state(), AppState::Active);
  EXPECT_TRUE(renderingEnabled);
  EXPECT_TRUE(d.glView().isAnimating());
  EXPECT_TRUE(rig.runner->device().isRunning());
  // The window's own layout drew one frame before the app became active.
  EXPECT_EQ(d.glView().framesDrawn(), 1);
}

TEST(AppLaunch, FramesDrawOnlyWhileActiveAndAudioKeepsStep) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  const int before = r.delegate().glView().framesDrawn();
  // Thirty frames are half a second at the 60-per-second frame clock; audio renders only whole
  // buffers, so 22050 / 256 = 86 buffers, which is 22016 frames, and the last 34 frames of the
  // half second are not counted.
  r.runFrames(30);
  EXPECT_EQ(r.delegate().glView().framesDrawn(), before + 30);
  // Half a second at 44100 Hz in buffers of 256 frames.
  EXPECT_EQ(r.device().renderedFrames(), (22050 / 256) * 256);

  std::string error;
  ScriptCommand resign;
  resign.op = ScriptOp::Resign;
  // Resigning stops rendering but leaves the device running; only backgrounding stops audio.
  ASSERT_TRUE(r.execute(resign, error));
  EXPECT_FALSE(renderingEnabled);
  r.runFrames(10);
  EXPECT_EQ(r.delegate().glView().framesDrawn(), before + 30);  // no display link
  EXPECT_TRUE(r.device().isRunning());                         // audio goes on while inactive

  ScriptCommand background;
  background.op = ScriptOp::Background;
  ASSERT_TRUE(r.execute(background, error));
  EXPECT_FALSE(r.device().isRunning());

  ScriptCommand activate;
  activate.op = ScriptOp::Activate;
  // Activating restores both rendering and audio; the one frame after it adds exactly one drawn
  // frame, so the ten inactive frames left no backlog.
  ASSERT_TRUE(r.execute(activate, error));
  EXPECT_TRUE(renderingEnabled);
  EXPECT_TRUE(r.device().isRunning());
  r.runFrames(1);
  EXPECT_EQ(r.delegate().glView().framesDrawn(), before + 31);
}

TEST(AppLaunch, TouchesReachTheWindowQueueAndRunAtTheNextFrame) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  r.runFrames(1);
  GlView& view = r.delegate().glView();
  // The begin and the move each queue one window command, so the count is 2; the next frame runs
  // both and the queue drops to 0.
  view.touchBegan(7, 100, 100);
  view.touchMoved(7, 110, 100);
  EXPECT_EQ(mainWindow->queuedCommands(), 2u);
  r.runFrames(1);
  EXPECT_EQ(mainWindow->queuedCommands(), 0u);
  view.touchEnded(7, 110, 100);
  r.runFrames(1);
  EXPECT_EQ(mainWindow->activeTouches(), 0);

  // Sixteen fingers hold every slot; the seventeenth never reaches the window.
  for (uint64_t f = 0; f < 17; ++f) view.touchBegan(100 + f, 10.0f + f, 10);
  // Touch ids 100 to 115 take the sixteen slots, so sixteen begins are queued; id 116 has no slot,
  // so its begin, move and end add nothing.
  EXPECT_EQ(mainWindow->queuedCommands(), 16u);
  view.touchMoved(116, 20, 20);
  view.touchEnded(116, 20, 20);
  EXPECT_EQ(mainWindow->queuedCommands(), 16u);
  // Ending all sixteen fingers frees every slot: after one frame both the window's touch count and
  // the view's slot table are zero.
  for (uint64_t f = 0; f < 16; ++f) view.touchEnded(100 + f, 10, 10);
  r.runFrames(1);
  EXPECT_EQ(mainWindow->activeTouches(), 0);
  EXPECT_EQ(view.touchSlots().activeCount(), 0);
}

TEST(AppLaunch, TriggerCellsAreFlushedOncePerFrameAlsoWhileNotRendering) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  TriggerLog log;
  r.delegate().audio()->setTriggerSink(&log);
  r.runFrames(1);
  // Clearing after a warm-up frame drops whatever the launch itself pushed, so only the changes
  // below are counted.
  log.pushed.clear();

  shellSetPlayTriggerState(true);
  shellSetPlayTriggerState(false);  // only the later value goes out
  shellSetHoldTriggerState(true);
  EXPECT_TRUE(log.pushed.empty());  // nothing before the next tick
  r.runFrames(1);
  // Two pushes for three setter calls: Play arrives once with 0, and Hold's true value arrives as
  // state 3, while Record's true value below arrives as 1.
  ASSERT_EQ(log.pushed.size(), 2u);
  EXPECT_EQ(log.pushed[0], std::make_pair(RoutingTrigger::Play, 0));
  EXPECT_EQ(log.pushed[1], std::make_pair(RoutingTrigger::Hold, 3));
  // Three idle frames push nothing, because an unchanged cell is not sent again.
  r.runFrames(3);
  EXPECT_EQ(log.pushed.size(), 2u);  // pushed once per change

  // Rendering disabled: the tick still flushes (App::frame runs its first step only).
  stopRendering();
  shellSetRecordTriggerState(true);
  shellSetScaleLockTriggerState(false);
  // appFrame is called directly with rendering stopped; the two new changes still reach the log as
  // entries 2 and 3.
  appFrame(r.now());
  ASSERT_EQ(log.pushed.size(), 4u);
  EXPECT_EQ(log.pushed[2], std::make_pair(RoutingTrigger::Record, 1));
  EXPECT_EQ(log.pushed[3], std::make_pair(RoutingTrigger::ScaleLock, 0));
  // Rendering is restored and the sink cleared, so the audio side keeps no pointer to this
  // stack-local log after the test returns.
  startRendering();
  r.delegate().audio()->setTriggerSink(nullptr);
}

TEST(AppLaunch, RenderingDisabledFrameLeavesCommandsQueued) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  // One touch begin queues one command; a frame with rendering stopped leaves it queued, and the
  // next rendering frame drains it.
  appTouchBegan(0, r.now(), 50, 50, 0, 0, false, 1);
  stopRendering();
  appFrame(r.now());
  EXPECT_EQ(mainWindow->queuedCommands(), 1u);
  startRendering();
  appFrame(r.now());
  EXPECT_EQ(mainWindow->queuedCommands(), 0u);
  // The touch is ended and run so it does not stay held.
  appTouchEnded(0, r.now(), 50, 50, 0, 0, false);
  appFrame(r.now());
}

TEST(AppLaunch, QuittingResignsBackgroundsTerminatesAndStopsAudio) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  r.runFrames(5);
  const int64_t rendered = r.device().renderedFrames();
  std::string error;
  // On failure the error text is streamed into the assertion message.
  ASSERT_TRUE(r.finish(error)) << error;
  EXPECT_EQ(r.delegate().lifeCycle().state(), AppState::Terminated);
  EXPECT_FALSE(renderingEnabled);
  EXPECT_FALSE(r.delegate().glView().isAnimating());
  EXPECT_FALSE(r.device().isOpen());
  // The rendered count still equals the value read before finish, so neither quitting nor a later
  // display frame renders any more audio.
  r.device().advanceDisplayFrame();
  EXPECT_EQ(r.device().renderedFrames(), rendered);
}

TEST(AppLaunch, TextReachesTheCoreOnlyWhileAPromptAsks) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  r.runFrames(1);
  std::string error;
  ScriptCommand text;
  text.op = ScriptOp::Text;
  text.text = "ab";
  // With no prompt asking, typed text queues nothing for the window.
  ASSERT_TRUE(r.execute(text, error));
  EXPECT_EQ(mainWindow->queuedCommands(), 0u);
  // Once a text field is enabled, the two characters and the backspace give three queued commands,
  // one each.
  shellEnableTextField(nullptr);
  ASSERT_TRUE(r.execute(text, error));
  ScriptCommand back;
  back.op = ScriptOp::Backspace;
  ASSERT_TRUE(r.execute(back, error));
  EXPECT_EQ(mainWindow->queuedCommands(), 3u);
  // The prompt is closed and a frame drains the queued text commands.
  shellDisableTextField();
  r.runFrames(1);
}

TEST(AppLaunch, ScriptMidiArrivesAtTheInputPort) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  ASSERT_NE(midiIn, nullptr);
  ASSERT_NE(midiOut, nullptr);
  std::string error;
  ScriptCommand midi;
  midi.op = ScriptOp::Midi;
  // A note-on followed by two bytes under running status: the port splits them into two messages,
  // the second reusing status 0x90 with velocity 0.
  midi.bytes = {0x90, 0x3C, 0x7F, 0x3C, 0x00};
  ASSERT_TRUE(rig.runner->execute(midi, error));
  MidiMessage got[4];
  const int n = midiIn->readMessages(got, 4);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(got[0].status, 0x90);
  EXPECT_EQ(got[0].data1, 0x3C);
  EXPECT_EQ(got[1].data2, 0x00);
}

TEST(AppLaunch, FrameIntervalAndAudioResetFromTheSetupPage) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  GlView& view = r.delegate().glView();
  // An interval of 2 draws every second frame, so ten frames add five drawn frames; 0 is refused
  // and the interval stays 2.
  view.setAnimationFrameInterval(2);
  view.setAnimationFrameInterval(0);  // ignored
  EXPECT_EQ(view.animationFrameInterval(), 2);
  const int drawn = view.framesDrawn();
  r.runFrames(10);
  EXPECT_EQ(view.framesDrawn(), drawn + 5);
  // The interval goes back to 1 so later frames draw one each.
  view.setAnimationFrameInterval(1);

  // The sample-rate and buffer lists restart audio through the bridge...
  const int opens = r.device().openCount();
  // Stdout is captured around the resets and discarded when capture ends.
  testing::internal::CaptureStdout();
  shellResetAudio();
  EXPECT_EQ(r.device().openCount(), opens + 1);
  EXPECT_TRUE(r.device().isRunning());
  // ...except while an inter-app host is connected.
  std::string error;
  ScriptCommand host;
  host.op = ScriptOp::HostMidi;
  host.bytes = {0xB0, 0x01, 0x40};
  // Host MIDI connects an inter-app host, and the second reset then opens nothing, so the open
  // count stays at opens + 1.
  ASSERT_TRUE(r.execute(host, error));
  EXPECT_TRUE(r.delegate().audio()->isInterappConnected());
  shellResetAudio();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.device().openCount(), opens + 1);
}

TEST(AppLaunch, BatteryAndAccelerometerCommandsReachTheCore) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  EXPECT_FLOAT_EQ(mainApp->batteryLevel, -1.0f);  // no battery in a headless run
  std::string error;
  ScriptCommand battery;
  battery.op = ScriptOp::Battery;
  battery.level = 0.5f;
  ASSERT_TRUE(r.execute(battery, error));
  EXPECT_FLOAT_EQ(mainApp->batteryLevel, 0.5f);
  ScriptCommand accel;
  accel.op = ScriptOp::Accel;
  accel.x = 0.1f;
  accel.y = -0.9f;
  accel.z = 0.2f;
  ASSERT_TRUE(r.execute(accel, error));
  // Only the y axis is checked, read from the synth's atomic target.
  EXPECT_FLOAT_EQ(mainSynth->accelTargetY.load(), -0.9f);
}

TEST(AppLaunch, PortAndHostMidiStartEngineNotes) {
  struct Case {
    ScriptOp op;
    int note;
  };
  // Each case builds its own rig, so the port path and the host path each start from a fresh
  // launch; 0x64 is the velocity.
  for (Case c : {Case{ScriptOp::Midi, 0x45}, Case{ScriptOp::HostMidi, 0x48}}) {
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    std::string error;
    ScriptCommand midi;
    midi.op = c.op;
    midi.bytes = {0x90, uint8_t(c.note), 0x64};
    ASSERT_TRUE(rig.runner->execute(midi, error));
    rig.runner->runFrames(2);  // the engine polls both queues at its next block
    bool sounding = false;
    // Any voice holding the note counts as sounding.
    for (const Voice& v : mainSynth->voices) sounding = sounding || v.note == c.note;
    EXPECT_TRUE(sounding) << c.note;
  }
}

TEST(AppLaunch, ScriptMidiIsStampedOnTheRunsFrameClock) {
  HeadlessRig rig;
  LAUNCH_OR_SKIP(rig);
  HeadlessRunner& r = *rig.runner;
  std::string error;
  ScriptCommand tick;
  tick.op = ScriptOp::Midi;
  tick.bytes = {0xF8};
  // Read straight after each line, before a frame lets the engine poll the port.
  r.runFrames(12);
  ASSERT_TRUE(r.execute(tick, error));
  MidiMessage got[2];
  // Exactly one message is read each time, so the earlier read took the first clock byte off the
  // port.
  ASSERT_EQ(midiIn->readMessages(got, 2), 1);
  EXPECT_DOUBLE_EQ(got[0].timestamp, 12.0 / 60.0);
  r.runFrames(6);
  ASSERT_TRUE(r.execute(tick, error));
  ASSERT_EQ(midiIn->readMessages(got, 2), 1);
  EXPECT_DOUBLE_EQ(got[0].timestamp, 18.0 / 60.0);
}
