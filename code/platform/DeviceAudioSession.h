// The audio session of the Linux shell: activating it opens the output device at the
// preferred rate and buffer, and what the device grants is what the engine rates follow.
// Where the device cannot open (no sound card), the session runs on a silent null device.
#pragma once

#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/NullAudioDevice.h"

#include <memory>

class DeviceAudioSession : public AudioSession {
 public:
  // `device` is the real output (SDL or offline). Main thread only.
  explicit DeviceAudioSession(std::unique_ptr<AudioDevice> device);
  ~DeviceAudioSession() override;

  void setPreferredSampleRate(double hz) override { _preferredRate = hz; }
  void setPreferredIoBufferDuration(double seconds) override { _preferredDuration = seconds; }
  // true: opens the device (paused) when it is not open, falling back to the null device with
  // an "Error: ..." line; false: stops and closes it.
  bool setActive(bool active) override;
  double sampleRate() const override;
  double ioBufferDuration() const override;

  // The device in use: the real one, or the null device after the real one failed to open.
  AudioDevice& device() { return *_current; }
  AudioDevice& realDevice() { return *_device; }
  bool onNullDevice() const { return _current == &_null; }

 private:
  std::unique_ptr<AudioDevice> _device;
  NullAudioDevice _null;
  AudioDevice* _current;
  double _preferredRate = 44100.0;
  double _preferredDuration = 256.0 / 44100.0;
};
