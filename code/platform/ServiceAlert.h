// The platform services' messages to the user: the shared alert once the pages made it,
// a printed line before that (and in runs without pages).
#pragma once

#include <string>

// Shows `title` with an "Ok" button; `onClose` (may be empty) runs when OK or CANCEL closes it, or at
// once when there is no alert to show. Main thread.
void showServiceAlert(const std::string& title, void (*onClose)() = nullptr);
// The same with a message under the title: what happened and why, shown as it is (the title is
// shown in capitals, so paths and file names go here).
void showServiceAlert(const std::string& title, const std::string& message, void (*onClose)() = nullptr);
