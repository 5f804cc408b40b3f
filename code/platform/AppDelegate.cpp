// The application delegate: launch, life cycle and the platform side of the bridge.
#include "platform/AppDelegate.h"

#include "App.h"
#include "ui/TextFieldReturn.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kBatteryPeriodSeconds = 300.0;
}  // namespace

AppDelegate::AppDelegate(AppDelegateParts parts)
    : _parts(std::move(parts)),
      _textField(TextFieldOutputs{[](int key) { appKeyPressed(key); },
                                  [] { appKeyBackspace(); },
                                  &onTextFieldReturn,
                                  _parts.setKeyboardOn}) {}

AppDelegate::~AppDelegate() {
  shutdown();
  if (sharedAppDelegate() == this) setSharedAppDelegate(nullptr);
}

bool AppDelegate::didFinishLaunching() {
  // 1. The bridge reaches this delegate from now on.
  setSharedAppDelegate(this);
  _trace.push_back("delegate");
  // 2. The sharing service's client is configured here once it exists.
  // 3. The App and the documents layout.
  appCreate();
  if (_parts.seedGiven) std::srand(_parts.seed);
  _trace.push_back("appCreate");
  // 4. The MIDI clients the shell chose; the output client's virtual port.
  mainApp->adoptMidiClients(std::move(_parts.midiInput), std::move(_parts.midiOutput));
  mainApp->openMidiOutput();
  _trace.push_back("openMidiOutput");
  // 5. The GL view and its renderer, which initialises the core (App::init).
  _glView = std::make_unique<GlView>(*_parts.surface, _parts.clock);
  if (!_glView->createRenderer()) {
    std::fprintf(stderr, "Tessaro: cannot make the OpenGL ES context current\n");
    return false;
  }
  _trace.push_back("glView");
  // 6. The window shows; its first layout draws one frame.
  _glView->layoutSubviews();
  _trace.push_back("window");
  // 7. The audio object, started at once.
  _session = std::make_unique<DeviceAudioSession>(std::move(_parts.audioDevice));
  _audio = std::make_unique<AudioIO>(
      *_session, [this] { return _life.state() == AppState::Background; }, &appEngineLock);
  _audio->startIO(true);
  _trace.push_back("audio");
  // 8. The routing service's state delegate is set here once it exists.
  // 9. The hidden text field (made with this delegate).
  _trace.push_back("textField");
  // 10. The battery now, then every 300 seconds.
  updateBatteryLevel();
  _nextBatteryRead = (_parts.clock ? _parts.clock() : 0.0) + kBatteryPeriodSeconds;
  _trace.push_back("battery");
  // 11. The accelerometer.
  configureAccelerometer();
  _accelerometerOn = true;
  _trace.push_back("accelerometer");
  // 12./13. The copy service's affiliate code and the crash reporter: not part of this shell.
  return true;
}

void AppDelegate::willResignActive() {
  // Touches still down would never see their end: their notes would hang.
  _glView->endAllTouches();
  appSaveConfiguration();
  stopRendering();
  _parts.surface->finish();
  _glView->stopAnimation();
}

void AppDelegate::didEnterBackground() {
  _parts.surface->finish();
  if (_audio) _audio->appHasGoneInBackground();
}

void AppDelegate::willEnterForeground() {
  if (_audio) _audio->appHasGoneForeground();
}

void AppDelegate::didBecomeActive() {
  startRendering();
  _glView->startAnimation();
  if (_audio) _audio->appBecameActive();
}

void AppDelegate::willTerminate() {
  _accelerometerOn = false;
  if (_glView) {
    _glView->endAllTouches();
    _glView->stopAnimation();
  }
  // The routing service's resources are cleared here once it exists.
}

void AppDelegate::updateBatteryLevel() {
  appSetBatteryLevel(_parts.readBatteryLevel ? _parts.readBatteryLevel() : -1.0f);
}

void AppDelegate::pollBatteryTimer(double now) {
  if (now < _nextBatteryRead) return;
  _nextBatteryRead = now + kBatteryPeriodSeconds;
  updateBatteryLevel();
}

void AppDelegate::shutdown() {
  // The audio device first: once it is closed no render callback reads MIDI any more.
  if (_audio) _audio->shutdown();
  if (mainApp) mainApp->closeMidiPorts();
}

void AppDelegate::openManual() { std::printf("Tessaro: the manual is not available in this version.\n"); }
void AppDelegate::showSoundCloud() { std::printf("Tessaro: SoundCloud upload is not available in this version.\n"); }
void AppDelegate::showMediaPicker() { std::printf("Tessaro: importing from the music library is not available in this version.\n"); }
void AppDelegate::configureBluetoothMidi() { std::printf("Tessaro: Bluetooth MIDI pairing is not available in this version.\n"); }
void AppDelegate::showAudioCopy(const std::string&) { std::printf("Tessaro: AudioCopy is not available in this version.\n"); }
void AppDelegate::showAudioPaste(int) { std::printf("Tessaro: AudioPaste is not available in this version.\n"); }

void AppDelegate::resetAudio() {
  if (_audio && !_audio->isInterappConnected()) _audio->resetIO();
}

void AppDelegate::setTriggerState(int trigger, int state) {
  if (_audio && trigger >= 0 && trigger < kNumTriggerCells)
    _audio->setTriggerState(static_cast<RoutingTrigger>(trigger), state);
}
