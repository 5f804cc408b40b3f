// Named projects: refused names, the save's folder swap, a failed save, a corrupt project that
// changes nothing, and the snapshot that travels with a saved project.
#include "FourTrackFixture.h"

#include "fourtrack/ProjectStore.h"
#include "util/FileSystem.h"
#include "util/NameCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fourtracktest;

namespace {

struct StoreRig : FourTrackRig {
    StoreRig()
    {
        fourTrack->documentsRoot = dir.path() + "/docs/";
        makeDirectoriesAtPath(dir.path() + "/docs", 1);
    }
    Clip* clip(int i, const std::string& base, float start)
    {
        const std::string name = writeClip(base, pcm16(2, 88200, [](int) { return int16_t(1000); }));
        return addClip(i, name, start, 1.0f);
    }
    std::string project(const std::string& name) const { return fourTrack->documentsRoot + "projects/" + name; }
    size_t clipCount() const
    {
        size_t n = 0;
        for (int i = 0; i < FourTrack::kNumTracks; ++i)
            n += track(i)->clips().size();
        return n;
    }
};

}  // namespace

TEST(ProjectStore, RefusedNamesSaveNothing)
{
    StoreRig rig;
    FourTrack& f = *rig.fourTrack;
    for (const std::string& name : {std::string(""), std::string("   "), std::string("."), std::string(".."),
                                    std::string("__tmp__"), std::string(300, 'x'), std::string("a/b"),
                                    std::string("a\\b"), std::string("So\rng"), std::string("x\0y", 3)}) {
        f.statusText.clear();
        f.onSaveProject(name);
        // The status line says which rule the name broke, as the alert does.
        EXPECT_EQ(f.statusText, userNameProblem(name)) << name;
        EXPECT_EQ(f.projectName, "Untitled");
        EXPECT_FALSE(isUsableUserName(name));
    }
    EXPECT_TRUE(listDirectoryAtPath(f.documentsRoot + "projects", false).empty());
    EXPECT_FALSE(pathIsFile(f.workingFolder() + "/project.backup"));
    // Spaces around a name are not part of it.
    f.onSaveProject("  Song ");
    EXPECT_EQ(f.projectName, "Song");
    EXPECT_TRUE(pathIsFile(rig.project("Song") + "/project.config"));
}

TEST(ProjectStore, SavingOverAProjectReplacesItsFilesKeepsTheRestAndAFailedSaveSaysWhy)
{
    StoreRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.clip(0, "trk0_clip0", 0.0f);
    f.takeSnapshot();
    f.onSaveProject("Song");
    EXPECT_EQ(f.statusText, "project successfully saved!");
    EXPECT_TRUE(pathIsFile(rig.project("Song") + "/project.backup"));
    EXPECT_TRUE(pathIsFile(rig.project("Song") + "/trk0_clip0.wav"));

    const std::string oldClip = rig.dir.read("docs/projects/Song/trk0_clip0.wav");
    const std::string oldSnapshot = rig.dir.read("docs/projects/Song/project.backup");

    // A new project saved under the same name: its file replaces the old one, and what it does
    // not write (the old clip and the old snapshot) stays as it was.
    f.onProjectMenuItem(1);
    rig.clip(1, "trk1_clip0", 2.0f);
    f.onSaveProject("Song");
    EXPECT_EQ(f.statusText, "project successfully saved!");
    EXPECT_EQ(listDirectoryAtPath(rig.project("Song"), false),
              (std::vector<std::string>{"project.backup", "project.config", "trk0_clip0.wav", "trk1_clip0.wav"}));
    EXPECT_EQ(listDirectoryAtPath(f.documentsRoot + "projects", false), (std::vector<std::string>{"Song"}));
    EXPECT_EQ(rig.dir.read("docs/projects/Song/project.config"), rig.dir.read(f.projectDir + "/project.config"));
    EXPECT_TRUE(rig.dir.read("docs/projects/Song/trk0_clip0.wav") == oldClip) << "the old clip file";
    EXPECT_EQ(rig.dir.read("docs/projects/Song/project.backup"), oldSnapshot);

    // A documents folder where no project can be stored.
    StoreRig broken;
    broken.dir.write("docs/projects", "not a folder");
    broken.fourTrack->onSaveProject("Song");
    EXPECT_EQ(broken.fourTrack->statusText, "save failed: Not a directory");
    EXPECT_EQ(broken.dir.read("docs/projects"), "not a folder");
}

TEST(ProjectStore, ACorruptProjectChangesNothingAndASavedOneComesBackWithItsUndo)
{
    StoreRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.clip(0, "trk0_clip0", 0.0f);
    f.clipCounter = 1;
    f.takeSnapshot();  // the snapshot: one clip
    rig.clip(2, "trk2_clip1", 3.0f);
    f.clipCounter = 2;
    f.onSaveProject("Song");
    ASSERT_EQ(f.statusText, "project successfully saved!");

    // Another project is open; loading a corrupt one leaves it and its files alone.
    f.onProjectMenuItem(1);
    rig.clip(1, "trk1_clip0", 1.0f);
    for (const std::string& text : {std::string("project = {"), std::string("project = 5"),
                                    std::string("project = {global = {timeScale = 1e9}}"),
                                    std::string("while true do end")}) {
        rig.dir.write("docs/projects/Bad/project.config", text);
        f.onLoadProject("Bad");
        EXPECT_EQ(f.statusText, "project could not be read!") << text;
        EXPECT_EQ(rig.clipCount(), 1u);
        EXPECT_TRUE(pathIsFile(f.workingFolder() + "/trk1_clip0.wav"));
        EXPECT_EQ(f.projectName, "Untitled");
    }
    f.onLoadProject("Missing");
    EXPECT_EQ(f.statusText, "project not found!");
    f.onLoadProject("__tmp__");
    EXPECT_EQ(f.statusText, "project not found!");
    EXPECT_EQ(rig.clipCount(), 1u);

    // The saved project: both clips, its files in the working folder, and Undo returns to
    // the snapshot it carried.
    f.onLoadProject("Song");
    EXPECT_EQ(f.statusText, "project successfully loaded!");
    EXPECT_EQ(f.projectName, "Song");
    EXPECT_EQ(rig.clipCount(), 2u);
    EXPECT_EQ(rig.track(2)->clips().size(), 1u);
    EXPECT_FALSE(pathIsFile(f.workingFolder() + "/trk1_clip0.wav"));
    EXPECT_TRUE(pathIsFile(f.workingFolder() + "/trk2_clip1.wav"));
    EXPECT_EQ(f.clipCounter, 2);
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(rig.clipCount(), 1u);
    EXPECT_EQ(rig.track(0)->clips().size(), 1u);
    EXPECT_EQ(f.clipCounter, 1);
}

// A name that starts with a dot would be hidden from the browser, and is the form of the save's
// own temporary copies: it is refused with a message, and nothing is written.
TEST(ProjectStore, ANameStartingWithADotIsRefusedWithAMessage)
{
    StoreRig rig;
    FourTrack& f = *rig.fourTrack;
    for (const std::string& name : {std::string(".Song"), std::string(".replaced-Song"), std::string(" .saving-Song")}) {
        f.onSaveProject(name);
        EXPECT_EQ(f.statusText, "A project name cannot start with a dot.") << name;
        EXPECT_EQ(f.projectName, "Untitled");
        EXPECT_NE(loadNamedProject(f, trimSpaces(name)), ProjectLoad::Loaded);
    }
    EXPECT_TRUE(listDirectoryAtPath(f.documentsRoot + "projects", false).empty());
}

TEST(ProjectStore, ARefusedNameSaysWhichRuleItBroke)
{
    struct Case {
        std::string name;
        const char* reason;
    };
    const Case cases[] = {
        {"   ", "A name cannot be empty."},
        {"..", "A name cannot be only dots."},
        {std::string(101, 'x'), "A name cannot be longer than 100 bytes."},
        {"a/b", "A name cannot hold a slash (/)."},
        {"a\\b", "A name cannot hold a backslash (\\)."},
        {"So\rng", "A name cannot hold control characters such as tabs or line breaks."},
        {"  Song ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userNameProblem(c.name), c.reason) << c.name;

    StoreRig rig;
    testing::internal::CaptureStdout();
    rig.fourTrack->onSaveProject("a/b");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Project not saved: A name cannot hold a slash (/)."), std::string::npos) << out;
    EXPECT_TRUE(listDirectoryAtPath(rig.fourTrack->documentsRoot + "projects", false).empty());
}

// A project owns "project.config", "project.backup", the clip files as the app names them and
// the clip files its file names; a load takes those alone. A recording of the user's kept in the
// project folder stays there: it is not copied into the work, nor carried along by "save as".
TEST(ProjectStore, ALoadTakesOnlyTheFilesTheProjectOwns)
{
    StoreRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.clip(0, "trk0_clip0", 0.0f);
    rig.clip(1, "my take", 1.0f);  // a clip file named otherwise, as a project file may name one
    f.onSaveProject("Song");
    ASSERT_EQ(f.statusText, "project successfully saved!");
    const std::string song = rig.project("Song");
    ASSERT_TRUE(pathIsFile(song + "/my take.wav"));
    const std::string take = pcm16(2, 4410, [](int) { return int16_t(300); });
    for (const char* name : {"guitar idea.wav", "trk2_clip.wav", "trk2_clip5.wav.bak", "Trk2_clip5.wav", "trk-1_clip2.wav"})
        rig.dir.write(std::string("docs/projects/Song/") + name, take);

    f.onProjectMenuItem(1);
    f.onLoadProject("Song");
    ASSERT_EQ(f.statusText, "project successfully loaded!");
    EXPECT_EQ(rig.clipCount(), 2u);
    std::vector<std::string> work = listDirectoryAtPath(f.workingFolder(), false);
    std::sort(work.begin(), work.end());
    EXPECT_EQ(work, (std::vector<std::string>{"my take.wav", "project.config", "trk0_clip0.wav"}));

    f.onSaveProject("Other");
    ASSERT_EQ(f.statusText, "project successfully saved!");
    std::vector<std::string> other = listDirectoryAtPath(rig.project("Other"), false);
    std::sort(other.begin(), other.end());
    EXPECT_EQ(other, work);
    EXPECT_EQ(rig.dir.read("docs/projects/Song/guitar idea.wav"), take);

    for (const char* name : {"trk0_clip0.wav", "trk12_clip345.wav", "project.config", "project.backup"})
        EXPECT_TRUE(isProjectFileName(name)) << name;
    for (const char* name : {"guitar idea.wav", "trk_clip1.wav", "trk1_clip.wav", "trk1_clip1.WAV", "trk1_clip1.wav.tmp-Ab12Cd",
                             "trk1_clip1", "xtrk1_clip1.wav", ".tessaro-save"})
        EXPECT_FALSE(isProjectFileName(name)) << name;
}
