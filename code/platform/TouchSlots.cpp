// The sixteen touch slots.
#include "platform/TouchSlots.h"

// Only used slots are compared. A freed slot keeps id 0, which is also a valid touch identifier.
int TouchSlots::find(uint64_t touchId) const {
  for (int i = 0; i < kTouchSlotCount; ++i) {
    if (_used[i] && _ids[i] == touchId) return i;
  }
  return -1;
}

// Acquiring the same id twice returns the same slot. Example: with slots 0 and 2 used, a new touch
// gets slot 1.
int TouchSlots::acquire(uint64_t touchId) {
  int slot = find(touchId);
  if (slot >= 0) return slot;
  for (int i = 0; i < kTouchSlotCount; ++i) {
    if (!_used[i]) {
      _used[i] = true;
      _ids[i] = touchId;
      return i;
    }
  }
  return -1;
}

int TouchSlots::release(uint64_t touchId) {
  int slot = find(touchId);
  if (slot >= 0) {
    _used[slot] = false;
    _ids[slot] = 0;
  }
  return slot;
}

// Counts the used flags, so the result ranges from 0 to 16.
int TouchSlots::activeCount() const {
  int n = 0;
  for (bool u : _used) n += u ? 1 : 0;
  return n;
}

void TouchSlots::clear() {
  for (int i = 0; i < kTouchSlotCount; ++i) {
    _used[i] = false;
    _ids[i] = 0;
  }
}
