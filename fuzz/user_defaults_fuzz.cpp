// Fuzzes the user-defaults reader: any bytes as the file. What it reads must survive a write
// and a second read unchanged.
#include "util/UserDefaults.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int bad = 0;
  const UserDefaultsData first = parseUserDefaults(text, &bad);
  if (bad < 0) std::abort();
  int badAgain = 0;
  const UserDefaultsData second = parseUserDefaults(formatUserDefaults(first), &badAgain);
  if (badAgain != 0 || second != first) std::abort();
  return 0;
}
