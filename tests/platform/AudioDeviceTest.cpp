// Audio devices: status formatting, the offline device's lockstep, the null device.
#include "platform/AudioDevice.h"
#include "platform/NullAudioDevice.h"
#include "platform/OfflineAudioDevice.h"
#include "support/ChangeWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {
std::atomic<int> gCalls{0};
std::atomic<int> gFrames{0};
// Woken at each call, for a test that waits for the device's thread.
std::atomic<ChangeWait*> gCallWake{nullptr};
int countingRender(int frames, float* out) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 0.25f;
  gCalls++;
  gFrames += frames;
  if (ChangeWait* wake = gCallWake.load()) wake->poke();
  return 0;
}

// What the null device's thread did, seen from its own calls: the calls begun and ended, one
// call held until the test lets it go, and the thread's end (a thread-local's destructor runs in
// the thread as it exits, before a join of it returns).
struct DeviceThreadRecord {
  std::atomic<int> begun{0};
  std::atomic<int> ended{0};
  std::atomic<bool> threadEnded{false};
  std::mutex mutex;
  std::condition_variable released;
  bool holdNext = false;  // under mutex: the next call waits until let go
  bool held = false;
  bool letGo = false;
  ChangeWait* wake = nullptr;  // set before the device starts
};
DeviceThreadRecord* gRecord = nullptr;
struct ThreadEndMark {
  ~ThreadEndMark() {
    if (gRecord) gRecord->threadEnded = true;
  }
};
int recordingRender(int, float*) {
  thread_local ThreadEndMark mark;
  (void)mark;
  DeviceThreadRecord& r = *gRecord;
  r.begun++;
  {
    std::unique_lock<std::mutex> lock(r.mutex);
    if (r.holdNext) {
      r.holdNext = false;
      r.held = true;
      r.wake->poke();
      r.released.wait(lock, [&] { return r.letGo; });
    }
  }
  r.ended++;
  r.wake->poke();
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
  DeviceThreadRecord record;
  ChangeWait calls;
  record.wake = &calls;
  gRecord = &record;
  {
    NullAudioDevice d;
    std::string error;
    ASSERT_TRUE(d.open(44100, 64, error));
    d.setRenderCallback(&recordingRender);
    ASSERT_TRUE(d.start(error));
    EXPECT_TRUE(d.isRunning());
    ASSERT_TRUE(calls.until(std::chrono::seconds(20), [&] { return record.ended >= 3; }));
    EXPECT_FALSE(record.threadEnded);

    // stop() is asked for while a call is in progress: it returns only once that call has
    // ended and the thread that made it is gone, so no call can come after it.
    {
      std::lock_guard<std::mutex> lock(record.mutex);
      record.holdNext = true;
    }
    ASSERT_TRUE(calls.until(std::chrono::seconds(20), [&] {
      std::lock_guard<std::mutex> lock(record.mutex);
      return record.held;
    }));
    std::atomic<bool> stopping{false};
    int begunAtStop = -1, endedAtStop = -1;
    bool threadEndedAtStop = false;
    std::thread stopper([&] {
      stopping = true;
      calls.poke();
      d.stop();
      begunAtStop = record.begun;
      endedAtStop = record.ended;
      threadEndedAtStop = record.threadEnded;
    });
    ASSERT_TRUE(calls.until(std::chrono::seconds(20), [&] { return stopping.load(); }));
    {
      std::lock_guard<std::mutex> lock(record.mutex);
      record.letGo = true;
    }
    record.released.notify_all();
    stopper.join();
    EXPECT_GE(begunAtStop, 4);
    EXPECT_EQ(endedAtStop, begunAtStop) << "stop() returned while a call was in progress";
    EXPECT_TRUE(threadEndedAtStop) << "stop() returned before the device's thread had ended";
    EXPECT_EQ(record.begun, begunAtStop) << "a call came after stop() returned";
    EXPECT_FALSE(d.isRunning());
    d.close();
    EXPECT_FALSE(d.isOpen());
  }
  gRecord = nullptr;
}
