// Battery level from /sys/class/power_supply.
#include "platform/Battery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>

namespace {

bool readSmallFile(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char buf[128];
  // Reads at most 127 bytes, leaving room for the terminator; anything longer is cut off.
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  out = buf;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return true;
}

bool readNumber(const std::string& path, double& out) {
  std::string text;
  if (!readSmallFile(path, text) || text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // Only a number that fills the whole text counts; text such as "85%" is rejected.
  return end && *end == 0;
}

bool ratio(const std::string& dir, const char* nowName, const char* fullName, double& out) {
  double now = 0, full = 0;
  // A full value of zero or less is rejected, so the division below never divides by zero.
  if (!readNumber(dir + nowName, now) || !readNumber(dir + fullName, full) || full <= 0)
    return false;
  out = now / full;
  return true;
}

}  // namespace

float readBatteryLevel(const std::string& root) {
  DIR* d = opendir(root.c_str());
  if (!d) return -1.0f;
  double sum = 0;
  int count = 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string dir = root + "/" + name + "/";
    std::string type;
    if (!readSmallFile(dir + "type", type) || type != "Battery") continue;
    std::string present;
    // A battery with no "present" file counts as present.
    if (readSmallFile(dir + "present", present) && present == "0") continue;
    double level = 0, percent = 0;
    if (readNumber(dir + "capacity", percent)) {
      level = percent / 100.0;
    } else if (!ratio(dir, "energy_now", "energy_full", level) &&
               !ratio(dir, "charge_now", "charge_full", level)) {
      continue;
    }
    // Clamped because capacity can read above 100, or a now value above full; a mean of 0.8 and
    // 0.4 gives 0.6.
    sum += std::clamp(level, 0.0, 1.0);
    ++count;
  }
  closedir(d);
  return count > 0 ? float(sum / count) : -1.0f;
}
