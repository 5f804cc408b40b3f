// The platform services' messages to the user: the shared alert once the pages made it,
// a printed line before that (and in runs without pages).
#pragma once

#include <string>

// Shows `title` with an "Ok" button; `onClose` (may be empty) runs when OK or CANCEL closes it, or at
// once when there is no alert to show. Main thread.
void showServiceAlert(const std::string& title, void (*onClose)() = nullptr);
