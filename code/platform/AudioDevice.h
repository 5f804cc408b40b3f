// Audio output device: one stereo float stream driven by a render callback. Backends:
// SdlAudioDevice (the sound card), NullAudioDevice (silent, paced by a timer) and
// OfflineAudioDevice (headless, pumped by the frame loop).
#pragma once

#include <string>

// The device's render callback: fills `frames` interleaved stereo float frames (2 x frames
// floats). Called on the device's thread (the calling thread for the offline device).
using AudioRenderCallback = int (*)(int frames, float* output);

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // A short name for messages ("SDL", "null", "offline").
  virtual const char* kind() const = 0;

  // Opens the device for interleaved stereo float at the requested rate and buffer, paused.
  // Main thread. On failure returns false with the device's own error text.
  virtual bool open(double sampleRate, int bufferFrames, std::string& error) = 0;
  // What the device granted (valid while open).
  virtual double grantedSampleRate() const = 0;
  virtual int grantedBufferFrames() const = 0;

  // Main thread; takes effect for the next callback.
  virtual void setRenderCallback(AudioRenderCallback callback) = 0;

  // Main thread. start: callbacks begin; stop: callbacks end, and no callback is running
  // when it returns. close: stops and releases the device.
  virtual bool start(std::string& error) = 0;
  virtual void stop() = 0;
  virtual void close() = 0;

  virtual bool isOpen() const = 0;
  virtual bool isRunning() const = 0;
};

// Prints a failed device step as "Error: <message> (<detail>)" on standard error.
void printAudioError(const char* message, const std::string& detail);
// The same for a four-byte status code: the four bytes in quotes when all are printable
// (for example 'fmt?'), else the number in decimal.
void printOSStatus(int status, const char* message);
std::string formatOSStatus(int status);
