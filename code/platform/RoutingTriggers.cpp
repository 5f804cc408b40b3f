// The host's remote triggers and their actions.
#include "platform/RoutingTriggers.h"

#include <cctype>

namespace {

// The table's order is the registry's order: findTrigger's index also indexes _triggers.
struct TriggerSpec {
  const char* id;
  const char* title;
  int systemType;
};

// Play and record have empty titles, so only their ids name them.
const TriggerSpec kTriggerSpecs[] = {
    {"play", "", 2},
    {"record", "", 1},
    {"overdub", "Overdub", 0},
    {"record-clear", "Record Clear", 0},
    {"scale-lock", "KB Scale Lock", 0},
    {"previous-preset", "Previous Preset", 0},
    {"next-preset", "Next Preset", 0},
    {"hold", "Hold", 0},
    {"orbit-slower", "Orbit Slower", 0},
    {"orbit-faster", "Orbit Faster", 0},
};
constexpr int kTriggerCount = int(sizeof kTriggerSpecs / sizeof kTriggerSpecs[0]);

// Whole strings must match, letter case aside: "PLAY" matches "play", but "pla" does not, because
// both strings must end at the same place.
bool sameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

int findTrigger(const std::string& name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kTriggerCount; ++i)
    if (sameIgnoringCase(name, kTriggerSpecs[i].id) ||
        (kTriggerSpecs[i].title[0] && sameIgnoringCase(name, kTriggerSpecs[i].title)))
      return i;
  return -1;
}

// The trigger each reported state goes to, in RoutingTrigger order.
const char* const kReportedIds[] = {"play", "record", "overdub", "scale-lock", "hold"};

}  // namespace

bool isRoutingTriggerName(const std::string& name) { return findTrigger(name) >= 0; }

void RoutingTriggerRegistry::activate() {
  // A second call keeps the existing entries and their states.
  if (active()) return;
  for (const TriggerSpec& spec : kTriggerSpecs)
    _triggers.push_back({spec.id, spec.title, spec.systemType, 0});
}

bool RoutingTriggerRegistry::press(const std::string& name) {
  const int i = findTrigger(name);
  if (i < 0 || !active()) return false;
  // The handler gets the table id rather than the name as typed, along with the shown state. A
  // known name returns true even with no handler set.
  if (_pressHandler) _pressHandler(kTriggerSpecs[i].id, _triggers[size_t(i)].state);
  return true;
}

int RoutingTriggerRegistry::state(const std::string& id) const {
  const int i = findTrigger(id);
  // Returns -1 both for an unknown id and before activation.
  return i < 0 || !active() ? -1 : _triggers[size_t(i)].state;
}

void RoutingTriggerRegistry::setTriggerState(RoutingTrigger trigger, int state) {
  const int which = int(trigger);
  // Trigger values outside the five reported ones are ignored.
  if (!active() || which < 0 || which >= int(sizeof kReportedIds / sizeof kReportedIds[0])) return;
  // Each reported id is in the table, so the lookup always succeeds: the value 3 gives
  // "scale-lock", which is entry 4.
  _triggers[size_t(findTrigger(kReportedIds[which]))].state = state;
}
