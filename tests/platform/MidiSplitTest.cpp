// Script MIDI bytes cut into messages.
#include "shell/HeadlessRunner.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::vector<uint8_t>> split(std::vector<uint8_t> bytes) {
  std::vector<std::vector<uint8_t>> out;
  splitMidiMessages(bytes, [&](const uint8_t* m, size_t n) { out.emplace_back(m, m + n); });
  return out;
}
using M = std::vector<std::vector<uint8_t>>;
}  // namespace

TEST(MidiSplit, MessagesByStatus) {
  struct Case {
    std::vector<uint8_t> bytes;
    M messages;
  };
  const Case cases[] = {
      {{0x90, 0x3C, 0x7F}, {{0x90, 0x3C, 0x7F}}},
      {{0x90, 0x3C, 0x7F, 0x40, 0x10}, {{0x90, 0x3C, 0x7F}, {0x90, 0x40, 0x10}}},  // running status
      {{0xC0, 0x05, 0xD1, 0x40}, {{0xC0, 0x05}, {0xD1, 0x40}}},
      {{0x90, 0xF8, 0x3C, 0x7F}, {{0xF8}, {0x90, 0x3C, 0x7F}}},  // real-time inside a message
      {{0xF0, 0x7E, 0x01, 0xF7, 0xFA}, {{0xFA}}},               // system exclusive skipped
      {{0x3C, 0x7F}, {}},                                      // no status
      {{0x90, 0x3C}, {}},                                      // incomplete
      {{0xF2, 0x01, 0x02, 0x03}, {{0xF2, 0x01, 0x02}}},         // song position, then no status
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.bytes), c.messages);
}
