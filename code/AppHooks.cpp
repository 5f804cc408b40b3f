// The outward calls of the widgets, the four-track and the platform's alerts, routed to the
// application interface, the shell bridge and the app's alert.
#include "AppHooks.h"

#include "App.h"
#include "AppInterface.h"
#include "fourtrack/FourTrackHooks.h"
#include "platform/ServiceAlert.h"
#include "ui/AlertPopup.h"
#include "ui/HTabGroup.h"
#include "ui/WidgetHooks.h"

void installAppHooks() {
  widgetHooks.enableTextField = shellEnableTextField;
  widgetHooks.enableNumericTextField = shellEnableNumericTextField;
  widgetHooks.disableTextField = shellDisableTextField;
  widgetHooks.logTabView = shellLogTabView;
  widgetHooks.audioCopy = appAudioCopy;
  widgetHooks.applyTempo = [](float bpm) {
    if (mainApp) mainApp->applyTempo(bpm);
  };
  fourTrackHooks.showUpload = shellShowSoundCloud;
  fourTrackHooks.audioCopy = appAudioCopy;
  fourTrackHooks.audioShareExport = appAudioShareExport;
  fourTrackHooks.showMediaPicker = shellShowMediaPicker;
  fourTrackHooks.audioPasteToFourTrack = appAudioPasteToFourTrack;
  setServiceAlertPresenter(showInSharedAlert);
  if (!HTabGroup::saveConfiguration) HTabGroup::saveConfiguration = appSaveConfigurationUnlessKept;
  if (!HTabGroup::logTabView) HTabGroup::logTabView = shellLogTabView;
}
