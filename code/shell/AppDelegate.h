// The application delegate of the Linux shell: the launch sequence in its fixed order, the
// life-cycle events, the battery and the accelerometer, the hidden text field, and the
// platform side of the shell bridge. Desktop and headless shells drive it alike.
#pragma once

#include "AppInterface.h"
#include "platform/AudioClipboard.h"
#include "platform/AudioIO.h"
#include "shell/GlView.h"
#include "platform/HiddenTextField.h"
#include "shell/LifeCycle.h"
#include "platform/ManualLauncher.h"
#include "platform/RoutingTriggers.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioDevice;

struct AppDelegateParts {
  GlSurface* surface = nullptr;                 // made and opened by the shell
  std::function<double()> clock;                // the one monotonic clock (seconds)
  std::unique_ptr<AudioDevice> audioDevice;     // SDL or offline
  std::function<float()> readBatteryLevel;      // 0..1, or -1 when there is none
  std::function<void(bool)> setKeyboardOn;      // the platform's text input on or off
  // The MIDI clients the shell chose (system ports or the loopback bus), handed to the app.
  std::unique_ptr<MidiInput> midiInput;
  std::unique_ptr<MidiOutput> midiOutput;
  bool seedGiven = false;                       // --seed: replaces the start-up seed
  uint32_t seed = 0;
  // The services: the desktop's text clipboard (an in-memory one when null), seconds since
  // the epoch for copy and upload names (the system clock when empty), whether a desktop
  // session shows the manual, and how a viewer is started (spawnDetached when empty).
  std::unique_ptr<DesktopClipboard> clipboard;
  std::function<long long()> wallClock;
  bool desktop = false;
  ProgramLauncher launcher;
};

// Main thread only.
class AppDelegate : public ShellDelegate, public LifeCycleTarget {
 public:
  explicit AppDelegate(AppDelegateParts parts);
  ~AppDelegate() override;

  // The launch sequence. False (with a message printed) when the GL view cannot be made.
  bool didFinishLaunching();

  // Life cycle (through LifeCycle, which keeps the platform's order).
  void willResignActive() override;
  void didEnterBackground() override;
  void willEnterForeground() override;
  void didBecomeActive() override;
  void willTerminate() override;
  LifeCycle& lifeCycle() { return _life; }

  // The battery is read at launch and then every 300 seconds of `now`.
  void updateBatteryLevel();
  void pollBatteryTimer(double now);
  // No accelerometer on a desktop; a headless run delivers values itself (appSetAcceleration).
  void configureAccelerometer() {}

  // Stops and closes the audio device (and with it every render callback) and the MIDI ports;
  // called before the program leaves main.
  void shutdown();

  // ShellDelegate.
  void openManual() override;
  void enableTextField(View* view) override { _textField.enable(view, false); }
  void enableNumericTextField(View* view) override { _textField.enable(view, true); }
  void disableTextField() override { _textField.disable(); }
  void showSoundCloud() override;
  void showMediaPicker() override;
  void resetAudio() override;
  void configureBluetoothMidi() override;
  void showAudioCopy(const std::string& path) override;
  void showAudioPaste(int target) override;
  void audioShareExport(const std::string& path, const std::string& name) override;
  void setTriggerState(int trigger, int state) override;

  // The song picker's answer: a file to import, or "" for cancel. Answers the open picker, or
  // the next one when none is open.
  void answerPicker(const std::string& file);
  bool pickerOpen() const { return _pickerOpen; }
  // Where the last paste request goes: false the phrase recorder, true the four-track.
  bool m4TrackMode() const { return _m4TrackMode; }
  RoutingTriggerRegistry& routingTriggers() { return _triggers; }
  DesktopClipboard& clipboard() { return *_parts.clipboard; }

  GlView& glView() { return *_glView; }
  AudioIO* audio() { return _audio.get(); }
  DeviceAudioSession* audioSession() { return _session.get(); }
  HiddenTextField& textField() { return _textField; }
  // The launch steps in the order they ran.
  const std::vector<std::string>& launchTrace() const { return _trace; }

 private:
  AppDelegateParts _parts;
  LifeCycle _life{*this};
  std::unique_ptr<GlView> _glView;
  std::unique_ptr<DeviceAudioSession> _session;
  std::unique_ptr<AudioIO> _audio;
  HiddenTextField _textField;
  double _nextBatteryRead = 0;
  bool _accelerometerOn = false;
  std::vector<std::string> _trace;
  RoutingTriggerRegistry _triggers;
  bool _m4TrackMode = false;
  bool _pickerOpen = false;
  bool _pickPending = false;
  std::string _pendingPick;
};
