// The services' messages in the shared alert: the Bluetooth pairing note (its close refreshes
// the MIDI ports), the manual's path, and the printed line when no alert exists yet.
#include "platform/BluetoothMidi.h"
#include "platform/ManualLauncher.h"
#include "platform/ServiceAlert.h"

#include "PopupRig.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Label.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

namespace {

int gRefreshes = 0;
void countRefresh() { ++gRefreshes; }

struct AlertRig : PopupRig {
  AlertRig() {
    alert = h.add<AlertPopup>(ViewRect{0, 0, 1024, 768}, "alert");
    alert->setAlpha(0.0f);
    sharedAlertPopup = alert;
    setServiceAlertPresenter(showInSharedAlert);
    refreshMidiPortsHook = countRefresh;
    gRefreshes = 0;
  }
  ~AlertRig() {
    sharedAlertPopup = nullptr;
    refreshMidiPortsHook = nullptr;
  }
  AlertPopup* alert = nullptr;
};

}  // namespace

TEST(ServiceAlert, BluetoothNoteThenThePortRefreshWhenClosed) {
  AlertRig rig;
  showBluetoothMidiPairing();
  EXPECT_TRUE(rig.alert->isVisible());
  EXPECT_NE(rig.alert->_title->_text.find("BLUETOOTH MIDI DEVICES ARE PAIRED"), std::string::npos);
  EXPECT_EQ(gRefreshes, 0);
  rig.alert->_ok->_callback(rig.alert->_ok, "");
  EXPECT_EQ(gRefreshes, 1);
  EXPECT_FALSE(rig.alert->isVisible());
  showBluetoothMidiPairing();
  rig.alert->_cancel->_callback(rig.alert->_cancel, "");
  EXPECT_EQ(gRefreshes, 2);
  EXPECT_FALSE(rig.alert->isVisible());
  // A later alert without a close action keeps OK's plain closing.
  showServiceAlert("Nothing to paste");
  EXPECT_TRUE(rig.alert->isVisible());
  rig.alert->_ok->_callback(rig.alert->_ok, "");
  EXPECT_EQ(gRefreshes, 2);
  EXPECT_FALSE(rig.alert->isVisible());
}

TEST(ServiceAlert, ManualPathInTheAlertAndPrintedWithoutIt) {
  {
    AlertRig rig;
    openManualFile("/b/", false, nullptr);
    // The path as it is written, in the message line; the capital title holds no path.
    EXPECT_EQ(rig.alert->_title->_text, "THE MANUAL");
    const std::string message = rig.alert->_message->shownText();
    EXPECT_NE(message.find("/b/TessaroManual.pdf"), std::string::npos) << message;
    EXPECT_TRUE(rig.alert->_message->isVisible());
  }
  gRefreshes = 0;
  refreshMidiPortsHook = countRefresh;
  testing::internal::CaptureStdout();
  showBluetoothMidiPairing();
  const std::string out = testing::internal::GetCapturedStdout();
  refreshMidiPortsHook = nullptr;
  EXPECT_NE(out.find("system's Bluetooth settings"), std::string::npos) << out;
  EXPECT_EQ(gRefreshes, 1);  // no alert to close: the ports are read again at once
}
