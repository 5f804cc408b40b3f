// Headless audio device: no thread and no card. The frame loop pumps it once per display frame
// with that frame's share of audio, so a headless run is the same every time.
#pragma once

#include "platform/AudioDevice.h"

#include <cstdint>
#include <functional>
#include <vector>

class OfflineAudioDevice : public AudioDevice {
 public:
  // The "hardware": rate and buffer granted whatever is asked (0 = grant the request).
  OfflineAudioDevice(double hardwareRate, int hardwareBufferFrames);

  const char* kind() const override { return "offline"; }
  bool open(double sampleRate, int bufferFrames, std::string& error) override;
  double grantedSampleRate() const override { return _grantedRate; }
  int grantedBufferFrames() const override { return _grantedFrames; }
  void setRenderCallback(AudioRenderCallback callback) override { _callback = callback; }
  bool start(std::string& error) override;
  void stop() override;
  void close() override;
  bool isOpen() const override { return _open; }
  bool isRunning() const override { return _running; }

  // One display frame passed at `displayRate` frames per second: while running, renders whole
  // buffers on the calling thread as long as the frame's share of audio allows.
  void advanceDisplayFrame(double displayRate = 60.0);

  // The hardware switches to another rate (takes effect at once while open, as a sound card's
  // stream format change would).
  void setHardwareRate(double rate);

  // Receives every rendered buffer (interleaved stereo), e.g. to write a WAV file.
  void setCaptureSink(std::function<void(const float*, int frames)> sink) {
    _sink = std::move(sink);
  }

  // Counters for tests and messages.
  int openCount() const { return _opens; }
  int startCount() const { return _starts; }
  int stopCount() const { return _stops; }
  int64_t renderedFrames() const { return _rendered; }
  int callbackCount() const { return _callbacks; }

 private:
  double _hardwareRate;
  int _hardwareFrames;
  double _grantedRate = 0;
  int _grantedFrames = 0;
  bool _open = false;
  bool _running = false;
  double _owedFrames = 0;
  AudioRenderCallback _callback = nullptr;
  std::function<void(const float*, int)> _sink;
  std::vector<float> _buffer;
  int _opens = 0, _starts = 0, _stops = 0, _callbacks = 0;
  int64_t _rendered = 0;
};
