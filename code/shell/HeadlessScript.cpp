// Headless script parser: one command per line, '#' comment lines, strict arguments.
#include "shell/HeadlessScript.h"

#include "shell/ProgramOptions.h"
#include "platform/RoutingTriggers.h"

#include <cctype>

namespace {

// Only spaces and tabs separate words, and runs of them count as one, so "a \t b" gives {"a", "b"}
// and a blank line gives no words.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Also strips carriage returns, so a script saved with CRLF line ends parses the same.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Accepts one or two hex digits with an optional 0x or 0X: "F0" gives 240 and "0x9" gives 9. "0x"
// alone and "100" are rejected.
bool parseHexByte(const std::string& word, uint8_t& out) {
  std::string w = word;
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) w = w.substr(2);
  if (w.empty() || w.size() > 2) return false;
  unsigned v = 0;
  for (char c : w) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  out = uint8_t(v);
  return true;
}

struct Simple {
  const char* word;
  ScriptOp op;
};
const Simple kNoArgumentOps[] = {
    {"backspace", ScriptOp::Backspace},   {"return", ScriptOp::Return},
    {"resign", ScriptOp::Resign},         {"activate", ScriptOp::Activate},
    {"background", ScriptOp::Background}, {"foreground", ScriptOp::Foreground},
    {"media-reset", ScriptOp::MediaReset}, {"quit", ScriptOp::Quit},
};

// Parses one non-empty, non-comment line; returns an empty message on success.
std::string parseLine(const std::string& line, ScriptCommand& cmd) {
  // w[0] exists because the caller passes only trimmed, non-empty lines, which always hold at
  // least one word.
  std::vector<std::string> w = splitWords(line);
  const std::string& name = w[0];
  long long n = 0;

  for (const Simple& s : kNoArgumentOps) {
    if (name == s.word) {
      if (w.size() != 1) return "'" + name + "' takes no arguments";
      cmd.op = s.op;
      return "";
    }
  }
  if (name == "frames") {
    if (w.size() != 2 || !parseIntStrict(w[1], 0, 100000000, n))
      return "'frames' wants one whole number, 0 or more";
    cmd.op = ScriptOp::Frames;
    cmd.count = n;
    return "";
  }
  if (name == "touch") {
    // Five words without a pen, six with a force, seven with a force and an altitude.
    if (w.size() < 5 || w.size() > 7)
      return "'touch' wants begin|move|end FINGER X Y [FORCE [ALTITUDE]]";
    if (w[1] == "begin") cmd.op = ScriptOp::TouchBegin;
    else if (w[1] == "move") cmd.op = ScriptOp::TouchMove;
    else if (w[1] == "end") cmd.op = ScriptOp::TouchEnd;
    else return "'touch' wants begin, move or end, not '" + w[1] + "'";
    if (!parseIntStrict(w[2], 0, kMaxScriptFinger, n))
      return "touch finger must be a whole number from 0 to 255";
    cmd.count = n;
    if (!parseFloatStrict(w[3], cmd.x) || !parseFloatStrict(w[4], cmd.y))
      return "touch point X Y must be numbers";
    if (w.size() >= 6 && (!parseFloatStrict(w[5], cmd.force) || cmd.force < 0 || cmd.force > 1))
      return "pen force must be a number from 0 to 1";
    cmd.stylus = w.size() >= 6;
    // The small tolerance lets the written value 1.5708 pass, though it lies slightly above the
    // upright angle.
    if (w.size() == 7 && (!parseFloatStrict(w[6], cmd.altitude) || cmd.altitude < 0 ||
                          cmd.altitude > kPenUprightAltitude + 1e-4f))
      return "pen altitude must be an angle in radians from 0 (flat) to 1.5708 (upright)";
    return "";
  }
  if (name == "text") {
    // The string is the rest of the line after one separator, kept as written.
    size_t start = line.find_first_of(" \t");
    // The line arrives trimmed, so trailing spaces are gone, but only one separator is skipped:
    // "text  hi" yields " hi" with a leading space.
    std::string rest = start == std::string::npos ? "" : line.substr(start + 1);
    if (rest.empty()) return "'text' wants a string";
    cmd.op = ScriptOp::Text;
    cmd.text = rest;
    return "";
  }
  if (name == "midi" || name == "host-midi") {
    if (w.size() < 2) return "'" + name + "' wants at least one hex byte";
    if (w.size() - 1 > kMaxScriptMidiBytes) return "too many bytes on one '" + name + "' line";
    cmd.op = name == "midi" ? ScriptOp::Midi : ScriptOp::HostMidi;
    for (size_t i = 1; i < w.size(); ++i) {
      uint8_t b = 0;
      if (!parseHexByte(w[i], b)) return "'" + w[i] + "' is not a hex byte";
      cmd.bytes.push_back(b);
    }
    return "";
  }
  if (name == "screenshot") {
    if (w.size() != 2) return "'screenshot' wants one file name (without spaces)";
    cmd.op = ScriptOp::Screenshot;
    cmd.text = w[1];
    return "";
  }
  if (name == "route-change") {
    if (w.size() != 2 || !parseIntStrict(w[1], 0, 1000, n))
      return "'route-change' wants a reason number";
    cmd.op = ScriptOp::RouteChange;
    cmd.count = n;
    return "";
  }
  if (name == "format-change") {
    if (w.size() != 2 || !parseIntStrict(w[1], 8000, 192000, n))
      return "'format-change' wants a sample rate in Hz from 8000 to 192000";
    cmd.op = ScriptOp::FormatChange;
    cmd.count = n;
    return "";
  }
  if (name == "accel") {
    if (w.size() != 4 || !parseFloatStrict(w[1], cmd.x) || !parseFloatStrict(w[2], cmd.y) ||
        !parseFloatStrict(w[3], cmd.z))
      return "'accel' wants three numbers X Y Z";
    cmd.op = ScriptOp::Accel;
    return "";
  }
  if (name == "battery") {
    // -1 must be given exactly to mean no battery; any other value must lie within 0 to 1.
    if (w.size() != 2 || !parseFloatStrict(w[1], cmd.level) ||
        (cmd.level != -1.0f && (cmd.level < 0 || cmd.level > 1)))
      return "'battery' wants a level from 0 to 1, or -1 for none";
    cmd.op = ScriptOp::Battery;
    return "";
  }
  if (name == "host-state") {
    if (w.size() != 2 || (w[1] != "save" && w[1] != "restore")) return "'host-state' wants 'save' or 'restore'";
    cmd.op = ScriptOp::HostState;
    cmd.text = w[1];
    return "";
  }
  if (name == "pick" || name == "trigger") {
    // The argument is the rest of the line (a file or a trigger title may hold spaces).
    const size_t start = line.find_first_of(" \t");
    const std::string rest = start == std::string::npos ? "" : trim(line.substr(start + 1));
    if (name == "pick") {
      if (rest.empty()) return "'pick' wants a file or 'cancel'";
      cmd.op = ScriptOp::Pick;
      // "cancel" is stored as empty text, which is how the command marks a cancelled pick.
      cmd.text = rest == "cancel" ? "" : rest;
      return "";
    }
    if (!isRoutingTriggerName(rest)) return "'trigger' wants a host trigger's name, not '" + rest + "'";
    cmd.op = ScriptOp::Trigger;
    cmd.text = rest;
    return "";
  }
  return "unknown command '" + name + "'";
}

}  // namespace

// Lines end at '\n'. A last line without one is still parsed, and a trailing newline adds no line.
// Line numbers count blank and comment lines too. The length and NUL checks look at the raw line
// before trimming, and on failure `commands` keeps only the lines parsed before the bad one.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& commands,
                 ScriptError& error) {
  commands.clear();
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (raw.size() > kMaxScriptLineBytes) {
      error = {lineNumber, "line too long"};
      return false;
    }
    if (raw.find('\0') != std::string::npos) {
      error = {lineNumber, "line holds a NUL byte"};
      return false;
    }
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    ScriptCommand cmd;
    cmd.line = lineNumber;
    std::string message = parseLine(line, cmd);
    if (!message.empty()) {
      error = {lineNumber, message};
      return false;
    }
    commands.push_back(std::move(cmd));
  }
  return true;
}
