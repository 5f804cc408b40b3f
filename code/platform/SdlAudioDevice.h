// The sound card through SDL2 audio: float interleaved stereo, the callback on SDL's thread.
#pragma once

#include "platform/AudioDevice.h"

#include <cstdint>
#include <functional>

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;

  const char* kind() const override { return "SDL"; }
  bool open(double sampleRate, int bufferFrames, std::string& error) override;
  double grantedSampleRate() const override { return _rate; }
  int grantedBufferFrames() const override { return _frames; }
  void setRenderCallback(AudioRenderCallback callback) override;
  bool start(std::string& error) override;
  void stop() override;
  void close() override;
  bool isOpen() const override { return _device != 0; }
  bool isRunning() const override { return _running; }

  // The SDL device id while open (0 when closed), to match SDL_AUDIODEVICEREMOVED events.
  uint32_t deviceId() const { return _device; }

 private:
  static void sdlCallback(void* user, uint8_t* stream, int len);

  uint32_t _device = 0;
  bool _subsystemUp = false;
  bool _running = false;
  double _rate = 0;
  int _frames = 0;
  AudioRenderCallback _callback = nullptr;
};
