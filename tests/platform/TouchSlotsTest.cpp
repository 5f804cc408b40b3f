// The sixteen touch slots.
#include "platform/TouchSlots.h"

#include <gtest/gtest.h>

TEST(TouchSlots, LowestFreeSlotAndStableSlots) {
  TouchSlots s;
  EXPECT_EQ(s.acquire(100), 0);
  EXPECT_EQ(s.acquire(200), 1);
  EXPECT_EQ(s.acquire(300), 2);
  EXPECT_EQ(s.acquire(200), 1);  // a moving finger keeps its slot
  EXPECT_EQ(s.release(200), 1);
  EXPECT_EQ(s.acquire(400), 1);  // the freed slot is taken again
  EXPECT_EQ(s.find(300), 2);
  EXPECT_EQ(s.find(200), -1);
  EXPECT_EQ(s.activeCount(), 3);
}

TEST(TouchSlots, SeventeenthTouchIsDropped) {
  TouchSlots s;
  for (uint64_t i = 0; i < 16; ++i) EXPECT_EQ(s.acquire(i), int(i));
  EXPECT_EQ(s.acquire(16), -1);
  EXPECT_EQ(s.release(16), -1);
  EXPECT_EQ(s.activeCount(), 16);
  EXPECT_EQ(s.release(5), 5);
  EXPECT_EQ(s.acquire(16), 5);
}
