// Battery level from a power-supply folder laid out like sysfs.
#include "platform/Battery.h"

#include "support/TempDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
void put(const std::string& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before it is read.
  std::ofstream(path) << text;
}
// Makes a folder named name under t, then one file per pair inside it, each holding one value as a
// power-supply folder does.
void supply(const TempDir& t, const std::string& name,
            std::initializer_list<std::pair<const char*, const char*>> files) {
  makeDirectoriesAtPath(t.file(name), 1);
  for (auto& [f, v] : files) put(t.file(name) + "/" + f, v);
}
}  // namespace

TEST(Battery, NoBatteryGivesMinusOne) {
  TempDir t;
  // A folder that does not exist and one holding only a mains supply both give -1.
  EXPECT_EQ(readBatteryLevel(t.file("missing")), -1.0f);
  supply(t, "AC", {{"type", "Mains\n"}, {"online", "1\n"}});
  EXPECT_EQ(readBatteryLevel(t.path()), -1.0f);
}

TEST(Battery, CapacityEnergyAndChargeAreRead) {
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> files;
    float level;
  };
  // capacity is a percent (57 gives 0.57, 130 is capped at 1.0); energy and charge give now over
  // full (25/100, 3/4); present 0 or an unreadable number gives -1; values may lack a line end.
  const Case cases[] = {
      {{{"type", "Battery\n"}, {"capacity", "57\n"}}, 0.57f},
      {{{"type", "Battery\n"}, {"energy_now", "25"}, {"energy_full", "100"}}, 0.25f},
      {{{"type", "Battery\n"}, {"charge_now", "3"}, {"charge_full", "4"}}, 0.75f},
      {{{"type", "Battery\n"}, {"capacity", "130"}}, 1.0f},
      {{{"type", "Battery\n"}, {"present", "0"}, {"capacity", "50"}}, -1.0f},
      {{{"type", "Battery\n"}, {"capacity", "garbage"}}, -1.0f},
  };
  for (const Case& c : cases) {
    TempDir t;
    supply(t, "BAT0", c.files);
    EXPECT_FLOAT_EQ(readBatteryLevel(t.path()), c.level);
  }
}

TEST(Battery, SeveralBatteriesGiveTheirMean) {
  TempDir t;
  supply(t, "BAT0", {{"type", "Battery"}, {"capacity", "100"}});
  supply(t, "BAT1", {{"type", "Battery"}, {"capacity", "50"}});
  // The mean of 1.0 and 0.5 is 0.75.
  EXPECT_FLOAT_EQ(readBatteryLevel(t.path()), 0.75f);
}
