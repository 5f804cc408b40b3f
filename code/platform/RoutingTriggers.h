// The host's remote triggers: two system triggers (play and record toggles) and eight buttons,
// each with a title, an action into the core and a displayed state. No inter-app routing
// service exists on Linux, so nothing outside presses them; a headless script does
// ("trigger NAME"). The core reports the states of play, record, overdub, scale lock and hold
// back through the AudioIO's trigger sink.
//
// Main thread only.
#pragma once

#include "platform/AudioIO.h"

#include <string>
#include <vector>

struct RoutingTriggerEntry {
  const char* id;     // script name: "play", "record", "overdub", ...
  const char* title;  // shown by a host ("" for the two system triggers)
  int systemType;     // 2 play toggle, 1 record toggle, 0 a button
  int state;          // what the host shows: 0 off, 1 playing or recording, 3 switched on
};

class RoutingTriggerRegistry : public RoutingTriggerSink {
 public:
  // Creates the ten triggers in their fixed order, each at state 0. Only the first call does.
  void activate();
  bool active() const { return !_triggers.empty(); }
  const std::vector<RoutingTriggerEntry>& triggers() const { return _triggers; }

  // Presses a trigger named by its id or its title (letter case ignored): runs its action.
  // The three switches turn off when the host shows state 3 and on otherwise. False for an
  // unknown name or before activation.
  bool press(const std::string& name);
  // The shown state of a trigger by id (-1 when unknown).
  int state(const std::string& id) const;

  // The core's reported states (1/0 for play and record, 3/0 for the switches).
  void setTriggerState(RoutingTrigger trigger, int state) override;

  // Runs a pressed trigger's action into the core, given the trigger's id and the state the
  // host shows (the app's appPressRoutingTrigger, installed by the shell; null: presses are
  // counted as done and do nothing).
  using PressHandler = void (*)(const std::string& id, int shownState);
  void setPressHandler(PressHandler handler) { _pressHandler = handler; }

 private:
  std::vector<RoutingTriggerEntry> _triggers;
  PressHandler _pressHandler = nullptr;
};

// True when `name` names one of the ten triggers (by id or title).
bool isRoutingTriggerName(const std::string& name);
