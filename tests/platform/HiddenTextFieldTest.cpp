// The hidden text field's keys: typed text, number pad, Backspace and Return.
#include "platform/HiddenTextField.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Recorder {
  std::vector<int> keys;
  std::vector<View*> returns;
  std::vector<bool> keyboard;
  HiddenTextField field{TextFieldOutputs{
      [this](int k) { keys.push_back(k); }, [this] { keys.push_back(-1); },
      [this](View* v) { returns.push_back(v); }, [this](bool on) { keyboard.push_back(on); }}};
};
View* const kView = reinterpret_cast<View*>(0x1000);
}  // namespace

// An insertion sends its first character whole, as its code point: a letter outside ASCII
// is not cut to its first byte.
TEST(HiddenTextField, InsertionsSendTheFirstCharacterWhole) {
  struct Case {
    const char* text;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"a", {97}}, {"ab", {97}}, {"'x", {120}}, {"?", {}},
      {"'?%*|\"<>", {}}, {" ", {32}},
      {"\xC3\xA9", {0xE9}},             // é
      {"\xCE\x9B\xCF\x8D", {0x39B}},    // Λύ: the first letter
      {"\xF0\x9F\x8E\xB5", {0x1F3B5}},  // a four-byte character
      {"'\xC3\x9C", {0xDC}},             // Ü after a dropped quote
      {"\xC3", {}}, {"\x80x", {}},       // a byte that starts no character is none
      // A slash or backslash reaches the box: the name's check refuses it and says why.
      {"/", {47}}, {"/x", {47}}, {"\\", {92}},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.field.enable(kView, false);
    r.field.insert(c.text);
    EXPECT_EQ(r.keys, c.keys) << c.text;
  }
}

TEST(HiddenTextField, TypingSendsEachCharacterWhole) {
  Recorder r;
  r.field.enable(kView, false);
  // "Café Ünï Λύρα", a slash, a dropped "?", a stray byte, an emoji.
  r.field.type("Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1/?\xFFy\xF0\x9F\x8E\xB5");
  EXPECT_EQ(r.keys, (std::vector<int>{'C', 'a', 'f', 0xE9, ' ', 0xDC, 'n', 0xEF, ' ', 0x39B, 0x3CD, 0x3C1, 0x3B1,
                                      '/', 'y', 0x1F3B5}));
}

TEST(HiddenTextField, NumberPadTakesDigitsOnly) {
  Recorder r;
  r.field.enable(kView, true);
  r.field.insert("5");
  r.field.insert("-");
  r.field.insert("5a");
  r.field.deleteBackward();
  EXPECT_EQ(r.keys, (std::vector<int>{53, -1}));
}

TEST(HiddenTextField, NothingReachesTheCoreWhileNoPromptAsks) {
  Recorder r;
  r.field.type("abc");
  r.field.deleteBackward();
  r.field.returnKey();
  EXPECT_TRUE(r.keys.empty());
  EXPECT_TRUE(r.returns.empty());
}

TEST(HiddenTextField, ReturnHidesTheKeyboardAndRunsTheTarget) {
  Recorder r;
  r.field.enable(kView, false);
  r.field.returnKey();
  EXPECT_EQ(r.returns, std::vector<View*>{kView});
  EXPECT_EQ(r.keyboard, (std::vector<bool>{true, false}));
  EXPECT_FALSE(r.field.enabled());
  EXPECT_EQ(r.field.returnTarget(), kView);  // kept after the keyboard went away
  r.field.enable(nullptr, false);
  r.field.returnKey();  // no target: nothing
  EXPECT_EQ(r.returns.size(), 1u);
}
