// Headless script: the command list that drives a windowless run, parsed up front line by line.
#pragma once

#include "platform/PenInput.h"

#include <cstdint>
#include <string>
#include <vector>

enum class ScriptOp {
  Frames,         // frames N
  TouchBegin,     // touch begin FINGER X Y [FORCE [ALTITUDE]]  (a force makes it a pen)
  TouchMove,
  TouchEnd,
  Text,           // text STRING (the rest of the line)
  Backspace,
  Return,
  Midi,           // midi HEX...       bytes into the MIDI input port
  HostMidi,       // host-midi HEX...  bytes from an inter-app host
  Screenshot,     // screenshot FILE
  Resign,
  Activate,
  Background,
  Foreground,
  RouteChange,    // route-change REASON
  MediaReset,
  FormatChange,   // format-change HZ
  Accel,          // accel X Y Z
  Battery,        // battery LEVEL
  Pick,           // pick FILE | pick cancel   (text: the file, empty for cancel)
  Trigger,        // trigger NAME              (a host trigger by id or title)
  HostState,      // host-state save|restore   (text: "save" or "restore")
  Quit,
};

struct ScriptCommand {
  ScriptOp op = ScriptOp::Quit;
  int line = 0;         // 1-based line number in the script
  long long count = 0;  // frames, touch finger, route-change reason, format-change rate
  float x = 0, y = 0, z = 0;        // touch point / acceleration
  // A pen touch (a force given): its force as a fraction of the largest (0..1) and its altitude
  // angle in radians (0 flat, pi/2 upright, the default); the GL view turns them into pressure
  // and inclination.
  float force = 0, altitude = kPenUprightAltitude;
  bool stylus = false;
  float level = 0;                  // battery
  std::string text;                 // text / screenshot path
  std::vector<uint8_t> bytes;       // midi / host-midi
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses the whole script. On the first unknown or malformed line returns false with that
// line's number and a message; nothing of the script should run then.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& commands, ScriptError& error);

// Longest accepted line and most bytes per MIDI line; longer input is malformed.
constexpr size_t kMaxScriptLineBytes = 4096;
constexpr size_t kMaxScriptMidiBytes = 256;
constexpr int kMaxScriptFinger = 255;
