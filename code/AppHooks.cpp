// The outward calls of the widgets, the pages, the settings file, the four-track and the
// platform's alerts, routed to the application interface, the shell bridge and the app's alert.
#include "AppHooks.h"

#include "App.h"
#include "AppInterface.h"
#include "fourtrack/FourTrackHooks.h"
#include "fourtrack/ProjectStore.h"
#include "patches/Configuration.h"
#include "platform/ServiceAlert.h"
#include "screens/MidiPorts.h"
#include "screens/PageHooks.h"
#include "ui/AlertPopup.h"
#include "ui/HTabGroup.h"
#include "ui/WidgetHooks.h"

// Every hook below is assigned outright, so a second run sets the same functions again; the two
// tab-bar hooks at the end are the only ones filled just when empty.
void installAppHooks() {
  widgetHooks.enableTextField = shellEnableTextField;
  widgetHooks.enableNumericTextField = shellEnableNumericTextField;
  widgetHooks.disableTextField = shellDisableTextField;
  widgetHooks.logTabView = shellLogTabView;
  widgetHooks.audioCopy = appAudioCopy;
  // The app may not exist yet when the shell installs the hooks at launch; a tempo set before then
  // is dropped.
  widgetHooks.applyTempo = [](float bpm) {
    if (mainApp) mainApp->applyTempo(bpm);
  };
  widgetHooks.beforeProjectDelete = dropProjectSave;
  pageHooks.recorderTogglePlay = appRecorderTogglePlay;
  pageHooks.recorderToggleRecord = appRecorderToggleRecord;
  pageHooks.setRecorderOverdub = appSetRecorderOverdub;
  pageHooks.recorderClear = appRecorderClear;
  // The bool telling whether anything was written is discarded here.
  pageHooks.exportRecorderLoop = [] {
    if (mainApp) mainApp->exportRecorderLoop();
  };
  pageHooks.audioPasteToRecorder = appAudioPasteToRecorder;
  pageHooks.setHold = appSetHold;
  pageHooks.setScaleLock = appSetScaleLock;
  pageHooks.previousPreset = appPreviousPreset;
  pageHooks.nextPreset = appNextPreset;
  pageHooks.setBackgroundAudio = appSetBackgroundAudio;
  // While App::init loads the settings, their audio lists leave the device alone.
  pageHooks.resetAudio = [] {
    if (initDone) shellResetAudio();
  };
  pageHooks.openManual = shellOpenManual;
  pageHooks.configureBluetoothMidi = shellConfigureBluetoothMidi;
  pageHooks.versionText = shellVersionText;
  // Read when called, not when installed, so it turns true once App::init finishes its last step.
  configurationHooks.startupDone = [] { return initDone; };
  // Input and output are reopened through the same port function.
  configurationHooks.reopenMidiInput = reopenMidiPort;
  configurationHooks.reopenMidiOutput = reopenMidiPort;
  fourTrackHooks.showUpload = shellShowSoundCloud;
  fourTrackHooks.audioCopy = appAudioCopy;
  fourTrackHooks.audioShareExport = appAudioShareExport;
  fourTrackHooks.showMediaPicker = shellShowMediaPicker;
  fourTrackHooks.audioPasteToFourTrack = appAudioPasteToFourTrack;
  setServiceAlertPresenter(showInSharedAlert);
  if (!HTabGroup::saveConfiguration) HTabGroup::saveConfiguration = appSaveConfigurationUnlessKept;
  if (!HTabGroup::logTabView) HTabGroup::logTabView = shellLogTabView;
}
