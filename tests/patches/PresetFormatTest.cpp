// The preset text: golden bytes on both device classes, round trips, older files, legacy
// names, missing and out-of-range values.
#include "PatchFixture.h"
#include "gfx/Layout.h"
#include "patches/LuaState.h"
#include "patches/PresetFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <random>
#include <sstream>

namespace {

// TESSARO_TEST_DATA_DIR comes from the build; device class 1, for example, gives
// <dir>/presets/golden_class1.preset.
std::string goldenPath(int deviceClass)
{
    return std::string(TESSARO_TEST_DATA_DIR) + "/presets/golden_class" + std::to_string(deviceClass) + ".preset";
}

// A missing file reads back as an empty string, which the golden test stops on before comparing.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs preset text on a fresh sandboxed state and parses it; warnings go to `warnings`.
struct Parsed {
    // ok stays false unless the script ran and parsePreset also accepted the result.
    bool ok = false;
    Patch patch;
    std::string warnings;
};

Parsed parseText(const std::string& text, PresetReadOptions options = {})
{
    Parsed result;
    lua_State* L = createLuaState();
    // Warnings are taken from stderr only; stdout is captured so that it is kept out of the test
    // log.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    if (runLuaText(L, text, "test.preset", "preset"))
        result.ok = parsePreset(L, result.patch, options);
    result.warnings = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // Running and parsing must leave the Lua stack exactly as balanced as they found it.
    EXPECT_EQ(lua_gettop(L), 0);
    closeLuaState(L);
    return result;
}

// Unlike the default options, these carry the device's pad scale and ask for the pitch-bend range
// to be read.
PresetReadOptions optionsFor(int deviceClass)
{
    PresetReadOptions options;
    options.padScale = Layout(deviceClass).padScale();
    options.readPitchBendRange = true;
    return options;
}

// The golden files were checked row by row against the format; regenerate them only for a
// deliberate change of the format, with TESSARO_GOLDEN=1.
TEST(PresetFormat, WriterBytesMatchTheGoldenFilesOnBothDeviceClasses)
{
    for (int deviceClass : {0, 1}) {
        SCOPED_TRACE(deviceClass);
        const std::string text = formatPreset(samplePatch(20), Layout(deviceClass).padScale());
        // With TESSARO_GOLDEN set, the loop overwrites the golden file and skips the comparison
        // for that class.
        if (std::getenv("TESSARO_GOLDEN")) {
            std::ofstream(goldenPath(deviceClass), std::ios::binary) << text;
            continue;
        }
        const std::string golden = readAll(goldenPath(deviceClass));
        // An empty golden text means the file was missing or unreadable, so the test stops rather
        // than report a misleading diff.
        ASSERT_FALSE(golden.empty());
        EXPECT_EQ(text, golden);
    }
}

TEST(PresetFormat, WriteReadWriteIsIdentical)
{
    for (int deviceClass : {0, 1}) {
        SCOPED_TRACE(deviceClass);
        const Point scale = Layout(deviceClass).padScale();
        const Patch original = samplePatch(20);
        const std::string first = formatPreset(original, scale);
        // The same scale is used to write and to read, so coordinates survive scaling on the way
        // out and back in.
        const Parsed read = parseText(first, optionsFor(deviceClass));
        ASSERT_TRUE(read.ok);
        // The writer's own output must parse without a single warning.
        EXPECT_EQ(read.warnings, "");
        EXPECT_EQ(formatPreset(read.patch, scale), first);

        const Patch& p = read.patch;
        EXPECT_EQ(p.name, original.name); // quote and CR survive
        // The C++ literal holds one backslash, which must pass through escaping and back
        // unchanged.
        EXPECT_EQ(p.timbres[2], "Vox \\ A");
        ASSERT_EQ(p.path.size(), 20u);    // all points from "xy2", with their widths
        EXPECT_NEAR(p.path[19].x, original.path[19].x, 1e-3);
        EXPECT_NEAR(p.path[19].y, original.path[19].y, 1e-3);
        EXPECT_NEAR(p.path[19].width, original.path[19].width, 1e-6);
        ASSERT_TRUE(p.cursor.has_value());
        EXPECT_NEAR(p.cursor->x, original.cursor->x, 1e-3);
        EXPECT_EQ(p.matrix[0].ctl, "poly-pressure");
        EXPECT_EQ(p.keyboardEnd, 37);
        EXPECT_EQ(p.pitchBendRange, 6);
        EXPECT_FLOAT_EQ(p.unison, 3.0f);
    }
}

TEST(PresetFormat, EveryByteOfANameReadsBackExactly)
{
    std::string name;
    // Every byte value from 0 to 255 is included, NUL and control bytes among them.
    for (int c = 0; c < 256; ++c)
        name += char(c);
    // The quote between the digits has to be escaped as well, since names are written inside
    // single quotes.
    name += "0'9"; // a digit right after an escape
    Patch patch = samplePatch(0);
    patch.name = name;
    const Parsed read = parseText(formatPreset(patch, Point{1, 1}));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.patch.name, name);
    // A name that needs no escaping is written as it stands, inside single quotes.
    EXPECT_EQ(quoteLuaString("Plain Name 1"), "'Plain Name 1'");
}

TEST(PresetFormat, NumbersArePrintedAsPrintfDoesInTheCLocale)
{
    // A fixed seed keeps the 200 random values the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> wide(-5000.0f, 5000.0f);
    // The edge values include both zeros, tiny values that "%f" rounds to six decimals, and
    // 3.4e38, whose fixed-point form has 39 digits before the point, well within the 400-byte
    // buffer.
    std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.25f, 1e-7f, 5e-7f, 123456.789f, 3.4e38f};
    for (int i = 0; i < 200; ++i)
        values.push_back(wide(random));
    for (float v : values) {
        Patch patch = samplePatch(0);
        patch.volume = v;
        const std::string text = formatPreset(patch, Point{1, 1});
        char expected[400];
        // The expected text also fixes the exact layout, "volume = " followed by a comma.
        std::snprintf(expected, sizeof expected, "volume = %f,", double(v));
        // A zero is written without a sign, so that a save read back saves the same bytes.
        if (std::string(expected) == "volume = -0.000000,")
            std::snprintf(expected, sizeof expected, "volume = 0.000000,");
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

// Lua reads "-0" as -0 or as +0 depending on the constants beside it ({-0, 0} shares one
// constant), so a signed zero written as "-0.000000" came back as +0 and the next save differed.
TEST(PresetFormat, SignedZeroSavesTheSameBytesEveryTime)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"path point -0 beside 0", "preset = {version = 0.3, xy = {path = {{-0, 0}}}}"},
        {"path point 0 beside -0", "preset = {version = 0.3, xy = {path = {{0, -0}}}}"},
        {"cursor -0", "preset = {version = 0.3, xy = {cursor = {-0, -0}}, filter = {cutoff = -0}}"},
        {"tiny negatives", "preset = {version = 0.3, xy2 = {path = {{-1e-9, 0, -0}}}, global = {volume = -1e-12}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is parsed, written, checked for any "-0.000000", parsed again, and must write
        // the same bytes a second time.
        const Parsed first = parseText(c.text);
        ASSERT_TRUE(first.ok);
        const std::string written = formatPreset(first.patch, Point{1, 1});
        EXPECT_EQ(written.find("-0.000000"), std::string::npos);
        const Parsed second = parseText(written);
        ASSERT_TRUE(second.ok);
        EXPECT_EQ(formatPreset(second.patch, Point{1, 1}), written);
    }
}

TEST(PresetFormat, OlderFileTakesItsPathFromXyWithoutWidths)
{
    // In a version 0.2 file the path and cursor come from xy, and xy2 is ignored even when
    // present.
    const char* text = R"(preset = { version = 0.2, name = 'Old',
        xy = { cursor = {10, 20}, path = { {1, 2}, {3, 4}, {5, 6} } },
        xy2 = { cursor = {99, 99}, path = { {9, 9, 9} } } })";
    const Parsed read = parseText(text, optionsFor(0));
    ASSERT_TRUE(read.ok);
    const Point scale = Layout(0).padScale();
    ASSERT_EQ(read.patch.path.size(), 3u);
    // Coordinates are multiplied by the pad scale on reading, so {5, 6} becomes 5 * scale.x and 6
    // * scale.y.
    EXPECT_FLOAT_EQ(read.patch.path[2].x, 5.0f * scale.x);
    EXPECT_FLOAT_EQ(read.patch.path[2].y, 6.0f * scale.y);
    // Points in xy have no width, so each one reads with a width of 0.
    for (const PatchPathPoint& p : read.patch.path)
        EXPECT_EQ(p.width, 0.0f);
    EXPECT_FLOAT_EQ(read.patch.cursor->x, 10.0f * scale.x);
}

TEST(PresetFormat, LegacyMatrixNamesAreReplaced)
{
    // The sources env and path-angle, and the controls chan-pressure, poly-aftertouch and
    // chan-aftertouch, are all old names; row 4 uses only current names and must stay as written.
    const char* text = R"(preset = { version = 0.3, envMod = { modMatrix = {
        mod1 = { src = 'env', ctl = 'chan-pressure', dst = 'volume' },
        mod2 = { src = 'path-angle', ctl = 'poly-aftertouch', dst = 'volume' },
        mod3 = { src = 'lfo', ctl = 'chan-aftertouch', dst = 'volume' },
        mod4 = { src = 'position-x', ctl = 'velocity', dst = 'volume' } } } })";
    const Parsed read = parseText(text);
    ASSERT_TRUE(read.ok);
    const std::pair<const char*, const char*> want[] = {
        {"mod", "poly-pressure"}, {"path-width", "poly-pressure"}, {"lfo", "poly-pressure"}, {"position-x", "velocity"}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(read.patch.matrix[row].src, want[row].first);
        EXPECT_EQ(read.patch.matrix[row].ctl, want[row].second);
    }
}

TEST(PresetFormat, MissingKeysGiveTheirFallbacks)
{
    // global and kbScale are present but empty, while filter is missing altogether, so the reader
    // should warn differently for the two cases.
    const Parsed read = parseText("preset = { version = 0.3, name = 'Bare', global = {}, kbScale = {} }");
    ASSERT_TRUE(read.ok);
    const Patch& p = read.patch;
    EXPECT_EQ(p.name, "Bare");
    EXPECT_FALSE(p.bpm.has_value());      // the tempo stays
    EXPECT_EQ(p.volume, -1.0f);           // "vol" keeps its reset value
    EXPECT_EQ(p.legato, -1);              // turns legato on
    EXPECT_EQ(p.filterCutoff, -1.0f);
    EXPECT_EQ(p.unison, -1.0f);
    EXPECT_FALSE(p.cursor.has_value());
    EXPECT_TRUE(p.path.empty());
    EXPECT_FALSE(p.notesValid);
    EXPECT_FALSE(p.vcaEnvValid);
    EXPECT_FALSE(p.keyboardValid);
    EXPECT_EQ(p.timbres[0], "");
    // Warnings are compared with their exact wording and trailing newline.
    EXPECT_NE(read.warnings.find("'cutoff' needs a number!\n"), std::string::npos);
    EXPECT_NE(read.warnings.find("'filter' needs a table!\n"), std::string::npos);
}

TEST(PresetFormat, OutOfRangeValuesAreClampedOrSkipped)
{
    struct Case {
        const char* global;
        std::optional<float> bpm;
        std::optional<int> bend;
    };
    // bpm is clamped into the range 60 to 240, the string '120' counts as a number, and NaN or
    // 'fast' leave it unset; a bend range of 9 is kept, while 10, -1, NaN and 'x' leave it unset.
    const Case cases[] = {
        {"bpm = 30, pitchBendRange = 9", 60.0f, 9},
        {"bpm = 1e9, pitchBendRange = 10", 240.0f, std::nullopt},
        {"bpm = '120', pitchBendRange = -1", 120.0f, std::nullopt},
        {"bpm = 0/0, pitchBendRange = 0/0", std::nullopt, std::nullopt},
        {"bpm = 'fast', pitchBendRange = 'x'", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        // optionsFor(1) switches the pitch-bend range on, so these cases really test its limits.
        const Parsed read = parseText(std::string("preset = { global = {") + c.global + "} }", optionsFor(1));
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.patch.bpm, c.bpm);
        EXPECT_EQ(read.patch.pitchBendRange, c.bend);
    }
    // With the setup option off the range is not even read: no warning when it is missing.
    PresetReadOptions off;
    off.readPitchBendRange = false;
    const Parsed quiet = parseText("preset = { global = { pitchBendRange = 4 } }", off);
    EXPECT_FALSE(quiet.patch.pitchBendRange.has_value());
    EXPECT_EQ(quiet.warnings.find("pitchBendRange"), std::string::npos);
}

TEST(PresetFormat, PathKeepsAtMost256GoodPointsAndNamesAreStrings)
{
    // Entries in "table" become timbre names, and a NaN in the cursor drops the cursor altogether.
    std::string text = "preset = { version = 0.3, table = { 'A', 5, {}, true }, xy2 = { cursor = {0/0, 1}, path = {";
    // Six bad path entries follow: a string, a point that is too short, a NaN width, an infinite
    // x, an x of 1e300 beyond float range, and a width of -1e39.
    text += "'junk', {1}, {1, 2, 0/0}, {1/0, 2, 3}, {1e300, 2, 3}, {1, 2, -1e39}, ";
    for (int i = 0; i < 300; ++i)
        text += "{" + std::to_string(i) + ", 1, 0.5}, ";
    text += "} } }";
    const Parsed read = parseText(text);
    ASSERT_TRUE(read.ok);
    // Of the 300 good points, only the first 256 are kept, with x running from 0 to 255.
    ASSERT_EQ(read.patch.path.size(), 256u);
    EXPECT_EQ(read.patch.path[0].x, 0.0f); // the six bad entries were skipped
    EXPECT_EQ(read.patch.path[255].x, 255.0f);
    EXPECT_FALSE(read.patch.cursor.has_value());
    EXPECT_EQ(read.patch.timbres[0], "A");
    EXPECT_EQ(read.patch.timbres[1], "5"); // a number is a string by Lua's rules
    EXPECT_EQ(read.patch.timbres[2], "");
    EXPECT_EQ(read.patch.timbres[3], "");
}

TEST(PresetFormat, SparsePathWithAHugeLengthIsNotWalkedToItsEnd)
{
    // Four entries, then [5], [10], [20] ... [5 * 2^26] placed in the hash part: Lua reports a
    // length of 335544320 for this list. Only the first entries are looked at.
    std::string text = "preset = { version = 0.3, xy2 = { path = { {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}";
    // key is long, and 5L << 26 is 335544320, so the loop adds 27 keys, from 5 up to that value.
    for (long key = 5; key <= 5L << 26; key *= 2)
        text += ", [" + std::to_string(key) + "] = {" + std::to_string(key) + ", 1, 0}";
    text += " } } }";
    const Parsed read = parseText(text);
    ASSERT_TRUE(read.ok);
    // Holes are skipped rather than ending the walk: indices 1 to 4, then keys 5 through 640
    // (eight keys), make 12 points, and key 1280 is never reached.
    ASSERT_EQ(read.patch.path.size(), 12u); // 1 to 5, then 10, 20 ... 640
    EXPECT_EQ(read.patch.path.back().x, 640.0f);
}

TEST(PresetFormat, KeyboardRangeMustBeTwoNumbers)
{
    struct Case {
        const char* keyboard;
        bool valid;
    };
    // Refused ranges are a negative start, a single number, a bare number instead of a table, and
    // a NaN.
    const Case cases[] = {{"{3, 20}", true}, {"{-1, 20}", false}, {"{3}", false}, {"5", false}, {"{0/0, 3}", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyboard);
        const Parsed read = parseText(std::string("preset = { global = { keyboard = ") + c.keyboard + " } }");
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.patch.keyboardValid, c.valid);
    }
}

// Under a comma-decimal LC_NUMERIC, "%f" prints "0,500000", which Lua reads as two numbers.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only LC_NUMERIC is changed, and only the first installed locale from the list is kept.
        const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
        for (const char* name : names)
            if (std::setlocale(LC_NUMERIC, name))
                return;
        // Not installed: compile one into a private folder that only this process reads.
        _dir = "/tmp/tessaro-locale-" + std::to_string(getpid());
        // mkdir -p creates the folder, and localedef's output is silenced; a failure leads to the
        // skip below.
        const std::string command = "mkdir -p " + _dir + " && localedef -i de_DE -f UTF-8 " + _dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // LOCPATH makes glibc look for locales in the private folder before setlocale is tried
            // again.
            setenv("LOCPATH", _dir.c_str(), 1);
            if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
                return;
        }
        GTEST_SKIP() << "no comma-decimal locale installed and localedef could not make one";
    }
    void TearDown() override
    {
        // Returning to "C" keeps later tests free of the comma locale; the folder is removed
        // whenever its name was set, even if localedef failed.
        std::setlocale(LC_NUMERIC, "C");
        if (!_dir.empty()) {
            unsetenv("LOCPATH");
            std::system(("rm -rf " + _dir).c_str());
        }
    }
    std::string _dir;
};

TEST_F(CommaLocale, WriterAndReaderIgnoreIt)
{
    char probe[16];
    // This probe proves a comma decimal is in effect before any preset code runs.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5"); // the locale is really in force
    const Point scale = Layout(0).padScale();
    const std::string text = formatPreset(samplePatch(20), scale);
    // The text must match the class-0 golden file byte for byte, so the locale leaves no mark on
    // it.
    EXPECT_EQ(text, readAll(goldenPath(0)));
    const Parsed read = parseText(text, optionsFor(0));
    ASSERT_TRUE(read.ok);
    // Fractional values read back as single numbers, not split at a comma.
    EXPECT_FLOAT_EQ(*read.patch.bpm, 128.5f);
    EXPECT_FLOAT_EQ(read.patch.volume, 0.8f);
    EXPECT_EQ(formatPreset(read.patch, scale), text);
}

} // namespace
