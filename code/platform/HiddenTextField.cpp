// The hidden text field's key logic.
#include "platform/HiddenTextField.h"

#include "util/StringUtil.h"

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
  const std::string left = sanitizeFileName(utf8);
  // The whole character, not its first byte: a letter outside ASCII is typed as it is.
  const Utf8Unit first = nextUtf8Unit(left, 0);
  if (first.length == 0 || first.isByte) return;
  if (_out.keyPressed) _out.keyPressed(int(first.value));
}

void HiddenTextField::type(const std::string& utf8) {
  for (size_t at = 0; at < utf8.size();) {
    const size_t length = nextUtf8Unit(utf8, at).length;
    insert(utf8.substr(at, length));
    at += length;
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
