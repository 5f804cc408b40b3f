// The audio object of the shell: plays the engine through the session's output device,
// has the engine rates follow what the device grants, and reacts to the life cycle,
// interruptions, route changes, media-services resets and stream-format changes.
//
// Where the platform had an output unit, we have the session's AudioDevice: "instantiate"
// is the device being open, "initialise" installs the render callback, "start" and "stop"
// run and pause it, "dispose" closes it.
#pragma once

#include "platform/DeviceAudioSession.h"

#include <functional>
#include <utility>

class Mutex;

// The host triggers whose state the core reports (the routing service fills them later).
enum class RoutingTrigger { Play, Record, Overdub, ScaleLock, Hold };

class RoutingTriggerSink {
 public:
  virtual ~RoutingTriggerSink() = default;
  virtual void setTriggerState(RoutingTrigger trigger, int state) = 0;
};

// Main thread only, except where noted.
class AudioIO {
 public:
  // `inBackground` tells whether the application is in the background state;
  // `engineLock` gives the engine's event lock for the rate swap (may give null).
  AudioIO(DeviceAudioSession& session, std::function<bool()> inBackground,
          std::function<Mutex*()> engineLock);
  ~AudioIO();

  void startIO(bool publish);
  void resetIO();
  void resetAudioUnits();
  void setAudioSessionActive();
  void setAudioSessionInActive();

  // The app's side: whether audio keeps running in the background (the setup switch), and
  // where an inter-app host's connection is reported. The shell installs them; unset, the
  // device stops in the background and the connection is not reported.
  void setAppHooks(std::function<bool()> backgroundAudio,
                   std::function<void(bool)> interAppConnected) {
    _backgroundAudio = std::move(backgroundAudio);
    _interAppConnectedHook = std::move(interAppConnected);
  }

  // Life-cycle observers.
  void appHasGoneInBackground();
  void appHasGoneForeground();
  void appBecameActive();

  // Session events. Interruption type 1 = began; route-change reasons 1 (new device),
  // 2 (old device gone) and 4 (override) reset the device, others are ignored.
  void handleInterruption(int type);
  void handleMediaServicesReset();
  void handleRouteChange(int reason);
  // The device's stream format changed (its rate may differ from the applied format).
  void streamFormatChanged();
  // An inter-app host connected or disconnected.
  void interappConnectivityChanged(bool connected);

  bool isInterappConnected() const { return _interAppConnected; }
  bool prepared() const { return _prepared; }
  bool inForeground() const { return _inForeground; }
  // The sample rate of the format applied to the device.
  double formatSampleRate() const { return _formatRate; }
  DeviceAudioSession& session() { return _session; }

  // The routing triggers; none until the routing service exists (states are then dropped).
  void setTriggerSink(RoutingTriggerSink* sink) { _triggers = sink; }
  void setTriggerState(RoutingTrigger trigger, int state);

  // Stops and closes the device; after it returns no render callback runs. Called before the
  // program leaves main.
  void shutdown();

 private:
  std::function<bool()> _backgroundAudio;
  std::function<void(bool)> _interAppConnectedHook;
  bool step(const char* message, bool ok, const std::string& detail);
  void setupAudioUnitOutputProperties();
  bool startDevice(const char* message);
  void updateRates();

  DeviceAudioSession& _session;
  std::function<bool()> _inBackground;
  std::function<Mutex*()> _engineLock;
  RoutingTriggerSink* _triggers = nullptr;
  bool _inForeground = false;
  bool _isBeingReset = false;
  bool _prepared = false;
  bool _interAppConnected = false;
  double _formatRate = 0;
};
