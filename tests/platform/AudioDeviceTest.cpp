// Audio devices: status formatting, the offline device's lockstep, the null device.
#include "platform/AudioDevice.h"
#include "platform/NullAudioDevice.h"
#include "platform/OfflineAudioDevice.h"
#include "support/ChangeWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <unistd.h>

namespace {
std::atomic<int> gCalls{0};
std::atomic<int> gFrames{0};
// Woken at each call, for a test that waits for the device's thread.
std::atomic<ChangeWait*> gCallWake{nullptr};
// The thread that made the last call.
std::atomic<pid_t> gCallerTid{0};
int countingRender(int frames, float* out) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 0.25f;
  gCalls++;
  gFrames += frames;
  gCallerTid = gettid();
  if (ChangeWait* wake = gCallWake.load()) wake->poke();
  return 0;
}
}  // namespace

TEST(AudioDevice, StatusPrintsAsFourCharactersOrNumber) {
  EXPECT_EQ(formatOSStatus(0x666D743F), "'fmt?'");
  EXPECT_EQ(formatOSStatus(-50), "-50");
  EXPECT_EQ(formatOSStatus(0), "0");
  testing::internal::CaptureStderr();
  printOSStatus(0x666D743F, "startIO> Set Render Callback");
  printAudioError("startIO> Instantiate Remote AudioUnit", "no device");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: startIO> Set Render Callback ('fmt?')\n"
            "Error: startIO> Instantiate Remote AudioUnit (no device)\n");
}

TEST(AudioDevice, OfflineDeviceRendersEachFramesShare) {
  OfflineAudioDevice d(48000, 256);
  std::string error;
  ASSERT_TRUE(d.open(44100, 512, error));
  EXPECT_EQ(d.grantedSampleRate(), 48000);  // the hardware decides
  EXPECT_EQ(d.grantedBufferFrames(), 256);
  d.setRenderCallback(&countingRender);
  gCalls = 0;
  gFrames = 0;
  int captured = 0;
  d.setCaptureSink([&](const float* s, int frames) {
    EXPECT_EQ(s[0], 0.25f);
    captured += frames;
  });
  d.advanceDisplayFrame();  // not started: nothing
  EXPECT_EQ(gCalls, 0);
  ASSERT_TRUE(d.start(error));
  for (int i = 0; i < 60; ++i) d.advanceDisplayFrame();
  // One second at 48000 Hz in whole buffers of 256: 187 buffers, 128 frames still owed.
  EXPECT_EQ(gCalls, 187);
  EXPECT_EQ(d.renderedFrames(), 187 * 256);
  EXPECT_EQ(captured, 187 * 256);
  d.stop();
  d.advanceDisplayFrame();
  EXPECT_EQ(gCalls, 187);
  EXPECT_EQ(d.startCount(), 1);
  EXPECT_EQ(d.stopCount(), 1);
}

TEST(AudioDevice, OfflineDeviceGrantsTheRequestWithoutHardwareValues) {
  OfflineAudioDevice d(0, 0);
  std::string error;
  ASSERT_TRUE(d.open(96000, 1024, error));
  EXPECT_EQ(d.grantedSampleRate(), 96000);
  EXPECT_EQ(d.grantedBufferFrames(), 1024);
  d.setHardwareRate(44100);
  EXPECT_EQ(d.grantedSampleRate(), 44100);
  EXPECT_FALSE(OfflineAudioDevice(0, 0).start(error));  // not open
}

TEST(AudioDevice, NullDeviceCallsBackUntilStopped) {
  NullAudioDevice d;
  std::string error;
  ASSERT_TRUE(d.open(44100, 64, error));
  d.setRenderCallback(&countingRender);
  gCalls = 0;
  ChangeWait calls;
  gCallWake = &calls;
  ASSERT_TRUE(d.start(error));
  calls.until(std::chrono::seconds(20), [] { return gCalls >= 3; });
  const std::string caller = "/proc/self/task/" + std::to_string(gCallerTid.load());
  EXPECT_TRUE(pathExists(caller));  // the device's own thread, alive while it runs
  d.stop();
  gCallWake = nullptr;
  const int afterStop = gCalls;
  EXPECT_GE(afterStop, 3);
  // No call can come late: the thread that made the calls has ended by the time stop returns.
  EXPECT_FALSE(pathExists(caller));
  EXPECT_EQ(gCalls, afterStop);
  EXPECT_FALSE(d.isRunning());
  d.close();
  EXPECT_FALSE(d.isOpen());
}
