// Preset files on disk: name validation, atomic writes, and reads that apply all or nothing.
#include "PatchFixture.h"
#include "RecordingTarget.h"
#include "patches/LuaState.h"
#include "patches/PresetFiles.h"
#include "patches/PresetFormat.h"
#include "support/TempDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

namespace {

// The table covers empty and dot-only names, a leading dot, both kinds of path separator, and
// control bytes, while a name carrying non-ASCII bytes is accepted; std::string("nul\0x", 5) keeps
// the embedded NUL, so the name is five bytes long rather than cut short at "nul".
TEST(PresetNames, OnlySafeVisibleNamesAreAccepted)
{
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"Lead", true},       {"Lead 'Q' 2", true}, {"a.b", true},        {"\xC3\xBC" "ber", true},
        {"", false},          {".", false},         {"..", false},        {".hidden", false},
        {"a/b", false},       {"../x", false},      {"/etc/passwd", false}, {"a\\b", false},
        {"tab\t", false},     {"cr\r", false},      {std::string("nul\0x", 5), false},
    };
    // Streaming c.name into the expectation shows which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(isValidDocumentName(c.name), c.valid) << c.name;
}

class PresetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = std::make_unique<FileSystem>("/nonexistent/", dir.path() + "/", dir.path() + "/caches/");
        // Only presets/leads exists, so the "gone" category below really is missing; gtest builds
        // a fresh fixture, and so a fresh TempDir, for every test.
        makeDirectoriesAtPath(dir.file("presets/leads"), 1);
    }
    TempDir dir;
    std::unique_ptr<FileSystem> files;
};

TEST_F(PresetFiles, WriterRefusesUnsafeNamesAndCategoriesAndWritesNothing)
{
    // Each pair is {category, name}: refusals come from traversal, absolute paths, an empty or
    // hidden name, a slash inside the category, and a carriage return inside the name.
    const std::pair<std::string, std::string> refused[] = {
        {"leads", "../../escape"}, {"leads", "/tmp/abs"}, {"leads", ""}, {"leads", ".hidden"},
        {"..", "Name"},            {"/tmp", "Name"},      {"a/b", "Name"}, {"leads", "cr\rname"},
    };
    for (const auto& [category, name] : refused) {
        std::string error;
        // Every refusal must also fill in the error text, not just return false.
        EXPECT_FALSE(writePresetFile(*files, category, name, samplePatch(), Point{1, 1}, &error)) << name;
        EXPECT_FALSE(error.empty());
    }
    // The listings must match exactly what SetUp made, so a refused write created no folder or
    // file anywhere under the temporary directory.
    EXPECT_EQ(listDirectoryAtPath(dir.path(), false), std::vector<std::string>{"presets"});
    EXPECT_EQ(listDirectoryAtPath(dir.file("presets"), false), std::vector<std::string>{"leads"});
    EXPECT_TRUE(listDirectoryAtPath(dir.file("presets/leads"), false).empty());
}

TEST_F(PresetFiles, WriteGoesToTheCategoryAndReplacesAtomically)
{
    Patch patch = samplePatch();
    ASSERT_TRUE(writePresetFile(*files, "leads", "Bright", patch, Point{1, 1}));
    // A category of "." is accepted and puts the file straight into presets/ rather than a
    // subfolder.
    ASSERT_TRUE(writePresetFile(*files, ".", "Top", patch, Point{1, 1}));
    // The file's bytes carry the name passed to the writer, not the sample patch's own name, so
    // the expected text is formatted from a copy renamed "Bright".
    patch.name = "Bright";
    EXPECT_EQ(dir.read("presets/leads/Bright.preset"), formatPreset(patch, Point{1, 1}));
    EXPECT_TRUE(pathIsFile(dir.file("presets/Top.preset")));
    // Saving again under the same name overwrites; no temporary file is left behind.
    patch.volume = 0.1f;
    ASSERT_TRUE(writePresetFile(*files, "leads", "Bright", patch, Point{1, 1}));
    EXPECT_EQ(dir.read("presets/leads/Bright.preset"), formatPreset(patch, Point{1, 1}));
    // A single entry shows that the second save left no temporary file beside the preset.
    EXPECT_EQ(listDirectoryAtPath(dir.file("presets/leads"), false), std::vector<std::string>{"Bright.preset"});
}

TEST_F(PresetFiles, FailedWriteSaysSoAndLeavesWhatWasThere)
{
    std::string error;
    // The category folder has gone.
    EXPECT_FALSE(writePresetFile(*files, "gone", "Name", samplePatch(), Point{1, 1}, &error));
    // The error text must name the missing category.
    EXPECT_NE(error.find("gone"), std::string::npos);
    // Something that is not a file stands where the preset goes: it stays, and so does a
    // neighbour; no temporary file remains.
    makeDirectoriesAtPath(dir.file("presets/leads/Busy.preset"), 1);
    dir.write("presets/leads/Busy.preset/inside", "keep");
    dir.write("presets/leads/Other.preset", "old");
    EXPECT_FALSE(writePresetFile(*files, "leads", "Busy", samplePatch(), Point{1, 1}, &error));
    EXPECT_EQ(dir.read("presets/leads/Busy.preset/inside"), "keep");
    EXPECT_EQ(dir.read("presets/leads/Other.preset"), "old");
    // Only the two entries made by hand remain, so the failed write cleaned up after itself.
    EXPECT_EQ(listDirectoryAtPath(dir.file("presets/leads"), false),
              (std::vector<std::string>{"Busy.preset", "Other.preset"}));
    // The internal writer takes absolute paths only.
    EXPECT_FALSE(writePresetFileToPath("relative.preset", samplePatch(), Point{1, 1}, &error));
    EXPECT_TRUE(writePresetFileToPath(dir.file("state.preset"), samplePatch(), Point{1, 1}, &error));
}

TEST_F(PresetFiles, ReadAppliesAGoodFileAndNothingOfARefusedOne)
{
    // One Lua state serves every read below, which is why a refused file must not reuse globals
    // left behind by an earlier good file; it is closed at the end.
    lua_State* L = createLuaState();
    Patch patch = samplePatch();
    ASSERT_TRUE(writePresetFile(*files, "leads", "Good", patch, Point{1, 1}));
    const std::string good = dir.file("presets/leads/Good.preset");

    RecordingTarget target;
    PresetReadResult result = readPresetFile(L, good, target, Point{1, 1});
    EXPECT_EQ(result.status, PresetReadStatus::Applied);
    EXPECT_EQ(result.name, "Good");
    // Applying begins with a reset of the target and ends with the CC step.
    EXPECT_EQ(target.calls.front(), "reset");
    EXPECT_EQ(target.calls.back(), "ccs");

    RecordingTarget missing;
    EXPECT_EQ(readPresetFile(L, dir.file("presets/leads/None.preset"), missing, Point{1, 1}).status,
              PresetReadStatus::NotOpened);
    // A file that cannot be opened gives NotOpened and makes no call at all on the target.
    EXPECT_TRUE(missing.calls.empty());

    // Files that open but must not be applied: the previous file's globals are not applied
    // under their name either.
    const char* refused[] = {"preset = nil", "preset = 5", "x = 1", "preset = {", "while true do end"};
    // The cases are a nil preset, a preset that is not a table, a file that never sets preset, a
    // syntax error, and an endless loop, which readPresetFile must still cut short so that it
    // returns Refused.
    for (const char* text : refused) {
        dir.write("presets/leads/Bad.preset", text);
        RecordingTarget bad;
        // Both streams are captured so that the run stays quiet; stderr is kept to check the
        // warning, and stdout is thrown away.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        result = readPresetFile(L, dir.file("presets/leads/Bad.preset"), bad, Point{1, 1});
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, PresetReadStatus::Refused) << text;
        EXPECT_TRUE(bad.calls.empty()) << text;
        EXPECT_NE(err.find("Bad.preset"), std::string::npos) << err; // the warning names the file
    }
    // After five refusals the same shared state still applies a good file.
    EXPECT_EQ(readPresetFile(L, good, target, Point{1, 1}).status, PresetReadStatus::Applied);
    closeLuaState(L);
}

} // namespace
