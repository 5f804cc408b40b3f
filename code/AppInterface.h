// The application interface (app..., the way into the core) and the shell bridge (shell...,
// the core's way out to the platform). Plain functions over the global App; no platform
// type appears here.
#pragma once

#include <atomic>
#include <string>

class View;
class Mutex;

// The storage roots, each ending in "/": fixed by the shell before appCreate.
extern std::string resourceDir;
extern std::string documentsDir;
extern std::string cachesDir;
// This instance's own working folder (WorkFolder), ending in "/"; empty: the caches root.
extern std::string workDir;
// The working folder this run uses: workDir, or the caches root without one.
inline const std::string& appWorkFolder() { return workDir.empty() ? cachesDir : workDir; }

// ---- Application interface ----------------------------------------------------------------
// Main thread unless noted. appCreate runs once before appInit; appInit once before any other
// function except the battery and sensor setters, which only keep values.

void appCreate();
void appInit(float width, float height);
void appFrame(double time);
// Audio thread. frames <= NStep.
void appRenderAudio(float* buffer, int frames);
// The inter-app host's MIDI thread (any thread): appends to the engine's injected queue.
void appMidiEvent(int status, int data1, int data2);
void appSetInterAppConnected(bool connected);
void appAudioFormatChanged();
void appSetBackgroundAudio(bool on);
bool appBackgroundAudio();

void appTouchBegan(int slot, double time, float x, float y, float pressure, float inclination,
                   bool stylus, int tapCount);
void appTouchMoved(int slot, double time, float x, float y, float pressure, float inclination,
                   bool stylus);
void appTouchEnded(int slot, double time, float x, float y, float pressure, float inclination,
                   bool stylus);
// A key for the focused view: a typed character's code point, or a KeyCode (ui/View.h).
void appKeyPressed(int keyCode);
void appKeyBackspace();
// Return on the text field: runs `target`'s callback after the keys already typed.
void appTextFieldReturn(View* target);

void appSavePresetToPath(const std::string& path);
void appLoadPresetFromPath(const std::string& path);
// After a setting changed (a settings file that failed to load is then moved aside).
void appSaveConfiguration();
// A tab-bar touch, resigning: saves too, but leaves a settings file that failed to load.
void appSaveConfigurationUnlessKept();
void appSetBatteryLevel(float level);
void appSetAcceleration(float x, float y, float z);
void appUpdateFourTrackDisplay(const std::string& text);
// A failure on the four-track's status line ("export failed: No space left on device"): it
// stays until it has been read and the user acts on the page (FourTrack::setFailureStatus).
void appShowFourTrackFailure(const std::string& text);
void appImportCancelled();
int appCheckAudioCopyRate();
void appAudioCopy(const std::string& path);
void appAudioPasteToRecorder();
void appAudioPasteToFourTrack();
void appLoadRecorderWav(const std::string& path);
void appPasteToFourTrack(const std::string& path);
void appAudioShareExport(const std::string& path, const std::string& name);
void appRecorderTogglePlay();
void appRecorderToggleRecord();
void appSetRecorderOverdub(bool on);
void appRecorderClear();
void appSetScaleLock(bool on);
void appPreviousPreset();
void appNextPreset();
void appOrbitSlower();
void appOrbitFaster();
void appSetHold(bool on);
// A host trigger pressed (its id, "play" ... "orbit-faster"; `shownState` the state the host
// showed: a switch shown on, 3, turns off). An unknown id does nothing.
void appPressRoutingTrigger(const std::string& id, int shownState);

// The engine's event lock (null before the engine exists); the audio shell swaps the rate
// globals under it.
Mutex* appEngineLock();

// ---- Shell bridge -------------------------------------------------------------------------

// What the platform does for the bridge; the shell's application delegate implements it and
// installs itself with setSharedAppDelegate as the first action of launch. Main thread.
class ShellDelegate {
 public:
  virtual ~ShellDelegate() = default;
  virtual void openManual() = 0;
  virtual void enableTextField(View* view) = 0;
  virtual void enableNumericTextField(View* view) = 0;
  virtual void disableTextField() = 0;
  virtual void showSoundCloud() = 0;
  virtual void showMediaPicker() = 0;
  virtual void resetAudio() = 0;
  virtual void configureBluetoothMidi() = 0;
  virtual void showAudioCopy(const std::string& path) = 0;
  virtual void showAudioPaste(int target) = 0;
  // Hands a finished sound to the sharing app (on Linux: the documents' "export" folder).
  virtual void audioShareExport(const std::string& path, const std::string& name) {
    (void)path;
    (void)name;
  }
  // Pushes one host trigger's state (index in the cell order below, state 0, 1 or 3).
  virtual void setTriggerState(int trigger, int state) = 0;
};

void setSharedAppDelegate(ShellDelegate* delegate);
ShellDelegate* sharedAppDelegate();

void shellOpenManual();
void shellEnableTextField(View* view);
void shellEnableNumericTextField(View* view);
void shellDisableTextField();
void shellShowSoundCloud();
void shellShowMediaPicker();
void shellResetAudio();
// "Version: " followed by the program's short version.
std::string shellVersionText();
void shellSetPlayTriggerState(bool on);
void shellSetRecordTriggerState(bool on);
void shellSetOverdubTriggerState(bool on);
void shellSetScaleLockTriggerState(bool on);
void shellSetHoldTriggerState(bool on);
// Main thread, once per display tick: pushes each pending cell to its host trigger.
void shellFlushTriggerStates();
void shellLogTabView(const std::string& tabName);
void shellConfigureBluetoothMidi();
void shellShowAudioCopy(const std::string& path);
void shellShowAudioPaste(int target);
void shellAudioShareExport(const std::string& path, const std::string& name);

// One host trigger's reported state. Any thread marks it (value first, then pending with
// release); the main thread's flush takes pending with acquire, then reads the value, so a
// flush never pushes a value older than the mark it saw.
struct TriggerStateCell {
  std::atomic<bool> pending{false};
  std::atomic<bool> value{false};
};

enum TriggerCellIndex { kTriggerPlay, kTriggerRecord, kTriggerOverdub, kTriggerScaleLock,
                        kTriggerHold, kNumTriggerCells };
extern TriggerStateCell triggerStateCells[kNumTriggerCells];
