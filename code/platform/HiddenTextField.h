// The hidden text field: typed text and Backspace/Return reach the core's text boxes as keys,
// but only while a prompt has asked for the keyboard.
#pragma once

#include <functional>
#include <string>

class View;

// Main thread only. The outputs go to the application interface; tests give their own.
struct TextFieldOutputs {
  std::function<void(int)> keyPressed;      // appKeyPressed: a character's code point
  std::function<void()> backspace;          // appKeyBackspace
  std::function<void(View*)> returnPressed; // onTextFieldReturn
  std::function<void(bool)> setKeyboardOn;  // the platform's text input on/off
};

class HiddenTextField {
 public:
  explicit HiddenTextField(TextFieldOutputs outputs) : _out(std::move(outputs)) {}

  // The keyboard comes up; `view` becomes the Return target. Numeric: digits only.
  void enable(View* view, bool numeric);
  // The keyboard goes away; the Return target is kept.
  void disable();
  bool enabled() const { return _enabled; }
  bool numeric() const { return _numeric; }
  View* returnTarget() const { return _returnTarget; }

  // One insertion (UTF-8): the characters ' ? % * | " < > are removed; the first character of
  // what is left goes to the core whole, as its code point, the rest is dropped (a byte that
  // starts no UTF-8 character is no character: nothing is sent for it). With the number pad,
  // an insertion holding anything but digits sends nothing.
  void insert(const std::string& utf8);
  // Typing a run of characters (the desktop's text input): one insertion per UTF-8 character,
  // so that every character typed arrives.
  void type(const std::string& utf8);
  // Deleting (Backspace): key code -1.
  void deleteBackward();
  // Return: with a target, the keyboard goes away and the target's callback runs.
  void returnKey();

  // The file-name filter of the insertion.
  static std::string sanitizeFileName(const std::string& text);

 private:
  TextFieldOutputs _out;
  bool _enabled = false;
  bool _numeric = false;
  View* _returnTarget = nullptr;
};
