// The audio object over the offline device: start-up, resets, session events and the silent
// fallback, with the engine rates following what the device grants.
#include "platform/AudioIO.h"

#include "App.h"
#include "dsp/AudioRender.h"
#include "dsp/EngineRates.h"
#include "platform/OfflineAudioDevice.h"

#include <gtest/gtest.h>

namespace {

// A sound card that is not there.
class MissingDevice : public AudioDevice {
 public:
  const char* kind() const override { return "missing"; }
  // Open always fails and fills in the error; AudioIO prints that text inside the parentheses of
  // the stderr line checked in the last test, and the session then runs on its null device.
  bool open(double, int, std::string& error) override {
    error = "no such device";
    return false;
  }
  double grantedSampleRate() const override { return 0; }
  int grantedBufferFrames() const override { return 0; }
  void setRenderCallback(AudioRenderCallback) override {}
  bool start(std::string& error) override {
    error = "not open";
    return false;
  }
  void stop() override {}
  void close() override {}
  bool isOpen() const override { return false; }
  bool isRunning() const override { return false; }
};

// Members are built in declaration order: device, then session taking ownership of it, then
// background, then audio, whose background callback reads the flag through this; device stays a
// non-owning pointer, valid as long as session lives.
struct Rig {
  OfflineAudioDevice* device;
  DeviceAudioSession session;
  bool background = false;
  AudioIO audio;

  explicit Rig(double rate = 48000, int frames = 256)
      : device(new OfflineAudioDevice(rate, frames)),
        session(std::unique_ptr<AudioDevice>(device)),
        audio(session, [this] { return background; }, [] { return static_cast<Mutex*>(nullptr); }) {
    // SR, N, ControlSteps and NStep are globals, reset here and again in the destructor so one
    // test's granted rates never carry into the next.
    resetAudioRatesToDefaults();
    // The background-audio hook reads the global backgroundAudio, which is then cleared so each
    // Rig starts with background audio off.
    audio.setAppHooks([] { return backgroundAudio; }, nullptr);
    backgroundAudio = false;
  }
  ~Rig() { resetAudioRatesToDefaults(); }
};

}  // namespace

TEST(AudioIO, StartIOOpensStartsAndFollowsTheGrantedRate) {
  // Capture begins before startIO so the log of every device step and the rate line both land in
  // out.
  testing::internal::CaptureStdout();
  Rig rig(96000, 1024);
  rig.audio.startIO(true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(rig.audio.prepared());
  EXPECT_TRUE(rig.device->isRunning());
  EXPECT_EQ(SR, 96000.0f);
  EXPECT_EQ(N, 1024);
  // The granted 1024 frames split into ControlSteps blocks of NStep frames: 4 × 256 = 1024.
  EXPECT_EQ(ControlSteps, 4);
  EXPECT_EQ(NStep, 256);
  EXPECT_EQ(rig.audio.formatSampleRate(), 96000.0);
  // Each device step reports itself, in order.
  const char* steps[] = {"startIO> Instantiate Remote AudioUnit", "startIO> Enable Trunk IO",
                         "startIO> Set Render Callback", "startIO> Initialize Output AudioUnit",
                         "startIO> Start Output AudioUnit"};
  // at moves to each step as it is found, so a step logged before the previous one fails its
  // search.
  size_t at = 0;
  for (const char* s : steps) {
    size_t found = out.find(std::string(s) + "\n", at);
    ASSERT_NE(found, std::string::npos) << s;
    at = found;
  }
  EXPECT_NE(out.find("SR=96000.000000 N=1024 ControlSteps=4 NStep=256\n"), std::string::npos);
}

TEST(AudioIO, StartInTheBackgroundPreparesWithoutStarting) {
  Rig rig;
  rig.background = true;
  rig.audio.startIO(true);
  EXPECT_TRUE(rig.audio.prepared());
  EXPECT_TRUE(rig.device->isOpen());
  EXPECT_FALSE(rig.device->isRunning());
}

TEST(AudioIO, RouteChangesOfReasonOneTwoFourRestartTheDevice) {
  struct Case {
    int reason;
    bool restarts;
  };
  // Each case gets a fresh Rig, so the stop and start counts belong to that reason alone; reasons
  // 3 and 8 must leave the running device untouched.
  for (Case c : {Case{1, true}, Case{2, true}, Case{4, true}, Case{3, false}, Case{8, false}}) {
    Rig rig;
    testing::internal::CaptureStdout();
    rig.audio.startIO(true);
    // Counted after startIO so only starts caused by the route change are compared.
    const int starts = rig.device->startCount();
    rig.audio.handleRouteChange(c.reason);
    // Ends the capture; the log is not checked here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rig.device->startCount() - starts, c.restarts ? 1 : 0) << c.reason;
    EXPECT_EQ(rig.device->stopCount(), c.restarts ? 1 : 0) << c.reason;
    EXPECT_TRUE(rig.device->isRunning());
    EXPECT_TRUE(rig.audio.prepared());
  }
}

TEST(AudioIO, MediaResetReopensTheDeviceAndStartsIt) {
  Rig rig;
  testing::internal::CaptureStdout();
  rig.audio.startIO(true);
  rig.background = true;  // a reset starts the device even in the background
  rig.audio.handleMediaServicesReset();
  testing::internal::GetCapturedStdout();
  // A reset opens the device a second time rather than only restarting it.
  EXPECT_EQ(rig.device->openCount(), 2);
  EXPECT_EQ(rig.device->startCount(), 2);
  EXPECT_TRUE(rig.device->isRunning());
  EXPECT_TRUE(rig.audio.prepared());
}

TEST(AudioIO, FormatChangeRecomputesTheRatesAndRestarts) {
  Rig rig(44100, 256);
  testing::internal::CaptureStdout();
  rig.audio.startIO(true);
  // At 256 frames and 44100 Hz the split is 2 × 128; at 96000 Hz the same 256 frames become 1 ×
  // 256.
  EXPECT_EQ(NStep, 128);
  rig.device->setHardwareRate(96000);
  rig.audio.streamFormatChanged();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(SR, 96000.0f);
  EXPECT_EQ(NStep, 256);
  EXPECT_EQ(ControlSteps, 1);
  EXPECT_EQ(rig.audio.formatSampleRate(), 96000.0);
  EXPECT_EQ(rig.device->startCount(), 2);
  EXPECT_NE(out.find("SR=96000.000000 N=256 ControlSteps=1 NStep=256\n"), std::string::npos);
  // The same format again changes nothing.
  rig.audio.streamFormatChanged();
  // A call with an unchanged rate must not start the device a third time.
  EXPECT_EQ(rig.device->startCount(), 2);
}

TEST(AudioIO, BackgroundStopsUnlessBackgroundAudioIsOn) {
  for (bool keep : {false, true}) {
    Rig rig;
    testing::internal::CaptureStdout();
    rig.audio.startIO(true);
    // Set after startIO, so it only bears on the background decision.
    backgroundAudio = keep;
    rig.audio.appHasGoneInBackground();
    EXPECT_EQ(rig.device->isRunning(), keep);
    rig.audio.appHasGoneForeground();
    rig.audio.appBecameActive();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rig.device->isRunning());
    // Cleared so the next iteration and later tests start without background audio.
    backgroundAudio = false;
  }
}

TEST(AudioIO, InterruptionSilencesUntilActiveAgain) {
  Rig rig;
  testing::internal::CaptureStdout();
  rig.audio.startIO(true);
  rig.audio.handleInterruption(0);  // an end: not handled
  EXPECT_TRUE(rig.device->isRunning());
  // Reason 1 stops the device; it stays stopped until appBecameActive starts it again.
  rig.audio.handleInterruption(1);
  EXPECT_FALSE(rig.device->isRunning());
  rig.audio.appBecameActive();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(rig.device->isRunning());
}

TEST(AudioIO, ShutdownLeavesNoCallbackRunning) {
  Rig rig;
  testing::internal::CaptureStdout();
  rig.audio.startIO(true);
  testing::internal::GetCapturedStdout();
  rig.audio.shutdown();
  EXPECT_FALSE(rig.device->isRunning());
  EXPECT_FALSE(rig.device->isOpen());
  // A frame is advanced after shutdown, and the callback count must stay zero.
  rig.device->advanceDisplayFrame();
  EXPECT_EQ(rig.device->callbackCount(), 0);
}

TEST(AudioIO, NoOutputDeviceRunsOnTheSilentNullDevice) {
  // No Rig here, so the rate globals are reset by hand before the fallback rate is checked against
  // them.
  resetAudioRatesToDefaults();
  DeviceAudioSession session(std::make_unique<MissingDevice>());
  AudioIO audio(session, [] { return false; }, [] { return static_cast<Mutex*>(nullptr); });
  // Both streams are captured: the failed open is reported on stderr, the start-up steps on
  // stdout.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  audio.startIO(true);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error: startIO> Open Audio Output Device (no such device)\n"),
            std::string::npos);
  EXPECT_TRUE(session.onNullDevice());
  EXPECT_TRUE(audio.prepared());
  EXPECT_TRUE(session.device().isRunning());
  // On the null device the rate is 44100.
  EXPECT_EQ(SR, 44100.0f);
  audio.shutdown();
  EXPECT_FALSE(session.device().isRunning());
}
