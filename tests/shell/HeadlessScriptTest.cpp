// The headless script reader: every command, comments, and errors with their line numbers.
#include "shell/HeadlessScript.h"

#include <gtest/gtest.h>

TEST(HeadlessScript, ReadsEveryCommand) {
  const std::string text =
      "# a comment\n"
      "\n"
      "frames 10\n"
      "touch begin 0 100 200\n"
      "touch move 0 101.5 202 0.5\n"
      "touch end 0 101.5 202 0.5 0.25\n"
      "text hello world\n"
      "backspace\n"
      "return\n"
      "midi 90 3C 7f\n"
      "host-midi 0x80 3c 00\n"
      "screenshot shot.png\n"
      "resign\n"
      "activate\n"
      "background\n"
      "foreground\n"
      "route-change 2\n"
      "media-reset\n"
      "format-change 48000\n"
      "accel 0 -1 0.5\n"
      "battery 0.5\n"
      "battery -1\n"
      "   quit   \r\n";
  std::vector<ScriptCommand> cmds;
  ScriptError err;
  ASSERT_TRUE(parseScript(text, cmds, err)) << err.line << ": " << err.message;
  // The script has 23 text lines; dropping the comment and the blank line leaves 21 commands.
  ASSERT_EQ(cmds.size(), 21u);
  EXPECT_EQ(cmds[0].op, ScriptOp::Frames);
  EXPECT_EQ(cmds[0].count, 10);
  EXPECT_EQ(cmds[0].line, 3);
  EXPECT_EQ(cmds[1].op, ScriptOp::TouchBegin);
  EXPECT_FLOAT_EQ(cmds[1].x, 100);
  // With only an id and two coordinates, force is 0. The move line adds a force, and the end
  // line's fifth number is read as the altitude.
  EXPECT_FLOAT_EQ(cmds[1].force, 0);
  EXPECT_EQ(cmds[2].op, ScriptOp::TouchMove);
  EXPECT_FLOAT_EQ(cmds[2].force, 0.5f);
  EXPECT_EQ(cmds[3].op, ScriptOp::TouchEnd);
  EXPECT_FLOAT_EQ(cmds[3].altitude, 0.25f);
  EXPECT_EQ(cmds[4].op, ScriptOp::Text);
  EXPECT_EQ(cmds[4].text, "hello world");
  EXPECT_EQ(cmds[5].op, ScriptOp::Backspace);
  EXPECT_EQ(cmds[6].op, ScriptOp::Return);
  EXPECT_EQ(cmds[7].op, ScriptOp::Midi);
  // Bytes are hex in either letter case ("3C", "7f"), and host-midi shows that a 0x prefix is also
  // accepted.
  EXPECT_EQ(cmds[7].bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x7F}));
  EXPECT_EQ(cmds[8].op, ScriptOp::HostMidi);
  EXPECT_EQ(cmds[8].bytes, (std::vector<uint8_t>{0x80, 0x3C, 0x00}));
  EXPECT_EQ(cmds[9].text, "shot.png");
  EXPECT_EQ(cmds[10].op, ScriptOp::Resign);
  EXPECT_EQ(cmds[11].op, ScriptOp::Activate);
  EXPECT_EQ(cmds[12].op, ScriptOp::Background);
  EXPECT_EQ(cmds[13].op, ScriptOp::Foreground);
  EXPECT_EQ(cmds[14].count, 2);
  EXPECT_EQ(cmds[15].op, ScriptOp::MediaReset);
  EXPECT_EQ(cmds[16].count, 48000);
  EXPECT_FLOAT_EQ(cmds[17].y, -1);
  EXPECT_FLOAT_EQ(cmds[18].level, 0.5f);
  // A battery level of -1 parses, while "battery 2" is refused in the next test.
  EXPECT_FLOAT_EQ(cmds[19].level, -1);
  EXPECT_EQ(cmds[20].op, ScriptOp::Quit);
  // Padding spaces and a trailing carriage return do not stop the quit line from parsing, and it
  // keeps its own line number.
  EXPECT_EQ(cmds[20].line, 23);
}

// Each case must fail with a non-empty message and the number of the faulty line. The cases set
// the limits: extra or missing arguments, a negative frame count, an unknown touch phase, touch id
// 300, nan, altitude -0.1 or 1.6, three hex digits, format-change 10 (while 48000 passes), and
// "Frames" with a capital letter.
TEST(HeadlessScript, UnknownOrMalformedLineGivesItsNumber) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"frames 1\njump 3\n", 2},
      {"frames\n", 1},
      {"frames -2\n", 1},
      {"frames 2 3\n", 1},
      {"# c\n\ntouch tap 0 1 1\n", 3},
      {"touch begin 300 1 1\n", 1},
      {"touch begin 0 1\n", 1},
      {"touch begin 0 1 y\n", 1},
      {"touch begin 0 1 1 2\n", 1},
      {"touch begin 0 1 1 nan\n", 1},
      {"touch begin 0 1 1 0.5 -0.1\n", 1},
      {"touch begin 0 1 1 0.5 1.6\n", 1},
      {"text\n", 1},
      {"midi\n", 1},
      {"midi 9G\n", 1},
      {"midi 123\n", 1},
      {"screenshot\n", 1},
      {"screenshot a b\n", 1},
      {"route-change x\n", 1},
      {"format-change 10\n", 1},
      {"accel 1 2\n", 1},
      {"battery 2\n", 1},
      {"quit now\n", 1},
      {"Frames 1\n", 1},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> cmds;
    ScriptError err;
    EXPECT_FALSE(parseScript(c.text, cmds, err)) << c.text;
    EXPECT_EQ(err.line, c.line) << c.text;
    EXPECT_FALSE(err.message.empty()) << c.text;
  }
}

// A line of kMaxScriptLineBytes characters plus the "text " prefix is over the limit and is
// reported on its own line, 2.
TEST(HeadlessScript, OverlongLinesAndNulBytesAreMalformed) {
  std::vector<ScriptCommand> cmds;
  ScriptError err;
  std::string longLine = "text " + std::string(kMaxScriptLineBytes, 'a');
  EXPECT_FALSE(parseScript("frames 1\n" + longLine, cmds, err));
  EXPECT_EQ(err.line, 2);
  // The string is built with an explicit length of 6, so the embedded '\0' and the 'x' after it
  // reach the parser; a plain C string would end at the NUL.
  EXPECT_FALSE(parseScript(std::string("quit\0x", 6), cmds, err));
  EXPECT_EQ(err.line, 1);
}

// Both an empty script and one with only comments, blank lines and spaces succeed. cmds is checked
// after the second call.
TEST(HeadlessScript, EmptyScriptHasNoCommands) {
  std::vector<ScriptCommand> cmds;
  ScriptError err;
  EXPECT_TRUE(parseScript("", cmds, err));
  EXPECT_TRUE(parseScript("# only\n\n   \n", cmds, err));
  EXPECT_TRUE(cmds.empty());
}
