// Error printing shared by the audio devices.
#include "platform/AudioDevice.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

void printAudioError(const char* message, const std::string& detail) {
  std::fprintf(stderr, "Error: %s (%s)\n", message, detail.c_str());
}

// Splits the status most significant byte first, so a code built from four characters reads back
// in the order they were written.
std::string formatOSStatus(int status) {
  const uint32_t v = static_cast<uint32_t>(status);
  char c[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  bool printable = true;
  // std::isprint needs an unsigned char value, since a byte above 127 would be a negative char
  // here.
  for (char ch : c) printable = printable && std::isprint(static_cast<unsigned char>(ch));
  if (printable) return std::string("'") + std::string(c, 4) + "'";
  return std::to_string(status);
}

void printOSStatus(int status, const char* message) {
  printAudioError(message, formatOSStatus(status));
}
