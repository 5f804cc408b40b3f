// Audio session over an output device, with the silent fallback.
#include "platform/DeviceAudioSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

DeviceAudioSession::DeviceAudioSession(std::unique_ptr<AudioDevice> device)
    : _device(std::move(device)), _current(_device.get()) {}

DeviceAudioSession::~DeviceAudioSession() { setActive(false); }

bool DeviceAudioSession::setActive(bool active) {
  if (!active) {
    // Deactivation acts on whichever device is current, then points back at the real device, so
    // the next activation tries it again.
    _current->stop();
    _current->close();
    _current = _device.get();
    return true;
  }
  if (_current->isOpen()) return true;
  // The buffer in frames is duration × rate, rounded, and at least 1. The defaults give 256 /
  // 44100 × 44100 = 256.
  const int frames = std::max(1, int(std::lround(_preferredDuration * _preferredRate)));
  std::string error;
  _current = _device.get();
  if (_device->open(_preferredRate, frames, error)) return true;
  // No output device (a machine without a sound card, a CI runner): keep running silently.
  printAudioError("startIO> Open Audio Output Device", error);
  std::printf("startIO> No audio output device: running on the silent null device\n");
  // The fallback's result is what the caller gets, so true here means the null device opened, not
  // the real one.
  _current = &_null;
  return _null.open(_preferredRate, frames, error);
}

double DeviceAudioSession::sampleRate() const {
  return _current->isOpen() ? _current->grantedSampleRate() : _preferredRate;
}

double DeviceAudioSession::ioBufferDuration() const {
  // While closed, or with a granted rate that is not positive, the preferred duration is reported
  // rather than dividing by that rate.
  if (!_current->isOpen() || _current->grantedSampleRate() <= 0) return _preferredDuration;
  return _current->grantedBufferFrames() / _current->grantedSampleRate();
}
