// The hidden text field's key logic.
#include "platform/HiddenTextField.h"

#include <cstdint>

void HiddenTextField::enable(View* view, bool numeric) {
  _numeric = numeric;
  _returnTarget = view;
  _enabled = true;
  if (_out.setKeyboardOn) _out.setKeyboardOn(true);
}

void HiddenTextField::disable() {
  if (!_enabled) return;
  _enabled = false;
  if (_out.setKeyboardOn) _out.setKeyboardOn(false);
}

std::string HiddenTextField::sanitizeFileName(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // "/" and "\" are not among them: they reach the box, and the name's check refuses
      // them with its reason (dropping them would save a name other than the one typed).
      case '\'': case '?': case '%':
      case '*': case '|': case '"': case '<': case '>':
        break;
      default:
        out += c;
    }
  }
  return out;
}

void HiddenTextField::insert(const std::string& utf8) {
  if (!_enabled || utf8.empty()) return;
  if (_numeric) {
    for (char c : utf8) {
      if (c < '0' || c > '9') return;
    }
  }
  std::string left = sanitizeFileName(utf8);
  if (left.empty()) return;
  if (_out.keyPressed) _out.keyPressed(int(static_cast<int8_t>(left[0])));
}

void HiddenTextField::type(const std::string& utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > utf8.size()) len = utf8.size() - i;
    insert(utf8.substr(i, len));
    i += len;
  }
}

void HiddenTextField::deleteBackward() {
  if (!_enabled) return;
  if (_out.backspace) _out.backspace();
}

void HiddenTextField::returnKey() {
  if (!_enabled || !_returnTarget) return;
  disable();
  if (_out.returnPressed) _out.returnPressed(_returnTarget);
}
