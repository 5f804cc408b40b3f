// The project file: its exact text, round trips, names that need escaping, and hostile
// snapshots that must change nothing.
#include "FourTrackFixture.h"
#include "fourtrack/ProjectFile.h"
#include "patches/LuaFields.h"
#include "patches/LuaState.h"
#include "util/FileSystem.h"
#include "util/OptionalLock.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace fourtracktest;

namespace {

// The exact text the writer gives an empty track i: tab indents, numbers with six decimals, a loop
// from 0 to 4 bars that is off, level 1, centre pan 0.5 and an empty clips table.
std::string freshTrack(int i)
{
    return "\t\ttrack" + std::to_string(i) +
           " = {\n\t\t\tlooped = 0,\n\t\t\tloopStart = 0.000000,\n\t\t\tloopEnd = 4.000000,\n"
           "\t\t\tlevel = 1.000000,\n\t\t\tpan = 0.500000,\n\t\t\tnumClips = 0,\n\t\t\tclips = {\n\t\t\t},\n\t\t},\n";
}

// The snapshot file saved under kSnapshotName; the exact-text test also checks that no ".tmp" file
// is left beside it.
std::string snapshotPath(const FourTrackRig& rig) { return rig.fourTrack->workingFolder() + "/project.backup"; }

// Clips on two tracks with ranges, hues, a loop, levels and a pan.
void arrange(FourTrackRig& rig)
{
    // One clip file of 88200 stereo frames, about one bar, whose samples ramp with the frame
    // index. The three clips with a player all share it.
    const std::string name = rig.writeClip("trk0_clip0", pcm16(2, 88200, [](int k) { return int16_t(k); }));
    Clip* a = rig.addClip(0, name, 0.5f, 0.75f);
    a->setHue(0.125f);
    {
        // The player's range is set while holding the rig's engine lock. The round-trip test later
        // expects the reloaded player to be seeked to this range's start, 100.
        OptionalLock lock(&rig.engineLock);
        a->player()->setRange(100, 50000);
    }
    rig.addClip(0, name, 2.0f, 1.0f);
    rig.addClip(3, name, 1.25f, 1.0f)->setHue(0.9f);
    rig.addClip(3, "", 4.0f, 1.0f);  // no player: not written
    // Track 3 gets a loop from bar 1 to 2.5 and a level knob at 0.5. The round trip reads a stored
    // volume of 0.125 back, not the 0.5 passed here.
    rig.track(3)->onLoop();
    rig.track(3)->loopStart->position = 1.0f;
    rig.track(3)->loopEnd->position = 2.5f;
    rig.track(3)->onVolume(0.5f);
    rig.track(2)->pan.store(0.25f);
    // The clip counter is written as the global guid. The scroll, zoom and playhead time are
    // globals that go into the file too.
    rig.fourTrack->clipCounter = 7;
    scrollOffset = 1.5f;
    pixelsPerBar = 64.0f;
    rig.fourTrack->timeline->seek(3.25);
}

}  // namespace

TEST(ProjectFile, AFreshProjectHasTheExactText)
{
    FourTrackRig rig;
    // The header comment and the global block of an untouched project. guid 0 is the fresh clip
    // counter.
    std::string expected =
        "--\n-- Varn Terrane project [Lua version 5.1]\n--\nproject = {\n\tversion = 0.1,\n\tname = 'Untitled',\n"
        "\tglobal = {\n\t\tlevel = 1.000000,\n\t\tmetro = 1.000000,\n\t\tsnap = 0,\n\t\ttime = 0.000000,\n"
        "\t\ttimeOffset = 0.000000,\n\t\ttimeScale = 32.000000,\n\t\tguid = 0\n\t},\n\ttracks = {\n";
    for (int i = 0; i < 4; ++i)
        expected += freshTrack(i);
    expected += "\t}\n}\n";
    // Written the same under a locale with a decimal comma.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_TRUE(saveProject(*rig.fourTrack, kSnapshotName));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(rig.dir.read(rig.fourTrack->projectDir + "/project.backup"), expected);
    EXPECT_FALSE(pathIsFile(snapshotPath(rig) + ".tmp"));
}

TEST(ProjectFile, SaveLoadSaveGivesTheSameText)
{
    FourTrackRig rig;
    arrange(rig);
    const std::string first = projectText(*rig.fourTrack);
    // The second clip has no range, so it spans the whole file (0 to 88200). A hue that was never
    // set is written as color 0.300000.
    EXPECT_NE(first.find("clip1 = {name = '/trk0_clip0', origin = 2.000000, width = 1.000000, sampleStart = 0, "
                         "sampleEnd = 88200, color = 0.300000},"),
              std::string::npos);
    EXPECT_NE(first.find("numClips = 1,"), std::string::npos);  // track 3: the clip without a player is left out
    ASSERT_TRUE(saveProject(*rig.fourTrack, kSnapshotName));
    // The reset removes every clip. The undo then rebuilds the song from the snapshot saved just
    // before it, so the texts must match.
    rig.fourTrack->resetProject(false);
    ASSERT_EQ(rig.track(0)->clips().size(), 0u);
    ASSERT_TRUE(rig.fourTrack->undo());
    EXPECT_EQ(projectText(*rig.fourTrack), first);
    EXPECT_EQ(rig.fourTrack->clipCounter, 7);
    EXPECT_FLOAT_EQ(rig.track(3)->volume.load(), 0.125f);
    EXPECT_TRUE(rig.track(3)->looped.load());
    ASSERT_EQ(rig.track(0)->clips().size(), 2u);
    const Clip* a = static_cast<const Clip*>(rig.track(0)->clips()[0]);
    EXPECT_EQ(a->player()->position, 100);  // seeked to the range start
}

TEST(ProjectFile, NamesAreEscapedAndReadBackExactly)
{
    FourTrackRig rig;
    // A name with a single quote, a backslash, double quotes, a newline, a carriage return and the
    // control byte 0x01.
    const std::string name = "it's \\ a \"take\"\nline\rend\x01";
    rig.fourTrack->projectName = name;
    const std::string text = projectText(*rig.fourTrack);
    // Single quotes and backslashes are escaped and double quotes are left as they are. Newline
    // and carriage return become \n and \r, and the control byte becomes the three-digit decimal
    // escape \001.
    EXPECT_NE(text.find("\tname = 'it\\'s \\\\ a \"take\"\\nline\\rend\\001',\n"), std::string::npos);
    // A fresh Lua state runs the text, and the name field is read back from the global project
    // table. The table is popped before the state is closed.
    lua_State* L = createLuaState();
    ASSERT_TRUE(runLuaText(L, text, "project", "project"));
    pushGlobal(L, "project");
    EXPECT_EQ(getStringField(L, "name"), name);
    popValues(L, 1);
    closeLuaState(L);
}

// A number that reads as a signed zero (or rounds to one) is written as 0, so write -> read
// -> write gives the same text: Lua reads "-0" as -0 or +0 depending on the constants beside it.
TEST(ProjectFile, ASignedZeroIsWrittenWithoutItsSign)
{
    const struct {
        const char* what;
        const char* text;
    } rows[] = {
        {"-0", "project = { global = { timeOffset = -0 }, tracks = { track1 = { loopStart = -0 } } }"},
        {"-1e-9", "project = { global = { timeOffset = -1e-9 } }"},
        {"-0.0000004", "project = { global = { timeOffset = -0.0000004 } }"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FourTrackRig rig;
        rig.dir.write(rig.fourTrack->projectDir + "/project.backup", row.text);
        ASSERT_TRUE(rig.fourTrack->undo());
        const std::string first = projectText(*rig.fourTrack);
        // With %f, -1e-9 and -0.0000004 would both print as -0.000000. So values that round to
        // zero must lose their sign as well.
        EXPECT_EQ(first.find("-0.000000"), std::string::npos);
        EXPECT_NE(first.find("timeOffset = 0.000000,"), std::string::npos);
        ASSERT_TRUE(saveProject(*rig.fourTrack, kSnapshotName));
        ASSERT_TRUE(rig.fourTrack->undo());
        EXPECT_EQ(projectText(*rig.fourTrack), first);
    }
}

TEST(ProjectFile, HostileSnapshotsChangeNothing)
{
    const std::string clipsOk = "numClips = 0, clips = {}";
    // Builds a project whose global table and track0 table hold the given fields.
    auto withGlobal = [&](const std::string& global, const std::string& track0 = "") {
        return "project = { global = {" + global + "}, tracks = { track0 = {" + track0 + "} } }";
    };
    // Builds a hundred million small tables before it ever defines project. The undo must refuse
    // it, just as it refuses the endless loop.
    const std::string bomb = "t = {} for i = 1, 100000000 do t[i] = {i, i, i} end project = {}";
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"syntax error", "project = { global = "},
        {"tracks not a table", "project = { tracks = 5 }"},
        {"track not a table", "project = { tracks = { track2 = 'x' } }"},
        {"numClips 2^31 - 1", withGlobal("", "numClips = 2147483647")},
        {"timeScale 0", withGlobal("timeScale = 0")},
        {"0/0", withGlobal("level = 0/0")},
        {"1/0", withGlobal("time = 1/0")},
        {"negative loop", withGlobal("", "loopStart = 2, loopEnd = 1")},
        {"guid not whole", withGlobal("guid = 1.5")},
        {"inverted range", withGlobal("", "numClips = 1, clips = { clip0 = {name = '/a', sampleStart = 9, sampleEnd = 1} }")},
        {"carriage return", "project = { name = 'a\rb' }"},
        {"bytecode", "\x1bLua\x51"},
        {"endless loop", "while true do end"},
        {"table bomb", bomb},
        {"no project", "other = {}"},
    };
    for (const auto& row : rows) {
        FourTrackRig rig;
        const std::string name = rig.writeClip("keep", pcm16(2, 100, [](int) { return int16_t(1); }));
        rig.addClip(1, name, 0.0f, 1.0f);
        rig.fourTrack->clipCounter = 5;
        pixelsPerBar = 32.0f;
        // An earlier good file left a project table in the shared state: it must not be read.
        ASSERT_TRUE(saveProject(*rig.fourTrack, kSnapshotName));
        rig.fourTrack->clipCounter = 6;
        ASSERT_TRUE(rig.fourTrack->undo());
        // The good undo read the counter back as 5. Setting it to 6, a value no snapshot holds,
        // shows whether a refused load changed anything.
        rig.fourTrack->clipCounter = 6;
        rig.dir.write(rig.fourTrack->projectDir + "/project.backup", row.text);
        // Each hostile row must make undo fail and leave the counter, the one clip on track 1 and
        // the zoom exactly as they were.
        EXPECT_FALSE(rig.fourTrack->undo()) << row.what;
        EXPECT_EQ(rig.fourTrack->clipCounter, 6) << row.what;
        EXPECT_EQ(rig.track(1)->clips().size(), 1u) << row.what;
        EXPECT_FLOAT_EQ(pixelsPerBar, 32.0f) << row.what;
    }
}

TEST(ProjectFile, UnsafeClipNamesAndRangesOutsideTheFileAreSkipped)
{
    FourTrackRig rig;
    // A WAV file beside the working folder. The name '/../outside' reaches it, so that clip must
    // be skipped.
    rig.dir.write("outside.wav", pcm16(2, 100, [](int) { return int16_t(1); }));
    rig.writeClip("inside", pcm16(2, 100, [](int) { return int16_t(1); }));
    // A slash and 65 letters: a name too long to be accepted.
    const std::string longName = "/" + std::string(65, 'a');
    // Of the five clips, only clip3 is kept. clip0 leaves the folder, clip1's name is too long,
    // and clip2 ends at frame 101 of a 100-frame file. The walk stops at the missing clip4.
    rig.dir.write(rig.fourTrack->projectDir + "/project.backup",
                  "project = { tracks = { track2 = { numClips = 5, clips = {"
                  " clip0 = {name = '/../outside', sampleStart = 0, sampleEnd = 10},"
                  " clip1 = {name = '" + longName + "', sampleStart = 0, sampleEnd = 10},"
                  " clip2 = {name = '/inside', sampleStart = 0, sampleEnd = 101},"
                  " clip3 = {name = '/inside', origin = 1, width = 2, sampleStart = 5, sampleEnd = 60, color = 0.5},"
                  " } } }, global = { guid = 3 } }");
    ASSERT_TRUE(rig.fourTrack->undo());
    // The global guid of 3 becomes the clip counter.
    EXPECT_EQ(rig.fourTrack->clipCounter, 3);
    ASSERT_EQ(rig.track(2)->clips().size(), 1u);  // clip4 is missing: the walk stops there
    const Clip* c = static_cast<const Clip*>(rig.track(2)->clips()[0]);
    EXPECT_EQ(c->baseName(), "/inside");
    // The kept clip has exactly the origin, sample range and color written for clip3.
    EXPECT_FLOAT_EQ(c->start(), 1.0f);
    EXPECT_EQ(c->startFrame(), 5);
    EXPECT_EQ(c->endFrame(), 60);
    EXPECT_FLOAT_EQ(c->hue, 0.5f);
}
