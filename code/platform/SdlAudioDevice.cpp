// SDL2 audio output device.
#include "platform/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

// Closes the device before releasing the audio subsystem, so SDL's audio thread is joined first;
// the subsystem is released only when open() brought it up.
SdlAudioDevice::~SdlAudioDevice() {
  close();
  if (_subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::sdlCallback(void* user, uint8_t* stream, int len) {
  auto* self = static_cast<SdlAudioDevice*>(user);
  // Each interleaved stereo float frame takes 8 bytes, so for example a 4096-byte request is 512
  // frames.
  const int frames = len / int(2 * sizeof(float));
  // The callback is read inside SDL's callback, which holds the device lock that setRenderCallback
  // also takes, so a half-assigned function is never read.
  AudioRenderCallback cb = self->_callback;
  if (cb) {
    cb(frames, reinterpret_cast<float*>(stream));
  } else {
    // With no callback the buffer is filled with silence: all-zero bytes are 0.0f samples.
    std::memset(stream, 0, size_t(len));
  }
}

bool SdlAudioDevice::open(double sampleRate, int bufferFrames, std::string& error) {
  // A second open keeps the rate and buffer granted the first time; the new request is ignored.
  if (_device) return true;
  if (!_subsystemUp) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    _subsystemUp = true;
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  // Rounded to the nearest integer, so 44099.6 becomes 44100.
  want.freq = int(sampleRate + 0.5);
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = Uint16(bufferFrames);
  want.callback = &SdlAudioDevice::sdlCallback;
  want.userdata = this;
  SDL_AudioSpec have;
  SDL_zero(have);
  // The rate and the buffer may differ from the request: the engine follows what is granted.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (id == 0) {
    error = SDL_GetError();
    if (error.empty()) error = "no audio output device";
    return false;
  }
  _device = id;
  _rate = have.freq;
  _frames = have.samples;
  // SDL opens the device paused, so start() must be called before the callback runs.
  _running = false;
  return true;
}

void SdlAudioDevice::setRenderCallback(AudioRenderCallback callback) {
  if (_device) SDL_LockAudioDevice(_device);
  _callback = callback;
  if (_device) SDL_UnlockAudioDevice(_device);
}

bool SdlAudioDevice::start(std::string& error) {
  if (!_device) {
    error = "the audio device is not open";
    return false;
  }
  SDL_PauseAudioDevice(_device, 0);
  _running = true;
  return true;
}

void SdlAudioDevice::stop() {
  if (!_device) return;
  SDL_PauseAudioDevice(_device, 1);
  // Taking the device lock waits for a callback that is still running.
  SDL_LockAudioDevice(_device);
  SDL_UnlockAudioDevice(_device);
  _running = false;
}

void SdlAudioDevice::close() {
  if (!_device) return;
  SDL_CloseAudioDevice(_device);  // joins SDL's audio thread
  // Zero marks the device closed, so isOpen reports false and later calls to stop or close do
  // nothing.
  _device = 0;
  _running = false;
}
