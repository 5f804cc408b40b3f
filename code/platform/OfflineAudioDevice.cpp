// Headless audio device, pumped by the frame loop.
#include "platform/OfflineAudioDevice.h"

#include <algorithm>

OfflineAudioDevice::OfflineAudioDevice(double hardwareRate, int hardwareBufferFrames)
    : _hardwareRate(hardwareRate), _hardwareFrames(hardwareBufferFrames) {}

bool OfflineAudioDevice::open(double sampleRate, int bufferFrames, std::string&) {
  // A positive hardware value overrides the request. The frame count is then clamped to 1..4096,
  // so a request of 10000 frames gets 4096.
  _grantedRate = _hardwareRate > 0 ? _hardwareRate : sampleRate;
  _grantedFrames = _hardwareFrames > 0 ? _hardwareFrames : bufferFrames;
  _grantedFrames = std::clamp(_grantedFrames, 1, 4096);
  _buffer.assign(size_t(_grantedFrames) * 2, 0.0f);
  _open = true;
  // Reopening leaves the device stopped and drops any owed fraction of a buffer.
  _running = false;
  _owedFrames = 0;
  ++_opens;
  return true;
}

bool OfflineAudioDevice::start(std::string& error) {
  if (!_open) {
    error = "the audio device is not open";
    return false;
  }
  // Only a change from stopped to running counts as a start, so repeated starts count once.
  if (!_running) ++_starts;
  _running = true;
  return true;
}

void OfflineAudioDevice::stop() {
  if (_running) ++_stops;
  _running = false;
  // The fraction owed is dropped, so a restart renders nothing until a whole buffer is owed again.
  _owedFrames = 0;
}

void OfflineAudioDevice::close() {
  stop();
  _open = false;
}

void OfflineAudioDevice::setHardwareRate(double rate) {
  _hardwareRate = rate;
  // While closed, only the stored hardware rate changes, and the next open() grants it.
  if (_open) _grantedRate = rate;
}

void OfflineAudioDevice::advanceDisplayFrame(double displayRate) {
  if (!_running || _grantedRate <= 0) return;
  // At 48000 Hz and 60 frames per second, 800 frames are owed per display frame. With 256-frame
  // buffers, the first call renders 3 buffers (768 frames) and keeps 32 owed, and the next renders
  // 3 more from 832.
  _owedFrames += _grantedRate / displayRate;
  // The loop re-checks _running for each buffer, so it ends as soon as the device stops, even in
  // the middle of a display frame.
  while (_running && _owedFrames >= _grantedFrames) {
    _owedFrames -= _grantedFrames;
    if (_callback) {
      _callback(_grantedFrames, _buffer.data());
    } else {
      // Without a callback the buffer is zeroed, so the sink and the counters still see silent
      // buffers.
      std::fill(_buffer.begin(), _buffer.end(), 0.0f);
    }
    ++_callbacks;
    _rendered += _grantedFrames;
    if (_sink) _sink(_buffer.data(), _grantedFrames);
  }
}
