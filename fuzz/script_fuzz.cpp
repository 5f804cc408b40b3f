// Fuzzes the headless script reader: any bytes as a script. Every accepted command must hold
// arguments in their documented ranges; a rejected script must name a line inside the text.
#include "shell/HeadlessScript.h"
#include "platform/RoutingTriggers.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptCommand> commands;
  ScriptError error;
  int lines = 1;
  for (char c : text) lines += c == '\n';
  if (!parseScript(text, commands, error)) {
    if (error.line < 1 || error.line > lines || error.message.empty()) std::abort();
    return 0;
  }
  for (const ScriptCommand& c : commands) {
    if (c.line < 1 || c.line > lines) std::abort();
    switch (c.op) {
      case ScriptOp::TouchBegin:
      case ScriptOp::TouchMove:
      case ScriptOp::TouchEnd:
        if (c.count < 0 || c.count > kMaxScriptFinger || c.force < 0 || c.force > 1 ||
            !(c.altitude >= 0 && c.altitude <= kPenUprightAltitude + 1e-4f))
          std::abort();
        break;
      case ScriptOp::Midi:
      case ScriptOp::HostMidi:
        if (c.bytes.empty() || c.bytes.size() > kMaxScriptMidiBytes) std::abort();
        break;
      case ScriptOp::FormatChange:
        if (c.count < 8000 || c.count > 192000) std::abort();
        break;
      case ScriptOp::Frames:
        if (c.count < 0) std::abort();
        break;
      case ScriptOp::Trigger:
        if (!isRoutingTriggerName(c.text)) std::abort();
        break;
      case ScriptOp::Pick:  // a file name (never one with a line break), or "" for cancel
        if (c.text.find('\n') != std::string::npos || c.text == "cancel") std::abort();
        break;
      default:
        break;
    }
  }
  return 0;
}
