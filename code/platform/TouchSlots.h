// The sixteen touch slots: a platform touch keeps one slot from its start to its end.
#pragma once

#include <cstdint>

constexpr int kTouchSlotCount = 16;

// Main thread only. A touch is named by a platform identifier (an SDL finger, the mouse, a
// script finger); 0 is a valid identifier.
class TouchSlots {
 public:
  // The slot of a touch that already has one, else the lowest free slot, which it now holds.
  // -1 when all sixteen slots are taken: such a touch is dropped (it would otherwise share
  // another touch's slot and leave the window's active-touch count wrong).
  int acquire(uint64_t touchId);
  // The slot held by the touch, or -1.
  int find(uint64_t touchId) const;
  // Frees the touch's slot; returns the slot it had, or -1.
  int release(uint64_t touchId);
  int activeCount() const;
  bool inUse(int slot) const { return slot >= 0 && slot < kTouchSlotCount && _used[slot]; }
  void clear();

 private:
  bool _used[kTouchSlotCount] = {};
  uint64_t _ids[kTouchSlotCount] = {};
};
