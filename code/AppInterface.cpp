// The application interface and the shell bridge.
#include "AppInterface.h"
#include "AppHooks.h"
#include "patches/HostState.h"

#include "App.h"
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "fourtrack/FourTrack.h"
#include "patches/Configuration.h"
#include "gfx/Layout.h"
#include "platform/SystemLog.h"
#include "ui/AlertPopup.h"
#include "ui/Command.h"
#include "ui/Window.h"

#include <cstdio>
#include <memory>

#ifndef TESSARO_VERSION
// A build that does not define the version shows "Version: 0".
#define TESSARO_VERSION "0"
#endif

namespace {
// Null until the shell calls setSharedAppDelegate; until then every shell function below does
// nothing.
ShellDelegate* gDelegate = nullptr;

// Touches and keys are not handled here: each becomes a command for mainWindow, and is lost while
// no window exists.
void post(std::unique_ptr<Command> command) {
  if (mainWindow) mainWindow->post(std::move(command));
}
}  // namespace

// Indexed by TriggerCellIndex; each cell starts with nothing pending and the value false.
TriggerStateCell triggerStateCells[kNumTriggerCells];

// ---- Application interface ----------------------------------------------------------------

std::string resourceDir;
std::string documentsDir;
std::string cachesDir;
std::string workDir;

void appCreate() {
  // The new object is not stored here; every other function reaches it through mainApp.
  new App(resourceDir, documentsDir, cachesDir, workDir);
}

void appInit(float width, float height) {
  // Layout gets 0 only for a width of exactly 1366 points; any other, say 1024, gives 1.
  Layout::init(width == 1366.0f ? 0 : 1);
  mainApp->init(int(width), int(height));
}

// Unlike the setters below, these two do not check mainApp: appCreate and appInit must have run
// first.
void appFrame(double time) { mainApp->frame(time); }

void appRenderAudio(float* buffer, int frames) { mainApp->renderAudio(buffer, frames); }

// The host's MIDI thread may deliver before the app exists; such an event is dropped.
void appMidiEvent(int status, int data1, int data2) {
  if (mainApp) mainApp->receiveMidi(status, data1, data2);
}

void appSetInterAppConnected(bool connected) {
  if (mainApp) mainApp->setInterAppConnected(connected);
}

void appAudioFormatChanged() {
  if (mainApp) mainApp->audioFormatChanged();
}

void appSetBackgroundAudio(bool on) {
  if (mainApp) mainApp->setBackgroundAudio(on);
}

// Reads the global, so it answers even before the app exists.
bool appBackgroundAudio() { return backgroundAudio; }

void appTouchBegan(int slot, double time, float x, float y, float pressure, float inclination,
                   bool stylus, int tapCount) {
  post(std::make_unique<TouchStartCmd>(slot, time, Point{x, y},
                                       TouchInfo{pressure, inclination, stylus}, tapCount));
}

void appTouchMoved(int slot, double time, float x, float y, float pressure, float inclination,
                   bool stylus) {
  post(std::make_unique<TouchMoveCmd>(slot, time, Point{x, y},
                                      TouchInfo{pressure, inclination, stylus}));
}

void appTouchEnded(int slot, double time, float x, float y, float pressure, float inclination,
                   bool stylus) {
  post(std::make_unique<TouchEndCmd>(slot, time, Point{x, y},
                                     TouchInfo{pressure, inclination, stylus}));
}

void appKeyPressed(int keyCode) {
  if (!mainWindow) return;
  // The focused view is taken at the press, so a focus change before the command runs does not
  // redirect the key.
  post(std::make_unique<KeyPressedCmd>(mainWindow->focusedView(), keyCode));
}

// Backspace travels as key code -1 through the same path as a typed key.
void appKeyBackspace() { appKeyPressed(-1); }

void appTextFieldReturn(View* target) {
  if (!mainWindow) return;
  post(std::make_unique<TextFieldReturnCmd>(target));
}

void appSavePresetToPath(const std::string& path) { savePresetToPath(path); }
void appLoadPresetFromPath(const std::string& path) { loadPresetFromPath(path); }
void appSaveConfiguration() { SaveConfiguration(); }
void appSaveConfigurationUnlessKept() { saveConfigurationUnlessKept(); }

void appSetBatteryLevel(float level) {
  // Only stored; the battery icon moves toward it frame by frame.
  if (mainApp) mainApp->batteryLevel = level;
}

void appSetAcceleration(float x, float y, float z) {
  if (!mainSynth) return;
  // Three separate stores: a reader between them can see new x with old y and z.
  mainSynth->accelTargetX.store(x);
  mainSynth->accelTargetY.store(y);
  mainSynth->accelTargetZ.store(z);
}

void appUpdateFourTrackDisplay(const std::string& text) {
  // "done" is the marker the import drain sends when the clip is ready; any other text becomes the
  // status line.
  if (!mainFourTrack) return;
  // "done": the imported clip is ready.
  if (text == "done")
    mainFourTrack->onClipImported();
  else
    mainFourTrack->setStatus(text);
}

void appShowFourTrackFailure(const std::string& text) {
  if (mainFourTrack) mainFourTrack->setFailureStatus(text);
}

void appImportCancelled() {
  if (mainFourTrack) mainFourTrack->onImportCancelled();
}

int appCheckAudioCopyRate() {
  // Only exactly 44100 passes: at 48000 the alert shows and 0 returns, so the copy or paste
  // callers below open nothing.
  if (SR == 44100.0f) return 1;
  AlertPopup::show(sharedAlertPopup, 0, "",
                   "AudioCopy only supports 44100 Hz.\nCheck the Setup/Configuration panel\n"
                   "to ensure this samplerate is active.",
                   "Ok", nullptr);
  return 0;
}

void appAudioCopy(const std::string& path) {
  if (appCheckAudioCopyRate() == 1) shellShowAudioCopy(path);
}

void appAudioPasteToRecorder() {
  if (appCheckAudioCopyRate() == 1) shellShowAudioPaste(0);
}

void appAudioPasteToFourTrack() {
  if (appCheckAudioCopyRate() == 1) shellShowAudioPaste(1);
}

// These forwarders do not check mainApp; they are reached only after the app exists.
void appLoadRecorderWav(const std::string& path) { mainApp->loadRecorderWav(path); }
void appPasteToFourTrack(const std::string& path) { mainApp->pasteToFourTrack(path); }
void appAudioShareExport(const std::string& path, const std::string& name) {
  shellAudioShareExport(path, name);
}
void appRecorderTogglePlay() { mainApp->recorderTogglePlay(); }
void appRecorderToggleRecord() { mainApp->recorderToggleRecord(); }
void appSetRecorderOverdub(bool on) { mainApp->setRecorderOverdub(on); }
void appRecorderClear() { mainApp->recorderClear(); }
void appSetScaleLock(bool on) { mainApp->setScaleLock(on); }
void appPreviousPreset() { mainApp->previousPreset(); }
void appNextPreset() { mainApp->nextPreset(); }
void appOrbitSlower() { mainApp->orbitSlower(); }
void appOrbitFaster() { mainApp->orbitFaster(); }
void appSetHold(bool on) { mainApp->setHold(on); }

void appPressRoutingTrigger(const std::string& id, int shownState) {
  // Switches toggle from what the host shows: state 3 (on) turns them off.
  struct Action {
    const char* id;
    void (*press)(int shownState);
  };
  // Ten fixed entries; only the three switches use shownState, e.g. "hold" shown 3 calls
  // appSetHold(false), shown 0 calls appSetHold(true).
  static const Action kActions[] = {
      {"play", [](int) { appRecorderTogglePlay(); }},
      {"record", [](int) { appRecorderToggleRecord(); }},
      {"overdub", [](int s) { appSetRecorderOverdub(s != 3); }},
      {"record-clear", [](int) { appRecorderClear(); }},
      {"scale-lock", [](int s) { appSetScaleLock(s != 3); }},
      {"previous-preset", [](int) { appPreviousPreset(); }},
      {"next-preset", [](int) { appNextPreset(); }},
      {"hold", [](int s) { appSetHold(s != 3); }},
      {"orbit-slower", [](int) { appOrbitSlower(); }},
      {"orbit-faster", [](int) { appOrbitFaster(); }},
  };
  // Compared in table order and the first match returns; an id matching none falls through without
  // effect.
  for (const Action& a : kActions)
    if (id == a.id) {
      a.press(shownState);
      return;
    }
}

// The lock belongs to the synth, so there is none until mainSynth exists.
Mutex* appEngineLock() { return mainSynth ? &mainSynth->eventMutex() : nullptr; }

// ---- Shell bridge -------------------------------------------------------------------------

void setSharedAppDelegate(ShellDelegate* delegate) {
  gDelegate = delegate;
  // Installing here lets the hooks that reach the shell work from launch, before App's constructor
  // installs them again.
  installAppHooks();
}
ShellDelegate* sharedAppDelegate() { return gDelegate; }

void shellOpenManual() {
  if (gDelegate) gDelegate->openManual();
}
void shellEnableTextField(View* view) {
  if (gDelegate) gDelegate->enableTextField(view);
}
void shellEnableNumericTextField(View* view) {
  if (gDelegate) gDelegate->enableNumericTextField(view);
}
void shellDisableTextField() {
  if (gDelegate) gDelegate->disableTextField();
}
void shellShowSoundCloud() {
  if (gDelegate) gDelegate->showSoundCloud();
}
void shellShowMediaPicker() {
  if (gDelegate) gDelegate->showMediaPicker();
}
void shellResetAudio() {
  if (gDelegate) gDelegate->resetAudio();
}

std::string shellVersionText() { return std::string("Version: ") + TESSARO_VERSION; }

namespace {
void markCell(TriggerCellIndex index, bool on) {
  TriggerStateCell& cell = triggerStateCells[index];
  // A cell already pending is overwritten, so two marks before one flush push only the later
  // value.
  cell.value.store(on, std::memory_order_relaxed);
  cell.pending.store(true, std::memory_order_release);
}
}  // namespace

void shellSetPlayTriggerState(bool on) { markCell(kTriggerPlay, on); }
void shellSetRecordTriggerState(bool on) { markCell(kTriggerRecord, on); }
void shellSetOverdubTriggerState(bool on) { markCell(kTriggerOverdub, on); }
void shellSetScaleLockTriggerState(bool on) { markCell(kTriggerScaleLock, on); }
void shellSetHoldTriggerState(bool on) { markCell(kTriggerHold, on); }

void shellFlushTriggerStates() {
  for (int i = 0; i < kNumTriggerCells; ++i) {
    TriggerStateCell& cell = triggerStateCells[i];
    // Pending is cleared before the value is read; a mark landing in between stays pending and is
    // pushed again next flush.
    if (!cell.pending.exchange(false, std::memory_order_acquire)) continue;
    const bool on = cell.value.load(std::memory_order_relaxed);
    // Play and record show 1 when on; the switches (overdub, scale lock, hold) show 3.
    const int state = on ? (i == kTriggerPlay || i == kTriggerRecord ? 1 : 3) : 0;
    // Without a delegate (or its routing triggers) the state goes nowhere and is not kept.
    if (gDelegate) gDelegate->setTriggerState(i, state);
  }
}

void shellLogTabView(const std::string& tabName) {
  // No usage analytics leave this program; the displayed tab is noted in the system log.
  // The tab bar calls this every frame while a tab is held: only a new name is written.
  static std::string lastTab;
  // The name of the last logged tab persists across calls, so returning to a tab after another
  // logs it again; an empty first name is never logged.
  if (tabName == lastTab) return;
  lastTab = tabName;
  systemLog("Displayed tab %s", tabName.c_str());
}

void shellConfigureBluetoothMidi() {
  // Like the other shell calls, nothing happens while no delegate is installed.
  if (gDelegate) gDelegate->configureBluetoothMidi();
}
void shellShowAudioCopy(const std::string& path) {
  if (gDelegate) gDelegate->showAudioCopy(path);
}
void shellShowAudioPaste(int target) {
  if (gDelegate) gDelegate->showAudioPaste(target);
}
void shellAudioShareExport(const std::string& path, const std::string& name) {
  if (gDelegate) gDelegate->audioShareExport(path, name);
}
