// The headless shell: no window and no sound card. An EGL surface, the offline audio device
// pumped once per frame (so every run is the same), and the script's commands in order.
#pragma once

#include "shell/AppDelegate.h"
#include "shell/EglSurface.h"
#include "shell/HeadlessScript.h"
#include "platform/OfflineAudioDevice.h"
#include "shell/ProgramOptions.h"

#include <functional>
#include <memory>
#include <string>

class WavOutFile;

// Main thread only. One runner per process (the core's singletons live until it ends).
class HeadlessRunner {
 public:
  explicit HeadlessRunner(const ProgramOptions& options);
  ~HeadlessRunner();

  // Before launch: the MIDI input to hand the app in place of the loopback bus's (a test's
  // client on a private JACK server). Null keeps the loopback's.
  void useMidiInput(std::unique_ptr<MidiInput> input) { _midiInput = std::move(input); }
  // The same for the MIDI output.
  void useMidiOutput(std::unique_ptr<MidiOutput> output) { _midiOutput = std::move(output); }
  // Opens the surface, launches the app and makes it active. False with a message.
  bool launch(std::string& error);
  // Frames at 60 per second of script time: a drawn frame while animating, and the frame's
  // share of audio whenever the device runs. Stops early at a quit signal.
  void runFrames(long long count);
  // Runs one command. False with a message when it fails (a screenshot that cannot be written).
  bool execute(const ScriptCommand& command, std::string& error);
  // A quit command ran, or a quit signal came (also while launching).
  bool quitRequested() const;
  // Quits as the platform would (resign, background, terminate), stops the audio device and
  // writes the final screenshot and the WAV file. False with a message when one fails.
  bool finish(std::string& error);

  bool screenshot(const std::string& path, std::string& error);

  AppDelegate& delegate() { return *_delegate; }
  OfflineAudioDevice& device() { return *_device; }
  // Script time in seconds: frames run / 60.
  double now() const { return double(*_frames) / 60.0; }

 private:
  void hostMidi(const std::vector<uint8_t>& bytes);
  void portMidi(const std::vector<uint8_t>& bytes);

  ProgramOptions _options;
  EglSurface _surface;
  OfflineAudioDevice* _device = nullptr;  // owned by the delegate's audio session
  std::unique_ptr<AppDelegate> _delegate;
  std::unique_ptr<WavOutFile> _wav;
  float _battery = -1.0f;
  // Frames run. Shared with the MIDI input's clock, which the app keeps after this runner.
  std::shared_ptr<long long> _frames = std::make_shared<long long>(0);
  bool _quit = false;
  bool _finished = false;
  std::unique_ptr<MidiInput> _midiInput;  // until launch
  std::unique_ptr<MidiOutput> _midiOutput;  // until launch
};

// Cuts a byte string into MIDI messages (running status kept, system exclusive skipped,
// incomplete messages dropped) and hands each to `message`.
void splitMidiMessages(const std::vector<uint8_t>& bytes,
                       const std::function<void(const uint8_t*, size_t)>& message);

// The whole headless run of `tessaro --headless`: returns the exit status (0 done, 1 failure,
// 2 a bad script, with its line number on standard error).
int runHeadless(const ProgramOptions& options);
