// The platform services' messages to the user: always a printed line, and the app's alert
// through the presenter the app installs (none before the pages exist, or in runs without
// pages).
#pragma once

#include <string>

// Shows `title` with an "Ok" button; `onClose` (may be empty) runs when OK or CANCEL closes it, or at
// once when there is no alert to show. Main thread.
void showServiceAlert(const std::string& title, void (*onClose)() = nullptr);
// The same with a message under the title: what happened and why, shown as it is (the title is
// shown in capitals, so paths and file names go here).
void showServiceAlert(const std::string& title, const std::string& message, void (*onClose)() = nullptr);

// Shows the message in the app's own alert; false when there is none to show it in (then
// `onClose` runs at once). Installed by the app; null = printed lines only. Main thread.
using ServiceAlertPresenter = bool (*)(const std::string& title, const std::string& message,
                                       void (*onClose)());
void setServiceAlertPresenter(ServiceAlertPresenter presenter);
