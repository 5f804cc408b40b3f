// A project says what it holds: a save whose clip file vanished from the working folder
// writes the clip's audio from the mapping that still plays it, a save that cannot write a
// clip's audio names the clip, and a load names the clips whose files were missing or cut
// short.
#include "FourTrackFixture.h"

#include "fourtrack/ProjectFile.h"
#include "fourtrack/ProjectStore.h"
#include "support/FullDisk.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace fourtracktest;

namespace {

struct ProjectRig : FourTrackRig {
    ProjectRig()
    {
        fourTrack->documentsRoot = dir.path() + "/docs/";
        makeDirectoriesAtPath(dir.path() + "/docs", 1);
    }
    // A clip of `frames` frames of distinct samples on track i at startBars.
    Clip* clip(int i, const std::string& base, float startBars, int frames = 44100)
    {
        const std::string name = writeClip(base, pcm16(2, frames, [i](int k) { return int16_t(k * (i + 3)); }));
        return addClip(i, name, startBars, 0.5f);
    }
    std::string project(const std::string& name) const { return fourTrack->documentsRoot + "projects/" + name; }
    std::vector<const Clip*> allClips() const
    {
        std::vector<const Clip*> out;
        for (int i = 0; i < FourTrack::kNumTracks; ++i)
            for (const View* v : track(i)->clips())
                out.push_back(static_cast<const Clip*>(v));
        return out;
    }
};

}  // namespace

TEST(ProjectClipFiles, ASaveAfterAClipFileVanishedWritesItsAudioFromThePlayingClip)
{
    ProjectRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.clip(0, "trk0_clip0", 0.0f);
    rig.clip(1, "trk1_clip1", 2.0f);
    const std::string original = rig.dir.read(f.projectDir + "/trk1_clip1.wav");
    f.clipCounter = 2;
    // The file goes from the working folder while its clip plays on from memory.
    ASSERT_EQ(::unlink((f.workingFolder() + "/trk1_clip1.wav").c_str()), 0);
    {
        // A disk without room for it: the save fails as a whole.
        FileSizeLimit limit(64 * 1024);
        f.onSaveProject("Song");
    }
    EXPECT_EQ(f.statusText, "save failed: File too large");
    EXPECT_FALSE(pathIsDirectory(rig.project("Song")));
    f.onSaveProject("Song");
    EXPECT_EQ(f.statusText, "project successfully saved!");
    // (Compared whole, without printing a file of 176 KB when they differ.)
    EXPECT_TRUE(rig.dir.read("docs/projects/Song/trk1_clip1.wav") == original) << "the saved clip file";
    EXPECT_TRUE(rig.dir.read(f.projectDir + "/trk1_clip1.wav") == original) << "the working clip file";

    // The saved project plays both clips again.
    f.onProjectMenuItem(1);
    f.onLoadProject("Song");
    EXPECT_EQ(f.statusText, "project successfully loaded!");
    ASSERT_EQ(rig.allClips().size(), 2u);
    for (const Clip* clip : rig.allClips())
        EXPECT_TRUE(clip->hasSound()) << clip->baseName();
}

TEST(ProjectClipFiles, ASaveNamesTheClipsItCouldNotWrite)
{
    ProjectRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.clip(0, "trk0_clip0", 0.0f);
    // Clips whose files were gone when they were made: silent, nothing to save.
    rig.addClip(2, "/trk2_clip7", 3.0f, 1.0f);
    rig.addClip(3, "/trk3_clip8", 0.5f, 1.0f);
    f.onSaveProject("Song");
    EXPECT_EQ(f.statusText, "project saved, clips not saved (no audio): track 3 at 4.1, track 4 at 1.3");
    EXPECT_TRUE(pathIsFile(rig.project("Song") + "/trk0_clip0.wav"));

    // Without them, the save is whole again.
    f.onProjectMenuItem(1);
    rig.clip(0, "trk0_clip0", 0.0f);
    f.onSaveProject("Song");
    EXPECT_EQ(f.statusText, "project successfully saved!");
}

TEST(ProjectClipFiles, ALoadNamesTheClipsItCouldNotLoad)
{
    struct Case {
        const char* what;
        // Changes the saved project's clip files (folder: the saved project).
        std::function<void(const std::string& folder)> damage;
        const char* status;
        size_t playing;  // clips loaded with their audio (of 3)
    };
    auto truncate = [](const std::string& path, off_t bytes) { ASSERT_EQ(::truncate(path.c_str(), bytes), 0); };
    const Case cases[] = {
        {"nothing changed", [](const std::string&) {}, "project successfully loaded!", 3},
        {"a file truncated", [&](const std::string& d) { truncate(d + "/trk1_clip1.wav", 44 + 4 * 1000); },
         "project loaded, clips not loaded: track 2 at 3.1 (damaged)", 2},
        {"a file missing", [](const std::string& d) { ASSERT_EQ(::unlink((d + "/trk0_clip0.wav").c_str()), 0); },
         "project loaded, clips not loaded: track 1 at 1.1 (missing)", 2},
        {"a file that is not a WAV",
         [](const std::string& d) { std::ofstream(d + "/trk3_clip2.wav", std::ios::trunc) << "not a wav"; },
         "project loaded, clips not loaded: track 4 at 2.2 (damaged)", 2},
        // Something other than a file in a clip file's place: that clip is named, the rest loads.
        {"a FIFO",
         [](const std::string& d) {
             ASSERT_EQ(::unlink((d + "/trk1_clip1.wav").c_str()), 0);
             ASSERT_EQ(::mkfifo((d + "/trk1_clip1.wav").c_str(), 0644), 0);
         },
         "project loaded, clips not loaded: track 2 at 3.1 (not a plain file)", 2},
        {"a link to a device",
         [](const std::string& d) {
             ASSERT_EQ(::unlink((d + "/trk0_clip0.wav").c_str()), 0);
             ASSERT_EQ(::symlink("/dev/zero", (d + "/trk0_clip0.wav").c_str()), 0);
         },
         "project loaded, clips not loaded: track 1 at 1.1 (not a plain file)", 2},
        {"all of them",
         [&](const std::string& d) {
             truncate(d + "/trk1_clip1.wav", 10);
             ASSERT_EQ(::unlink((d + "/trk0_clip0.wav").c_str()), 0);
             ASSERT_EQ(::unlink((d + "/trk3_clip2.wav").c_str()), 0);
         },
         "project loaded, clips not loaded: track 1 at 1.1 (missing), track 2 at 3.1 (damaged), and 1 more", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectRig rig;
        FourTrack& f = *rig.fourTrack;
        rig.clip(0, "trk0_clip0", 0.0f);
        rig.clip(1, "trk1_clip1", 2.0f);
        rig.clip(3, "trk3_clip2", 1.25f);
        f.clipCounter = 3;
        f.onSaveProject("Song");
        ASSERT_EQ(f.statusText, "project successfully saved!");
        c.damage(rig.project("Song"));
        f.onProjectMenuItem(1);
        f.onLoadProject("Song");
        EXPECT_EQ(f.statusText, c.status);
        EXPECT_EQ(f.projectName, "Song");
        // The clips that came with their audio play.
        size_t playing = 0;
        for (const Clip* clip : rig.allClips())
            playing += clip->hasSound() ? 1 : 0;
        EXPECT_EQ(playing, c.playing);
    }
}

TEST(ProjectClipFiles, AnUndoNamesTheClipsItCouldNotLoad)
{
    ProjectRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.clip(0, "trk0_clip0", 0.0f);
    rig.clip(2, "trk2_clip1", 1.5f);
    f.clipCounter = 2;
    f.takeSnapshot();
    ASSERT_EQ(::unlink((f.workingFolder() + "/trk2_clip1.wav").c_str()), 0);
    f.statusText.clear();
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.statusText, "undo, clips not loaded: track 3 at 2.3 (missing)");
}

TEST(ProjectClipFiles, PlacesAreListedAsThePageShowsThem)
{
    EXPECT_EQ(clipPlace(0, 0.0), "track 1 at 1.1");
    EXPECT_EQ(clipPlace(3, 6.75), "track 4 at 7.4");
    const std::vector<std::string> places = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(clipPlaceList({places.begin(), places.begin() + 1}), "a");
    EXPECT_EQ(clipPlaceList({places.begin(), places.begin() + 2}), "a, b");
    EXPECT_EQ(clipPlaceList({places.begin(), places.begin() + 3}), "a, b, and 1 more");
    EXPECT_EQ(clipPlaceList(places), "a, b, and 3 more");
}
