// Silent, timer-paced audio device.
#include "platform/NullAudioDevice.h"

#include <chrono>

NullAudioDevice::~NullAudioDevice() { close(); }

bool NullAudioDevice::open(double sampleRate, int bufferFrames, std::string&) {
  // A rate or buffer size of zero or less falls back to 44100 Hz or 256 frames. The buffer holds
  // two floats per frame, and it stays all zeros unless the callback writes into it.
  _rate = sampleRate > 0 ? sampleRate : 44100.0;
  _frames = bufferFrames > 0 ? bufferFrames : 256;
  _buffer.assign(size_t(_frames) * 2, 0.0f);
  _open = true;
  return true;
}

void NullAudioDevice::setRenderCallback(AudioRenderCallback callback) { _callback = callback; }

bool NullAudioDevice::start(std::string& error) {
  if (!_open) {
    error = "the audio device is not open";
    return false;
  }
  // Starting while the timer thread already runs succeeds without making a second thread.
  if (_thread.joinable()) return true;
  _stopRequested = false;
  _thread = std::thread(&NullAudioDevice::run, this);
  return true;
}

void NullAudioDevice::stop() {
  if (!_thread.joinable()) return;
  {
    // The flag is set under the mutex so that the wait in run() cannot miss it between testing its
    // predicate and sleeping.
    std::lock_guard<std::mutex> lock(_mutex);
    _stopRequested = true;
  }
  _wake.notify_all();
  _thread.join();
}

void NullAudioDevice::close() {
  stop();
  _open = false;
}

void NullAudioDevice::run() {
  using Clock = std::chrono::steady_clock;
  // One period is a buffer's duration: 256 frames at 44100 Hz is about 5.8 ms.
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double(_frames) / _rate));
  auto next = Clock::now();
  std::unique_lock<std::mutex> lock(_mutex);
  while (!_stopRequested) {
    // The lock is dropped while rendering so that stop() can set the flag without waiting for the
    // callback.
    lock.unlock();
    if (AudioRenderCallback cb = _callback.load()) cb(_frames, _buffer.data());
    lock.lock();
    next += period;
    // After a long stall (a suspended process) the timer starts afresh instead of catching up.
    if (Clock::now() - next > period * 8) next = Clock::now();
    _wake.wait_until(lock, next, [this] { return _stopRequested; });
  }
}
