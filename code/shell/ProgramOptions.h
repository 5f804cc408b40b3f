// Command line of the tessaro program: what to run (window or headless) and with which roots and rates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/StorageRoots.h"

// The root overrides (documentsDir, cachesDir, resourcesDir, configDir) come from StorageRootChoice.
struct ProgramOptions : StorageRootChoice {
  bool headless = false;
  std::string scriptPath;      // headless: commands to run; empty = run `frames` frames
  int frames = 60;             // headless without a script
  std::string wavPath;         // headless: everything the audio callbacks produced
  std::string screenshotPath;  // headless: PNG of the last frame
  int widthPoints = 1024;      // 1024x768 or 1366x1024
  int heightPoints = 768;
  int scale = 1;               // headless pixels per point: 1 loose pictures, 2 the atlas
  int rateHz = 0;              // 0 = not given (headless: granted rate; desktop: the request)
  int bufferFrames = 0;        // 0 = not given
  bool seedGiven = false;
  uint32_t seed = 0;
};

enum class OptionsResult { Run, Help, Version, Error };

// Parses argv[1..argc-1]. Values are given as "--name value" or "--name=value".
// On Error, `error` holds a one-line message for the user.
OptionsResult parseProgramOptions(int argc, const char* const* argv, ProgramOptions& options,
                                  std::string& error);

// The text printed by --help.
std::string programUsageText(const std::string& programName);

// The text printed by --version: "Tessaro <version>".
std::string programVersionText();

// Strict whole-string number parsing shared by the options and the headless script.
bool parseIntStrict(const std::string& text, long long minValue, long long maxValue, long long& out);
bool parseFloatStrict(const std::string& text, float& out);
