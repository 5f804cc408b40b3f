// The application delegate: launch, life cycle and the platform side of the bridge.
#include "shell/AppDelegate.h"

#include "App.h"
#include "DocumentsLayout.h"
#include "platform/AudioExport.h"
#include "platform/BluetoothMidi.h"
#include "platform/DesktopFolders.h"
#include "platform/FileCopy.h"
#include "platform/ServiceAlert.h"
#include "AppImports.h"
#include "ui/FilePopup.h"
#include "ui/ImportBrowser.h"
#include "ui/TextFieldReturn.h"
#include "util/FileSystem.h"
#include "util/StringUtil.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
constexpr double kBatteryPeriodSeconds = 300.0;

void answerFromBrowser(const std::string& path) {
  if (auto* shell = dynamic_cast<AppDelegate*>(sharedAppDelegate())) shell->answerPicker(path);
}
void cancelFromBrowser() { answerFromBrowser(""); }
}  // namespace

AppDelegate::AppDelegate(AppDelegateParts parts)
    : _parts(std::move(parts)),
      _textField(TextFieldOutputs{[](int key) { appKeyPressed(key); },
                                  [] { appKeyBackspace(); },
                                  [](View* target) { appTextFieldReturn(target); },
                                  _parts.setKeyboardOn}) {
  if (!_parts.clipboard) _parts.clipboard = std::make_unique<MemoryClipboard>();
  if (!_parts.wallClock) _parts.wallClock = [] { return (long long)std::time(nullptr); };
  if (!_parts.launcher) _parts.launcher = spawnDetached;
}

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
  _audio->setAppHooks(appBackgroundAudio, appSetInterAppConnected);
  _audio->startIO(true);
  // The host's triggers, made once; the core's trigger states reach them from now on.
  _triggers.setPressHandler(appPressRoutingTrigger);
  _triggers.activate();
  _audio->setTriggerSink(&_triggers);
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
  appSaveConfigurationUnlessKept();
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

void AppDelegate::openManual() { openManualFile(resourceDir, _parts.desktop, _parts.launcher); }

void AppDelegate::showSoundCloud() {
  // No upload leaves this program: the sound is kept in "export" instead.
  std::string placed, error;
  const std::string name = "upload-" + fileTimeStamp(_parts.wallClock());
  if (!exportAudioCopy(documentsDir, appWorkFolder() + kClipboardFileName, name, placed, error)) {
    // The status line too: after a mix it said "finished rendering", and nothing was kept.
    appShowFourTrackFailure("export failed: " + systemReasonOf(error));
    showServiceAlert("Upload is not available in this version.",
                     "The sound could not be saved in the documents folder's \"export\": " + error);
    return;
  }
  const std::string file = placed.substr(placed.rfind('/') + 1);
  std::printf("Tessaro: exported to %s\n", placed.c_str());
  appUpdateFourTrackDisplay("exported " + file);
  showServiceAlert("Upload is not available in this version.",
                   "The sound was saved as " + file + " in the documents folder's \"export\".");
}

void AppDelegate::showMediaPicker() {
  if (_pickPending) {
    _pickPending = false;
    _pickerOpen = true;
    answerPicker(_pendingPick);
    return;
  }
  _pickerOpen = true;
  const std::vector<ImportPlace> places = songPickerPlaces(desktopMusicFolder(), desktopHomeFolder(),
                                                          clipboardFolder(documentsDir), exportFolder(documentsDir));
  if (!showImportBrowser(sharedFilePopup, places, answerFromBrowser, cancelFromBrowser))
    std::printf("Tessaro: choose a song to import ('pick FILE' in a headless script).\n");
}

void AppDelegate::answerPicker(const std::string& file) {
  if (!_pickerOpen) {
    _pickPending = true;
    _pendingPick = file;
    return;
  }
  _pickerOpen = false;
  closeImportBrowser(sharedFilePopup);
  if (file.empty()) {
    appImportCancelled();
    return;
  }
  startSongImport(file, ImportPurpose::FourTrackClip);
}

void AppDelegate::configureBluetoothMidi() { showBluetoothMidiPairing(); }

void AppDelegate::showAudioCopy(const std::string& path) {
  std::string placed, error;
  if (!copyIntoClipboard(documentsDir, path, _parts.wallClock(), documentsFolderIsOwned(documentsDir), placed, error)) {
    // On the page, not only in the output: the four-track's status line (most copies come from
    // there, after "finished rendering") and the alert with the reason, on whatever page shows.
    appShowFourTrackFailure("audio copy failed: " + systemReasonOf(error));
    showServiceAlert("Audio copy failed", error);
    return;
  }
  _parts.clipboard->setText(fileUriFor(placed));
  std::printf("Tessaro: copied to %s\n", placed.c_str());
}

void AppDelegate::showAudioPaste(int target) {
  _m4TrackMode = target != 0;
  const std::string source = chooseAudioToPaste(_parts.clipboard->text(), documentsDir);
  if (source.empty()) {
    showServiceAlert("Nothing to paste");
    return;
  }
  startSongImport(source, _m4TrackMode ? ImportPurpose::PasteFourTrack : ImportPurpose::PasteRecorder);
}

void AppDelegate::audioShareExport(const std::string& path, const std::string& name) {
  std::string placed, error;
  if (!exportAudioCopy(documentsDir, path, name, placed, error)) {
    appShowFourTrackFailure("export failed: " + systemReasonOf(error));
    showServiceAlert("Export failed", error);
    return;
  }
  std::printf("Tessaro: exported to %s\n", placed.c_str());
  appUpdateFourTrackDisplay("exported " + placed.substr(placed.rfind('/') + 1));
}

void AppDelegate::resetAudio() {
  if (_audio && !_audio->isInterappConnected()) _audio->resetIO();
}

void AppDelegate::setTriggerState(int trigger, int state) {
  if (_audio && trigger >= 0 && trigger < kNumTriggerCells)
    _audio->setTriggerState(static_cast<RoutingTrigger>(trigger), state);
}
