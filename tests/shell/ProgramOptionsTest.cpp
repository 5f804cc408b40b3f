// Command line parsing of the tessaro program.
#include "shell/ProgramOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Inserts the program name as argv[0], so each test lists only the real arguments. The vector is
// taken by value, so the caller's list is left unchanged.
OptionsResult parse(std::vector<const char*> args, ProgramOptions& o, std::string& error) {
  args.insert(args.begin(), "tessaro");
  return parseProgramOptions(int(args.size()), args.data(), o, error);
}

}  // namespace

// With no arguments, rateHz stays 0 and seedGiven stays false.
TEST(ProgramOptions, DefaultsWithoutArguments) {
  ProgramOptions o;
  std::string error;
  ASSERT_EQ(parse({}, o, error), OptionsResult::Run);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.frames, 60);
  EXPECT_EQ(o.widthPoints, 1024);
  EXPECT_EQ(o.heightPoints, 768);
  EXPECT_EQ(o.scale, 1);
  EXPECT_EQ(o.rateHz, 0);
  EXPECT_FALSE(o.seedGiven);
}

// Mixes the "--name value" and "--name=value" forms. 4294967295, the largest 32-bit unsigned
// value, is accepted as a seed.
TEST(ProgramOptions, EveryOptionInBothForms) {
  ProgramOptions o;
  std::string error;
  ASSERT_EQ(parse({"--headless", "--script", "s.txt", "--frames=12", "--wav", "a.wav",
                   "--screenshot=b.png", "--size", "1366x1024", "--scale", "2", "--rate",
                   "96000", "--buffer=1024", "--documents", "/tmp/d", "--caches=/tmp/c",
                   "--resources", "/tmp/r", "--seed", "4294967295", "--config=/tmp/k"},
                  o, error),
            OptionsResult::Run)
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scriptPath, "s.txt");
  EXPECT_EQ(o.frames, 12);
  EXPECT_EQ(o.wavPath, "a.wav");
  EXPECT_EQ(o.screenshotPath, "b.png");
  EXPECT_EQ(o.widthPoints, 1366);
  EXPECT_EQ(o.heightPoints, 1024);
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.rateHz, 96000);
  EXPECT_EQ(o.bufferFrames, 1024);
  EXPECT_EQ(o.documentsDir, "/tmp/d");
  EXPECT_EQ(o.cachesDir, "/tmp/c");
  EXPECT_EQ(o.resourcesDir, "/tmp/r");
  EXPECT_EQ(o.configDir, "/tmp/k");
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 4294967295u);
}

TEST(ProgramOptions, HelpAndVersionWinOverTheRest) {
  ProgramOptions o;
  std::string error;
  // Help wins even after a valid option, and Version wins even with an unknown option after it.
  EXPECT_EQ(parse({"--headless", "--help"}, o, error), OptionsResult::Help);
  EXPECT_EQ(parse({"--version", "--bogus"}, o, error), OptionsResult::Version);
  EXPECT_NE(programUsageText("tessaro").find("--screenshot FILE"), std::string::npos);
  // rfind with position 0 matches only at the start, so this checks that the version text begins
  // with "Tessaro ".
  EXPECT_EQ(programVersionText().rfind("Tessaro ", 0), 0u);
}

// Every case must give Error and a message. The refusals show the limits: size 800x600 (while
// 1366x1024 passes), scale 3, rate 0 or "44.1k", buffer 8192, a negative seed or one past 32 bits,
// and "headless" without dashes.
TEST(ProgramOptions, BadInputIsRefusedWithAMessage) {
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"},           {"--frames"},           {"--frames", "-1"},
      {"--frames", "12x"},   {"--size", "800x600"},  {"--scale", "3"},
      {"--rate", "0"},       {"--rate", "44.1k"},    {"--buffer", "8192"},
      {"--seed", "-5"},      {"--seed", "99999999999"}, {"headless"},
  };
  for (const auto& c : cases) {
    ProgramOptions o;
    std::string error;
    EXPECT_EQ(parse(c, o, error), OptionsResult::Error) << c[0];
    EXPECT_FALSE(error.empty()) << c[0];
  }
}

// strtoll and strtod skip every leading blank, not only spaces and tabs: a value that starts
// with a line break, vertical tab, form feed or carriage return is no number either.
TEST(ProgramOptions, StrictNumbersRefuseAnyLeadingBlank) {
  // Covers each leading blank, a trailing space, and the empty string. int(text[0]) prints the
  // character code, because the blank itself would be invisible in the failure output.
  for (const char* text : {" 5", "\t5", "\n5", "\v5", "\f5", "\r5", "5 ", ""}) {
    long long n = -1;
    float f = -1.0f;
    EXPECT_FALSE(parseIntStrict(text, 0, 100, n)) << int(text[0]);
    EXPECT_FALSE(parseFloatStrict(text, f)) << int(text[0]);
  }
  long long plus = -1;
  // A leading plus sign is refused too, while a leading minus is accepted further down.
  EXPECT_FALSE(parseIntStrict("+5", 0, 100, plus));
  ProgramOptions o;
  std::string error;
  // The same rule holds through the option parser, in both the separate-value form and the "="
  // form.
  EXPECT_EQ(parse({"--frames", "\n5"}, o, error), OptionsResult::Error);
  EXPECT_EQ(parse({"--buffer=\r256"}, o, error), OptionsResult::Error);
  long long n = -1;
  float f = -1.0f;
  EXPECT_TRUE(parseIntStrict("-5", -10, 10, n));
  EXPECT_EQ(n, -5);
  EXPECT_TRUE(parseFloatStrict("-2.5", f));
  EXPECT_EQ(f, -2.5f);
}
