// The services' alert: a printed line, and the app's alert when the app presents one.
#include "platform/ServiceAlert.h"

#include <cstdio>

namespace {
ServiceAlertPresenter gPresenter = nullptr;
}  // namespace

void setServiceAlertPresenter(ServiceAlertPresenter presenter) { gPresenter = presenter; }

void showServiceAlert(const std::string& title, void (*onClose)()) { showServiceAlert(title, "", onClose); }

void showServiceAlert(const std::string& title, const std::string& message, void (*onClose)()) {
  std::string line = title;
  if (!message.empty()) {
    // An empty title counts as ending in '.', so the message follows it after a single space.
    const char last = title.empty() ? '.' : title.back();
    // For example, "Saved." with "x" gives "Saved. x", and "Cannot open" with "f" gives "Cannot
    // open: f".
    line += (last == '.' || last == '?' || last == '!' || last == ':' ? " " : ": ") + message;
  }
  for (char& c : line)
    if (c == '\n') c = ' ';
  std::printf("Tessaro: %s\n", line.c_str());
  // When the presenter accepts the alert, it runs onClose itself; here onClose runs only when
  // there is no presenter or the presenter declines.
  if (!gPresenter || !gPresenter(title, message, onClose)) {
    if (onClose) onClose();
  }
}
