// Command line of the tessaro program: parsing, usage and version texts.
#include "shell/ProgramOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#ifndef TESSARO_VERSION
// Used only when the build defines no TESSARO_VERSION.
#define TESSARO_VERSION "0"
#endif

namespace {

// Options that take a value.
bool takesValue(const std::string& name) {
  // Each name here needs a branch in applyValue. A name with no branch would be accepted and its
  // value dropped, because applyValue returns true at its end.
  static const char* const kNames[] = {"--script", "--frames",    "--wav",    "--screenshot",
                                       "--size",   "--scale",     "--rate",   "--buffer",
                                       "--documents", "--caches", "--resources", "--seed",
                                       "--config"};
  for (const char* n : kNames) {
    if (name == n) return true;
  }
  return false;
}

// Stores one option's value into o. For a rejected value it writes a message quoting the value
// into error and returns false. Numbers go through parseIntStrict into n and are then narrowed to
// the field's type; each range keeps that narrowing exact.
bool applyValue(const std::string& name, const std::string& value, ProgramOptions& o,
                std::string& error) {
  long long n = 0;
  if (name == "--script") {
    o.scriptPath = value;
  } else if (name == "--wav") {
    o.wavPath = value;
  } else if (name == "--screenshot") {
    o.screenshotPath = value;
  } else if (name == "--documents") {
    o.documentsDir = value;
  } else if (name == "--caches") {
    o.cachesDir = value;
  } else if (name == "--config") {
    o.configDir = value;
  } else if (name == "--resources") {
    o.resourcesDir = value;
  } else if (name == "--frames") {
    if (!parseIntStrict(value, 0, 100000000, n)) {
      error = "--frames wants a whole number of frames, 0 or more, not '" + value + "'";
      return false;
    }
    o.frames = int(n);
  } else if (name == "--size") {
    // Only these two exact spellings pass: "1024X768" or "1024 x 768" is refused.
    if (value == "1024x768") {
      o.widthPoints = 1024;
      o.heightPoints = 768;
    } else if (value == "1366x1024") {
      o.widthPoints = 1366;
      o.heightPoints = 1024;
    } else {
      error = "--size is 1024x768 or 1366x1024, not '" + value + "'";
      return false;
    }
  } else if (name == "--scale") {
    if (!parseIntStrict(value, 1, 2, n)) {
      error = "--scale is 1 or 2, not '" + value + "'";
      return false;
    }
    o.scale = int(n);
  } else if (name == "--rate") {
    if (!parseIntStrict(value, 8000, 192000, n)) {
      error = "--rate wants a sample rate in Hz from 8000 to 192000, not '" + value + "'";
      return false;
    }
    o.rateHz = int(n);
  } else if (name == "--buffer") {
    // The render entry works on at most 4096 frames at a time.
    if (!parseIntStrict(value, 16, 4096, n)) {
      error = "--buffer wants a buffer size in frames from 16 to 4096, not '" + value + "'";
      return false;
    }
    o.bufferFrames = int(n);
  } else if (name == "--seed") {
    // 0xFFFFFFFF is 4294967295, the largest uint32_t, so the cast below cannot wrap.
    if (!parseIntStrict(value, 0, 0xFFFFFFFFll, n)) {
      error = "--seed wants a whole number from 0 to 4294967295, not '" + value + "'";
      return false;
    }
    o.seed = uint32_t(n);
    // Lets a given seed of 0 be told apart from no seed.
    o.seedGiven = true;
  }
  return true;
}

// A space, tab, line break, vertical tab or form feed first: what strtoll and strtod skip.
bool startsWithBlank(const std::string& text) {
  // The cast keeps a char with its high bit set from reaching isspace as a negative value.
  return !text.empty() && std::isspace(static_cast<unsigned char>(text[0])) != 0;
}

}  // namespace

bool parseIntStrict(const std::string& text, long long minValue, long long maxValue,
                    long long& out) {
  // 20 characters holds the longest long long, "-9223372036854775808".
  if (text.empty() || text.size() > 20) return false;
  // strtoll would skip any leading blank (line breaks too) and take a "+".
  if (startsWithBlank(text) || text[0] == '+') return false;
  char* end = nullptr;
  // strtoll only sets errno on failure (ERANGE), so a stale value would reject a good number.
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // end at the start means no digits. Text after the number fails too, so "12ab" and "12 " are
  // refused.
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  // For example "--scale 3" parses to 3, misses 1..2 and returns false with out untouched.
  if (v < minValue || v > maxValue) return false;
  out = v;
  return true;
}

bool parseFloatStrict(const std::string& text, float& out) {
  if (text.empty() || text.size() > 64) return false;
  // A leading '+' passes here, unlike parseIntStrict.
  if (startsWithBlank(text)) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  // This refuses "nan", "inf" and anything beyond 1e9 in size, so "1e10" fails; the float
  // conversion below therefore cannot overflow.
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
  out = float(v);
  return true;
}

OptionsResult parseProgramOptions(int argc, const char* const* argv, ProgramOptions& options,
                                  std::string& error) {
  // argv[0] is skipped. Arguments are handled in order, so "--bogus --help" gives Error while
  // "--help --bogus" gives Help.
  for (int i = 1; i < argc; ++i) {
    // A null entry becomes the empty string, which fails takesValue as an unknown option.
    std::string arg = argv[i] ? argv[i] : "";
    if (arg == "--help" || arg == "-h") return OptionsResult::Help;
    if (arg == "--version") return OptionsResult::Version;
    if (arg == "--headless") {
      options.headless = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool haveValue = false;
    size_t eq = arg.find('=');
    // Only a "--" argument splits, at its first '=': "--script=a=b" gives the value "a=b". "-x=1"
    // stays whole and is unknown.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      haveValue = true;
    }
    // "--headless=1" splits to "--headless", which takes no value, so it is reported as unknown.
    if (!takesValue(name)) {
      error = "unknown option '" + arg + "' (see --help)";
      return OptionsResult::Error;
    }
    if (!haveValue) {
      if (i + 1 >= argc || argv[i + 1] == nullptr) {
        error = "option " + name + " needs a value (see --help)";
        return OptionsResult::Error;
      }
      // The next word is taken as it stands, even if it starts with "--": "--script --frames" sets
      // scriptPath to "--frames". The ++i keeps it from being read as an option.
      value = argv[++i];
    }
    // On Error, options keep the values applied by earlier arguments.
    if (!applyValue(name, value, options, error)) return OptionsResult::Error;
  }
  return OptionsResult::Run;
}

std::string programUsageText(const std::string& programName) {
  // Every name takesValue accepts should appear in this text.
  return "Usage: " + programName + " [options]\n"
         "Tessaro, a four-voice polyphonic wavetable synthesizer.\n"
         "\n"
         "  --help                   show this text and quit\n"
         "  --version                show the version and quit\n"
         "  --headless               no window and no sound card\n"
         "  --script FILE            headless: run the commands of FILE\n"
         "  --frames N               headless without a script: run N frames (default 60)\n"
         "  --wav FILE               headless: write all rendered audio to FILE\n"
         "  --screenshot FILE        headless: write a PNG of the last frame to FILE\n"
         "  --size 1024x768|1366x1024  screen size in points (default 1024x768)\n"
         "  --scale 1|2              headless pixels per point (1 loose pictures, 2 the atlas)\n"
         "  --rate HZ                sample rate (headless: granted, window: requested)\n"
         "  --buffer N               buffer size in frames (headless: granted, window: requested)\n"
         "  --documents DIR          documents folder (default $XDG_DATA_HOME/tessaro)\n"
         "  --caches DIR             caches folder (default $XDG_CACHE_HOME/tessaro)\n"
         "  --config DIR             user defaults folder (default: the caches folder when\n"
         "                           --documents or --caches is given, else\n"
         "                           $XDG_CONFIG_HOME/tessaro)\n"
         "  --resources DIR          resource bundle folder (default: next to the program)\n"
         "  --seed N                 seed of the random generator\n"
         "\n"
         "Script commands, one per line ('#' starts a comment line):\n"
         "  frames N | touch begin|move|end FINGER X Y [FORCE [ALTITUDE]] | text STRING\n"
         "  backspace | return | midi HEX... | host-midi HEX... | screenshot FILE\n"
         "  resign | activate | background | foreground | route-change REASON | media-reset\n"
         "  format-change HZ | accel X Y Z | battery LEVEL | pick FILE | pick cancel\n"
         "  trigger NAME | host-state save|restore | quit\n";
}

std::string programVersionText() { return std::string("Tessaro ") + TESSARO_VERSION; }
