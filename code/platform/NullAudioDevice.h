// Silent audio device for machines without a sound card: a timer thread calls the render
// callback at the pace of the granted buffer and throws the sound away, so the engine (MIDI,
// recorders, four-track) keeps running as it would with a card.
#pragma once

#include "platform/AudioDevice.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class NullAudioDevice : public AudioDevice {
 public:
  NullAudioDevice() = default;
  ~NullAudioDevice() override;

  const char* kind() const override { return "null"; }
  // Always opens; grants what is asked.
  bool open(double sampleRate, int bufferFrames, std::string& error) override;
  double grantedSampleRate() const override { return _rate; }
  int grantedBufferFrames() const override { return _frames; }
  void setRenderCallback(AudioRenderCallback callback) override;
  bool start(std::string& error) override;
  void stop() override;
  void close() override;
  bool isOpen() const override { return _open; }
  bool isRunning() const override { return _thread.joinable(); }

 private:
  void run();

  bool _open = false;
  double _rate = 0;
  int _frames = 0;
  std::atomic<AudioRenderCallback> _callback{nullptr};
  std::vector<float> _buffer;
  std::thread _thread;
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _stopRequested = false;
};
