// The services' alert: the shared AlertPopup when it exists, else standard output.
#include "platform/ServiceAlert.h"

#include "ui/AlertPopup.h"
#include "ui/Button.h"

#include <cstdio>

namespace {
void (*gPendingClose)() = nullptr;

void closeAndRun(View* button, const std::string& arg) {
  closePopupCallback(button, arg);
  void (*run)() = gPendingClose;
  gPendingClose = nullptr;
  if (run) run();
}
}  // namespace

void showServiceAlert(const std::string& title, void (*onClose)()) { showServiceAlert(title, "", onClose); }

void showServiceAlert(const std::string& title, const std::string& message, void (*onClose)()) {
  std::string line = title;
  if (!message.empty()) {
    const char last = title.empty() ? '.' : title.back();
    line += (last == '.' || last == '?' || last == '!' || last == ':' ? " " : ": ") + message;
  }
  for (char& c : line)
    if (c == '\n') c = ' ';
  std::printf("Tessaro: %s\n", line.c_str());
  if (!sharedAlertPopup) {
    if (onClose) onClose();
    return;
  }
  gPendingClose = onClose;
  AlertPopup::show(sharedAlertPopup, 0, message, title, "Ok", onClose ? closeAndRun : nullptr);
  // CANCEL closes the message too, with the same follow-up.
  if (onClose) sharedAlertPopup->_cancel->_callback = closeAndRun;
}
