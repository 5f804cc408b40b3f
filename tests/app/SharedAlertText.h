// The title and message that the app's shared alert shows, or "" while it has none.
#pragma once

#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Label.h"

#include <string>

inline std::string alertTitle() {
  return sharedAlertPopup && sharedAlertPopup->_title ? sharedAlertPopup->_title->_text : std::string();
}

inline std::string alertMessage() {
  return sharedAlertPopup && sharedAlertPopup->_message ? sharedAlertPopup->_message->shownText() : std::string();
}
