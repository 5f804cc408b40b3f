// The audio object: start-up, resets and session events over the output device.
#include "platform/AudioIO.h"

#include "dsp/AudioRender.h"
#include "dsp/EngineRates.h"
#include "platform/SystemLog.h"

#include <cstdio>

AudioIO::AudioIO(DeviceAudioSession& session, std::function<bool()> inBackground,
                 std::function<Mutex*()> engineLock)
    : _session(session), _inBackground(std::move(inBackground)),
      _engineLock(std::move(engineLock)) {}

AudioIO::~AudioIO() { shutdown(); }

// Prints the message alone on success, or "Error: message (detail)" on failure, and passes `ok`
// back so a caller can act on it.
bool AudioIO::step(const char* message, bool ok, const std::string& detail) {
  if (ok) {
    std::printf("%s\n", message);
  } else {
    printAudioError(message, detail);
  }
  return ok;
}

void AudioIO::updateRates() {
  // With no lock function, or one that gives null, the rate swap runs without the engine's lock.
  updateAudioRates(_session, _engineLock ? _engineLock() : nullptr);
}

void AudioIO::setAudioSessionActive() {
  _session.setPreferredSampleRate(preferredSampleRate);
  systemLog("Set Sample Rate request=%d actual=%f", preferredSampleRate, _session.sampleRate());
  // The buffer length is asked for as a duration: 256 frames at 44100 Hz is about 5.8 ms.
  const float duration = float(preferredBufferSize) / float(preferredSampleRate);
  _session.setPreferredIoBufferDuration(duration);
  systemLog("Set Buffer duration %f", double(duration));
  // The session gives no status code here, so -1 is logged in its place.
  if (!_session.setActive(true)) systemLog("Error %ld, %s", -1L, "cannot activate the session");
  // The engine rates follow what the session granted, which may differ from the preferred values
  // just requested.
  updateRates();
}

void AudioIO::setAudioSessionInActive() { _session.setActive(false); }

// None of these steps acts on the device except the render callback; the rest only report whether
// the device is open.
void AudioIO::setupAudioUnitOutputProperties() {
  AudioDevice& device = _session.device();
  const bool open = device.isOpen();
  const std::string notOpen = "the audio device is not open";
  step("startIO> Enable Trunk IO", open, notOpen);
  step("startIO> Set Input Stream Format", open, notOpen);
  step("startIO> Set Output Stream Format", open, notOpen);
  device.setRenderCallback(&audioRenderProc);
  step("startIO> Set Render Callback", open, notOpen);
}

bool AudioIO::startDevice(const char* message) {
  std::string error;
  AudioDevice& device = _session.device();
  // Every start installs the engine's callback first, so each start path renders through
  // audioRenderProc.
  device.setRenderCallback(&audioRenderProc);
  const bool ok = device.start(error);
  if (message) step(message, ok, error);
  return ok;
}

void AudioIO::startIO(bool publish) {
  // Kept false during setup so appHasGoneInBackground and appBecameActive leave the device alone
  // until startIO has finished.
  _prepared = false;
  // With no background test installed, the app counts as in the foreground.
  _inForeground = !(_inBackground && _inBackground());
  systemLog("startIO> set session active");
  setAudioSessionActive();
  systemLog("startIO> SampleRate %f", double(SR));
  // Remembered so streamFormatChanged can tell whether the device's rate moved away from the
  // format applied here.
  _formatRate = SR;
  step("startIO> Instantiate Remote AudioUnit", _session.device().isOpen(),
       "no audio output device");
  setupAudioUnitOutputProperties();
  // Publishing as an inter-app instrument has no counterpart on this platform.
  (void)publish;
  systemLog("startIO> initializing audio");
  step("startIO> Initialize Output AudioUnit", _session.device().isOpen(),
       "the audio device is not open");
  systemLog("startIO> done initializing audio");
  // In the background the device stays paused, except during resetIO, which has to restart the
  // audio it stopped.
  if (_inForeground || _isBeingReset) {
    systemLog("startIO> Starting audio");
    startDevice("startIO> Start Output AudioUnit");
    systemLog("startIO> Done starting audio");
  }
  // The routing service (triggers, sender port) is activated here once it exists.
  _prepared = true;
}

void AudioIO::resetAudioUnits() {
  systemLog("Reset Audio Units.");
  _prepared = false;
  // Unlike resetIO, the device stays open here: it is only stopped, reconfigured and started
  // again.
  _session.device().stop();
  updateRates();
  _formatRate = SR;
  setupAudioUnitOutputProperties();
  startDevice(nullptr);
  // The rates are read again after the start, in case starting changed what the session reports.
  updateRates();
  _prepared = true;
}

void AudioIO::resetIO() {
  _prepared = false;
  // Makes startIO start the device even when the app is in the background.
  _isBeingReset = true;
  _session.device().stop();
  _session.device().close();
  setAudioSessionInActive();
  systemLog("Reset IO.");
  startIO(true);
  _isBeingReset = false;
}

void AudioIO::appHasGoneInBackground() {
  _inForeground = false;
  // When the background-audio switch is on, the device keeps playing.
  if (_backgroundAudio && _backgroundAudio()) return;
  // Before startIO has finished, the device is not stopped here.
  if (_prepared) _session.device().stop();
}

void AudioIO::appHasGoneForeground() {
  _inForeground = true;
  // The inter-app panel is shown again here on a platform that has one.
}

void AudioIO::appBecameActive() {
  // Does nothing until startIO has finished preparing the device.
  if (!_prepared) return;
  systemLog("Making sure the audio session and audio unit are active");
  setAudioSessionActive();
  startDevice(nullptr);
  updateRates();
}

void AudioIO::handleInterruption(int type) {
  // Only the start of an interruption is handled; its end and any other type are ignored.
  if (type != 1) return;
  systemLog("Audio interruption began, suspending sound engine.");
  setAudioSessionInActive();
}

void AudioIO::handleMediaServicesReset() {
  systemLog("Media services reset.");
  resetIO();
}

void AudioIO::handleRouteChange(int reason) {
  if (reason != 1 && reason != 2 && reason != 4) return;
  systemLog("Handle route change.");
  resetAudioUnits();
}

void AudioIO::streamFormatChanged() {
  systemLog("AudioUnitStreamFormatChangeDispatcher");
  updateRates();
  // A reset happens only when the rate really differs; resetAudioUnits then records the new rate
  // in _formatRate.
  if (double(SR) != _formatRate) {
    systemLog("Sample rate changed from %f to %f, re-initalizing Audio Units.", _formatRate,
              double(SR));
    resetAudioUnits();
  }
}

void AudioIO::interappConnectivityChanged(bool connected) {
  // Repeated reports of the same state are dropped, so the hook runs once per change.
  if (connected == _interAppConnected) return;
  _interAppConnected = connected;
  if (_interAppConnectedHook) _interAppConnectedHook(connected);
  if (connected) {
    systemLog("InterApp Connected");
    setAudioSessionActive();
    startDevice(nullptr);
  } else {
    systemLog("InterApp Disconnected");
  }
}

void AudioIO::setTriggerState(RoutingTrigger trigger, int state) {
  if (_triggers) _triggers->setTriggerState(trigger, state);
}

void AudioIO::shutdown() {
  // Cleared first so life-cycle events arriving after shutdown do not stop or start the device.
  _prepared = false;
  _session.device().stop();
  _session.device().close();
  _session.setActive(false);
}
