// A project save cut short: whatever moment the kill chose, the next start leaves exactly the
// project's own folder, whole and loadable, with every entry the save does not write as it was,
// and nothing hidden beside it or in it. The on-disk states a kill leaves are made here directly
// from two real saves of one project, for this version's save (files moved into the project
// folder) and for the versions before (whole folders swapped). A folder of the save's names that
// does not carry its mark is the user's, and keeps every byte.
#include "DocumentsLayout.h"

#include "fourtrack/FourTrackFixture.h"
#include "fourtrack/ProjectFile.h"
#include "fourtrack/ProjectStore.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "support/UnwritableFolder.h"
#include "support/UsersEntries.h"
#include "ui/FilePopup.h"
#include "ui/WidgetHooks.h"
#include "util/FileSystem.h"
#include "util/FolderLock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace fourtracktest;

namespace {

struct SwapRig : FourTrackRig {
    SwapRig() : fs(dir.file("bundle/"), dir.file("docs/"), dir.file("caches/"))
    {
        dir.write("bundle/assets/presets/__init__", "preset = {}\n");
        dir.write("bundle/assets/global.config", "midiIn = 'Off'\n");
        dir.write("bundle/assets/samples/Pads/Air.wav", "factory");
        makeDirectoriesAtPath(dir.file("caches"), 1);
        fourTrack->documentsRoot = dir.file("docs/");
        start();
    }
    // One start's layout, as the App constructor runs it.
    std::string start()
    {
        testing::internal::CaptureStdout();
        cleanDocumentsFolder(fs, layOutDocuments(fs));
        return testing::internal::GetCapturedStdout();
    }
    std::string projects() const { return fourTrack->documentsRoot + "projects"; }
    size_t clipCount() const
    {
        size_t n = 0;
        for (int i = 0; i < FourTrack::kNumTracks; ++i)
            n += track(i)->clips().size();
        return n;
    }
    // Adds a clip of its own file to track i of the working project.
    void addOneClip(int i, const std::string& base)
    {
        addClip(i, writeClip(base, pcm16(2, 44100, [](int) { return int16_t(800); })), float(i), 1.0f);
    }
    // "Song" saved with a clip on track 1; then a clip on track 2 and the project file written in
    // the working folder: the new version that a second save copies.
    testing::AssertionResult savedSongThenChanged()
    {
        addOneClip(0, "trk0_clip0");
        fourTrack->onSaveProject("Song");
        if (fourTrack->statusText != "project successfully saved!")
            return testing::AssertionFailure() << "the first save said: " << fourTrack->statusText;
        addOneClip(1, "trk1_clip1");
        if (!saveProject(*fourTrack, "Song"))
            return testing::AssertionFailure() << "the project file was not written";
        return testing::AssertionSuccess();
    }

    FileSystem fs;
};

// A folder holding the save's mark alone: the save's folder before its first file.
constexpr int kMarkOnly = 3;

// The version before marked its saves with the first line alone, naming no project.
const std::string kUnnamedMark =
    "A project being saved by Tessaro: a save cut short is finished or removed at the next start.\n";

struct SwapCase {
    const char* moment;
    // What the kill left in "projects": the folder of each name holds version 1 (the old
    // project), 2 (the new one), nothing (0) or only the mark (kMarkOnly). ".saving-Song" always
    // carries the mark; "Song" does when the kill came after the swap, before the mark went.
    int name, saving, replaced;
    bool nameMarked;
    int expected;
    bool byVersionBefore = false;  // the marks are the version before's, naming no project
};

}  // namespace

TEST(ProjectSwapRecovery, EveryKillPointLeavesExactlyTheProjectWholeAndLoadable)
{
    const SwapCase cases[] = {
        {"killed before the first file was copied", 1, kMarkOnly, 0, false, 1},
        {"killed before the first rename", 1, 2, 0, false, 1},
        {"killed between the two renames", 0, 2, 1, false, 2},
        {"killed before the old copy's removal", 2, 0, 1, true, 2},
        {"killed before the mark's removal", 2, 0, 0, true, 2},
        {"the first save of a name, killed before its rename", 0, 2, 0, false, 0},
        {"the version before, killed before its first rename", 1, 2, 0, false, 1, true},
        {"the version before, killed between the two renames", 0, 2, 1, false, 2, true},
        {"the version before, killed before the old copy's removal", 2, 0, 1, true, 2, true},
        {"the version before, killed before the mark's removal", 2, 0, 0, true, 2, true},
    };
    SwapRig rig;
    FourTrack& f = *rig.fourTrack;
    // Version 1: one clip. Version 2: three.
    rig.addOneClip(0, "trk0_clip0");
    f.onSaveProject("Song");
    ASSERT_EQ(f.statusText, "project successfully saved!");
    ASSERT_EQ(copyTreeAtPath(rig.projects() + "/Song", rig.dir.file("versions/1")), 0);
    rig.addOneClip(1, "trk1_clip1");
    rig.addOneClip(2, "trk2_clip2");
    f.onSaveProject("Song");
    ASSERT_EQ(f.statusText, "project successfully saved!");
    ASSERT_EQ(copyTreeAtPath(rig.projects() + "/Song", rig.dir.file("versions/2")), 0);
    // A whole save leaves its project without the mark, and nothing beside it.
    EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), std::vector<std::string>{"Song"});
    EXPECT_FALSE(pathExists(rig.projects() + "/Song/" + kProjectSaveMarkName));
    ASSERT_FALSE(pathExists(rig.dir.file("versions/2/") + kProjectSaveMarkName));
    const size_t clipsOf[] = {0, 1, 3};

    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.moment);
        removeTreeAtPath(rig.projects());
        makeDirectoriesAtPath(rig.projects(), 1);
        const auto place = [&](int version, const std::string& name, bool marked) {
            const std::string folder = rig.projects() + "/" + name;
            if (version == 1 || version == 2) {
                ASSERT_EQ(copyTreeAtPath(rig.dir.file("versions/" + std::to_string(version)), folder), 0);
            }
            if (marked && version != 0)
                rig.dir.write("docs/projects/" + name + "/" + kProjectSaveMarkName,
                              c.byVersionBefore ? kUnnamedMark : projectSaveMarkText("Song"));
        };
        place(c.name, "Song", c.nameMarked);
        place(c.saving, std::string(kProjectSavingPrefix) + "Song", true);
        place(c.replaced, std::string(kProjectReplacedPrefix) + "Song", false);

        rig.start();
        const std::vector<std::string> left = listDirectoryAtPath(rig.projects(), false);
        if (c.expected == 0) {
            EXPECT_TRUE(left.empty());
            continue;
        }
        ASSERT_EQ(left, std::vector<std::string>{"Song"});
        // Every file of that version, and the mark gone.
        EXPECT_EQ(fileSnapshot(rig.projects() + "/Song"),
                  fileSnapshot(rig.dir.file("versions/" + std::to_string(c.expected))));
        f.onProjectMenuItem(1);  // a new, empty project first
        ASSERT_EQ(rig.clipCount(), 0u);
        f.onLoadProject("Song");
        EXPECT_EQ(f.statusText, "project successfully loaded!");
        EXPECT_EQ(rig.clipCount(), clipsOf[c.expected]);
        // A second start finds nothing more to do.
        rig.start();
        EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), std::vector<std::string>{"Song"});
    }
}

namespace {

// What a kill of this version's save left: the marked ".saving-Song" holding only its mark, or
// the new version's files (all of them, or those not yet moved), its mark saying whether they
// were being moved in; once emptied, the folder given up at the top of the documents folder, or
// (where "projects" is on another disk, which the save's folder cannot leave by a rename) the
// folder left empty as its mark went; or, made there, the folder holding only its mark's
// unfinished write.
enum class Stage {
    MarkOnly,
    Copied,
    MovingNoneMoved,
    MovingHalfMoved,
    MovingAllMoved,
    GivenUp,
    Emptied,
    MarkWriteCut,
};

struct SaveCase {
    const char* moment;
    Stage stage;
    bool oldProject;  // "Song" held the old project (else this was the name's first save)
};

// What comes after the kill: the next start, or (with no start between) a load of the project.
enum class Settler { Start, Load };

}  // namespace

TEST(ProjectSwapRecovery, EveryKillPointOfASaveKeepsWhatItDoesNotWrite)
{
    const SaveCase cases[] = {
        {"killed before the first file was copied", Stage::MarkOnly, true},
        {"killed before its files were moved in", Stage::Copied, true},
        {"killed once its files were to move in", Stage::MovingNoneMoved, true},
        {"killed with half of its files moved in", Stage::MovingHalfMoved, true},
        {"killed with all of its files moved in", Stage::MovingAllMoved, true},
        {"killed after the emptied folder was given up", Stage::GivenUp, true},
        {"killed after the emptied folder's mark went", Stage::Emptied, true},
        {"killed while the mark of its folder was written", Stage::MarkWriteCut, true},
        {"the first save of a name, killed before its files were moved in", Stage::Copied, false},
        {"the first save of a name, killed once its files were to move in", Stage::MovingNoneMoved, false},
        {"the first save of a name, killed with half of its files moved in", Stage::MovingHalfMoved, false},
        {"the first save of a name, killed while the mark of its folder was written", Stage::MarkWriteCut, false},
    };
    SwapRig rig;
    FourTrack& f = *rig.fourTrack;
    // "projects" on the same disk, or a link the user made to a folder on another one.
    SmallDisk disk(rig.dir.file("disk"), 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const std::string linkedFolder = disk.folder() + "/projects";
    // Version 1: one clip. Version 2: three; its first clip file is version 1's.
    rig.addOneClip(0, "trk0_clip0");
    f.onSaveProject("Song");
    ASSERT_EQ(f.statusText, "project successfully saved!");
    ASSERT_EQ(copyTreeAtPath(rig.projects() + "/Song", rig.dir.file("versions/1")), 0);
    rig.addOneClip(1, "trk1_clip1");
    rig.addOneClip(2, "trk2_clip2");
    ASSERT_TRUE(saveProject(f, "Song"));
    ASSERT_EQ(copyTreeAtPath(f.workingFolder(), rig.dir.file("versions/2")), 0);
    const std::vector<std::string> newFiles = listDirectoryAtPath(rig.dir.file("versions/2"), false);
    ASSERT_GE(newFiles.size(), 4u);

    for (const bool linked : {false, true})
    for (const Settler settler : {Settler::Start, Settler::Load})
    for (const SaveCase& c : cases) {
        for (const UsersMark form : kUsersMarks) {
            if (!c.oldProject && form != UsersMark::OtherProjects)
                continue;  // no folder of the user's yet
            // Every form of the user's entries once; the other ways a few.
            if ((linked || settler == Settler::Load) && form != UsersMark::OtherProjects && form != UsersMark::Link)
                continue;
            SCOPED_TRACE(std::string(c.moment) + ", " + usersMarkName(form) + (linked ? ", linked" : "") +
                         (settler == Settler::Load ? ", then loaded" : ", then a start"));
            removeTreeAtPath(rig.projects());
            if (linked) {
                removeTreeAtPath(linkedFolder);
                ASSERT_EQ(makeDirectoriesAtPath(linkedFolder, 1), 1);
                ASSERT_EQ(symlink(linkedFolder.c_str(), rig.projects().c_str()), 0);
            } else {
                makeDirectoriesAtPath(rig.projects(), 1);
            }
            const std::string song = rig.projects() + "/Song";
            const std::string saving = rig.projects() + "/" + kProjectSavingPrefix + "Song";
            std::map<std::string, std::string> usersEntries;
            if (c.oldProject) {
                ASSERT_EQ(copyTreeAtPath(rig.dir.file("versions/1"), song), 0);
                // A clip file of the old project that the new one does not have, and the user's.
                rig.dir.write("docs/projects/Song/trk3_clip9.wav", "the old project's take");
                ASSERT_TRUE(placeUsersEntries(song, form, rig.dir.file("outside.txt")));
                usersEntries = entrySnapshot(song, listDirectoryAtPath(rig.dir.file("versions/1"), false));
            }
            const auto oldProject = entrySnapshot(song);
            const bool allMoved = c.stage == Stage::GivenUp || c.stage == Stage::Emptied;
            if (allMoved) {
                // Every file moved in; the emptied folder renamed to the top, not yet removed, or
                // left empty in its place.
                for (const std::string& name : newFiles)
                    ASSERT_EQ(copyFileAtPath(rig.dir.file("versions/2/" + name), song + "/" + name), 0);
                if (c.stage == Stage::GivenUp)
                    rig.dir.write("docs/.project-save-Ab12Cd/" + std::string(kProjectSaveMarkName),
                                  projectSaveMarkText("Song", true));
                else
                    ASSERT_EQ(makeDirectoriesAtPath(saving, 1), 1);
            } else if (c.stage == Stage::MarkWriteCut) {
                rig.dir.write("docs/projects/.saving-Song/" + std::string(kProjectSaveMarkName) + ".tmp-Ab12Cd",
                              projectSaveMarkText("Song").substr(0, 20));
            } else {
                const bool moving = c.stage != Stage::MarkOnly && c.stage != Stage::Copied;
                rig.dir.write("docs/projects/.saving-Song/" + std::string(kProjectSaveMarkName),
                              projectSaveMarkText("Song", moving));
                size_t moved = c.stage == Stage::MovingHalfMoved  ? newFiles.size() / 2
                               : c.stage == Stage::MovingAllMoved ? newFiles.size()
                                                                  : 0;
                if (c.stage != Stage::MarkOnly && moved > 0)
                    makeDirectoriesAtPath(song, 1);
                for (size_t k = 0; c.stage != Stage::MarkOnly && k < newFiles.size(); ++k)
                    ASSERT_EQ(copyFileAtPath(rig.dir.file("versions/2/" + newFiles[k]),
                                             (k < moved ? song : saving) + "/" + newFiles[k]),
                              0);
            }

            const bool expectNew = c.stage != Stage::MarkOnly && c.stage != Stage::Copied &&
                                   c.stage != Stage::MarkWriteCut;
            f.onProjectMenuItem(1);  // a new, empty project first
            ASSERT_EQ(rig.clipCount(), 0u);
            if (settler == Settler::Start)
                rig.start();
            f.onLoadProject("Song");
            // Nothing of the save is left beside the project.
            EXPECT_EQ(listDirectoryAtPath(rig.projects(), false),
                      (expectNew || c.oldProject ? std::vector<std::string>{"Song"} : std::vector<std::string>{}));
            if (!expectNew) {
                EXPECT_EQ(entrySnapshot(song), oldProject);
            } else {
                // The new version's files, and every other entry as it was.
                auto expected = usersEntries;
                for (const std::string& name : listDirectoryAtPath(rig.dir.file("versions/1"), false))
                    if (c.oldProject)
                        expected[name] = rig.dir.read("versions/1/" + name);
                for (const std::string& name : newFiles)
                    expected[name] = rig.dir.read("versions/2/" + name);
                EXPECT_EQ(entrySnapshot(song), expected);
            }
            if (form == UsersMark::Link) {
                EXPECT_EQ(rig.dir.read("outside.txt"), "the user's file outside\n");
            }
            if (!expectNew && !c.oldProject) {
                EXPECT_EQ(f.statusText, "project not found!");
                continue;
            }
            // The project as the save left it, or the old one: never a mix of the two.
            EXPECT_EQ(f.statusText, "project successfully loaded!");
            EXPECT_EQ(rig.clipCount(), expectNew ? 3u : 1u);
            // Saved again as loaded, every clip file of it stays.
            const auto loaded = entrySnapshot(song);
            f.onSaveProject("Song");
            EXPECT_EQ(f.statusText, "project successfully saved!");
            const auto saved = entrySnapshot(song);
            for (const auto& [name, bytes] : loaded) {
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0) {
                    EXPECT_EQ(saved.count(name) ? saved.at(name) : "(gone)", bytes) << name;
                }
            }
            // A start finds nothing more to do, and nothing of the save is left at the top.
            rig.start();
            EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), std::vector<std::string>{"Song"});
            EXPECT_EQ(entrySnapshot(song), saved);
            for (const std::string& name : listDirectoryAtPath(f.documentsRoot, false))
                EXPECT_NE(name.rfind(".project-save-", 0), 0u) << name;
        }
    }
}

// A save over a project writes its own files and replaces those of the same names only: the
// user's entries beside the project, in every form, keep every byte, and so does an old clip
// file the new project does not have; the load takes only the project's files.
TEST(ProjectSwapRecovery, ASaveOverAProjectKeepsTheUsersEntries)
{
    for (const UsersMark form : kUsersMarks) {
        SCOPED_TRACE(usersMarkName(form));
        SwapRig rig;
        FourTrack& f = *rig.fourTrack;
        rig.addOneClip(0, "trk0_clip0");
        f.onSaveProject("Song");
        ASSERT_EQ(f.statusText, "project successfully saved!");
        const std::string song = rig.projects() + "/Song";
        ASSERT_TRUE(placeUsersEntries(song, form, rig.dir.file("outside.txt")));
        const auto usersEntries = entrySnapshot(song, {"project.config"});

        // The project loaded, changed and saved again: a new clip, the old one cut.
        f.onProjectMenuItem(1);
        f.onLoadProject("Song");
        ASSERT_EQ(f.statusText, "project successfully loaded!");
        EXPECT_FALSE(pathExists(f.workingFolder() + "/notes.txt"));
        EXPECT_FALSE(pathExists(f.workingFolder() + "/" + kProjectSaveMarkName));
        f.onProjectMenuItem(1);
        rig.addOneClip(1, "trk1_clip1");
        f.onSaveProject("Song");
        ASSERT_EQ(f.statusText, "project successfully saved!");
        auto expected = usersEntries;
        for (const std::string& name : listDirectoryAtPath(f.workingFolder(), false))
            expected[name] = rig.dir.read(f.projectDir + "/" + name);
        ASSERT_EQ(expected.count("trk1_clip1.wav"), 1u);
        EXPECT_EQ(entrySnapshot(song), expected);
        EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), std::vector<std::string>{"Song"});
        // The next start leaves it all as it is.
        rig.start();
        EXPECT_EQ(entrySnapshot(song), expected);
    }
}

// Only the swap's exact names are touched, decided by lstat: a link of the pattern stays, and
// so does what it points at; a name with nothing after the prefix, or a file, is not a swap;
// an old copy is known by the marked new one beside it, and a link carries no mark.
TEST(ProjectSwapRecovery, LinksAndOtherNamesAreLeftAlone)
{
    SwapRig rig;
    rig.dir.write("outside/project.config", "someone else's");
    const std::string outside = rig.dir.file("outside");
    ASSERT_EQ(symlink(outside.c_str(), (rig.projects() + "/.replaced-Linked").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (rig.projects() + "/.saving-Other").c_str()), 0);
    rig.dir.write("docs/projects/.replaced-Other/project.config", "the old Other");
    rig.dir.write("docs/projects/.replaced-/project.config", "no name");
    rig.dir.write("docs/projects/.replaced-File", "a file");
    rig.start();
    struct stat info{};
    EXPECT_EQ(lstat((rig.projects() + "/.replaced-Linked").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_FALSE(pathIsDirectory(rig.projects() + "/Linked"));
    // ".saving-Other" is a link, not a marked copy: ".replaced-Other" is not a swap's either.
    EXPECT_FALSE(pathExists(rig.projects() + "/Other"));
    EXPECT_EQ(rig.dir.read("docs/projects/.replaced-Other/project.config"), "the old Other");
    EXPECT_EQ(rig.dir.read("outside/project.config"), "someone else's");
    EXPECT_EQ(rig.dir.read("docs/projects/.replaced-/project.config"), "no name");
    EXPECT_EQ(rig.dir.read("docs/projects/.replaced-File"), "a file");
}

// Folders and files of the save's names that a user made or copied in (or an older version left,
// which made no mark) are never taken, moved or changed, by a start or by a save, and neither is
// a file of the mark's name that is not the save's mark for its folder: three starts leave every
// byte, and a save whose temporary names are taken says so and leaves them too.
TEST(ProjectSwapRecovery, TheUsersFoldersOfTheSaveNamesKeepEveryByte)
{
    SwapRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.addOneClip(0, "trk0_clip0");
    f.onSaveProject("Song");
    ASSERT_EQ(f.statusText, "project successfully saved!");
    rig.dir.write("docs/projects/.saving-demo/project.config", "the user's demo");
    rig.dir.write("docs/projects/.saving-demo/take.wav", "the user's take");
    rig.dir.write("docs/projects/.replaced-demo/project.config", "an older demo");
    rig.dir.write("docs/projects/.saving-Song/notes.txt", "beside a real project");
    rig.dir.write("docs/projects/.replaced-Song/project.config", "the user's, beside a real project");
    rig.dir.write("docs/projects/.replaced-Alone/project.config", "without a project or a new copy");
    rig.dir.write("docs/projects/.saving-file", "a file");
    ASSERT_EQ(makeDirectoriesAtPath(rig.projects() + "/.saving-empty", 1), 1);
    // Files of the mark's name that are not a save's mark for the folder they are in: the
    // user's own, a copy of another project's mark, a mark behind a link, a mark made longer.
    const std::string mark = std::string("/") + kProjectSaveMarkName;
    rig.dir.write("docs/projects/mine/project.config", "the user's project");
    rig.dir.write("docs/projects/mine" + mark, "the user's own file of that name");
    rig.dir.write("docs/projects/.replaced-mine/project.config", "the user's older mine");
    rig.dir.write("docs/projects/.saving-x" + mark, "");
    rig.dir.write("docs/projects/.saving-x/project.config", "the user's x");
    rig.dir.write("docs/projects/copy" + mark, projectSaveMarkText("Song"));
    rig.dir.write("docs/projects/.replaced-copy/project.config", "beside another project's mark");
    rig.dir.write("docs/projects/.saving-other" + mark, projectSaveMarkText("Song"));
    rig.dir.write("docs/projects/real-mark", projectSaveMarkText("linked"));
    ASSERT_EQ(makeDirectoriesAtPath(rig.projects() + "/linked", 1), 1);
    ASSERT_EQ(symlink("../real-mark", (rig.projects() + "/linked" + mark).c_str()), 0);
    rig.dir.write("docs/projects/.replaced-linked/project.config", "beside a link to a mark");
    rig.dir.write("docs/projects/.saving-long" + mark, projectSaveMarkText("long") + std::string(5000, '\n'));
    const auto before = fileSnapshot(rig.projects());
    ASSERT_EQ(before.count(".saving-demo/take.wav"), 1u);

    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        rig.start();
        EXPECT_EQ(fileSnapshot(rig.projects()), before);
        // An empty folder of the save's name, what a kill leaves as the folder is made on another
        // disk, goes: that loses nothing.
        EXPECT_FALSE(pathExists(rig.projects() + "/.saving-empty"));
    }

    f.onSaveProject("Song");
    EXPECT_EQ(f.statusText, "save failed: '.saving-Song' in the projects folder is in the way");
    f.onSaveProject("demo");
    EXPECT_EQ(f.statusText, "save failed: '.saving-demo' in the projects folder is in the way");
    f.onSaveProject("file");
    EXPECT_EQ(f.statusText, "save failed: '.saving-file' in the projects folder is in the way");
    f.onSaveProject("Alone");
    EXPECT_EQ(f.statusText, "save failed: '.replaced-Alone' in the projects folder is in the way");
    f.onSaveProject("mine");
    EXPECT_EQ(f.statusText, "save failed: '.replaced-mine' in the projects folder is in the way");
    f.onSaveProject("x");
    EXPECT_EQ(f.statusText, "save failed: '.saving-x' in the projects folder is in the way");
    EXPECT_EQ(fileSnapshot(rig.projects()), before);
}

// What the save would have to replace or write through is the user's and stays: a file or a link
// of the project's name, and a folder, a link or a FIFO where a project file goes. The save says
// so and changes nothing.
TEST(ProjectSwapRecovery, WhatStandsInTheSavesWayStaysAndTheSaveSaysSo)
{
    struct WayCase {
        const char* what;
        std::function<void(SwapRig&)> place;
        const char* status;
    };
    const WayCase cases[] = {
        {"a file of the project's name", [](SwapRig& rig) { rig.dir.write("docs/projects/Song", "the user's"); },
         "save failed: 'Song' in the projects folder is not a folder"},
        {"a link of the project's name",
         [](SwapRig& rig) {
             rig.dir.write("outside/project.config", "the user's");
             ASSERT_EQ(symlink(rig.dir.file("outside").c_str(), (rig.projects() + "/Song").c_str()), 0);
         },
         "save failed: 'Song' in the projects folder is not a folder"},
        {"a folder where a clip file goes",
         [](SwapRig& rig) { rig.dir.write("docs/projects/Song/trk0_clip0.wav/take.txt", "the user's"); },
         "save failed: 'trk0_clip0.wav' in the project folder is in the way (not a plain file)"},
        {"a link where the project file goes",
         [](SwapRig& rig) {
             rig.dir.write("outside.config", "the user's");
             rig.dir.write("docs/projects/Song/notes.txt", "notes");
             ASSERT_EQ(symlink(rig.dir.file("outside.config").c_str(), (rig.projects() + "/Song/project.config").c_str()),
                       0);
         },
         "save failed: 'project.config' in the project folder is in the way (not a plain file)"},
    };
    for (const WayCase& c : cases) {
        SCOPED_TRACE(c.what);
        SwapRig rig;
        FourTrack& f = *rig.fourTrack;
        rig.addOneClip(0, "trk0_clip0");
        c.place(rig);
        const auto before = entrySnapshot(rig.dir.file("docs"));
        const std::string outside = rig.dir.read("outside.config") + rig.dir.read("outside/project.config");
        f.onSaveProject("Song");
        EXPECT_EQ(f.statusText, c.status);
        EXPECT_EQ(entrySnapshot(rig.dir.file("docs")), before);
        EXPECT_EQ(rig.dir.read("outside.config") + rig.dir.read("outside/project.config"), outside);
    }
}

// A save that can be known to fail before it counts as done (the project folder cannot be
// written, its disk is mounted read-only) says it was not saved, leaves nothing of itself, and
// never lands later: once the folder can be written again, the next start keeps the old project.
TEST(ProjectSwapRecovery, ASaveThatCannotMoveInIsNotSavedAndNeverLandsLater)
{
    SwapRig rig;
    FourTrack& f = *rig.fourTrack;
    SmallDisk disk(rig.dir.file("disk"), 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    rig.addOneClip(0, "trk0_clip0");
    enum class Refusal { FolderUnwritable, DiskReadOnly };
    for (const bool linked : {false, true}) {
        for (const Refusal refusal : {Refusal::FolderUnwritable, Refusal::DiskReadOnly}) {
            if (refusal == Refusal::DiskReadOnly && !linked)
                continue;  // the test's own disk stays writable
            SCOPED_TRACE(std::string(linked ? "linked, " : "") +
                         (refusal == Refusal::DiskReadOnly ? "read-only disk" : "folder not writable"));
            if (linked && !pathIsDirectory(disk.folder() + "/projects")) {
                removeTreeAtPath(rig.projects());
                ASSERT_EQ(makeDirectoriesAtPath(disk.folder() + "/projects", 1), 1);
                ASSERT_EQ(symlink((disk.folder() + "/projects").c_str(), rig.projects().c_str()), 0);
            }
            const std::string song = rig.projects() + "/Song";
            f.onSaveProject("Song");
            ASSERT_EQ(f.statusText, "project successfully saved!");
            const auto old = entrySnapshot(song);
            rig.addOneClip(1, "trk1_clip" + std::to_string(int(linked) * 2 + int(refusal)));

            std::string expected;
            std::unique_ptr<UnwritableFolder> unwritable;
            if (refusal == Refusal::FolderUnwritable) {
                unwritable = std::make_unique<UnwritableFolder>(song);
                if (!unwritable->made())
                    GTEST_SKIP() << unwritable->reason();
                expected = "save failed: cannot write into the folder 'Song': ";
            } else {
                std::string why;
                ASSERT_TRUE(disk.makeReadOnly(why)) << why;
                expected = "save failed: Read-only file system";
            }
            f.onSaveProject("Song");
            EXPECT_EQ(f.statusText.substr(0, expected.size()), expected) << f.statusText;
            // Nothing of the save is left to land later.
            EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), std::vector<std::string>{"Song"});
            if (unwritable)
                unwritable->undo();
            else {
                std::string why;
                ASSERT_TRUE(disk.mount(64 * 1024, why)) << why;  // writable again, its files kept
            }
            rig.start();
            EXPECT_EQ(entrySnapshot(song), old);
            EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), std::vector<std::string>{"Song"});
            // Saved once it can be, and the start after leaves that.
            f.onSaveProject("Song");
            EXPECT_EQ(f.statusText, "project successfully saved!");
            const auto saved = entrySnapshot(song);
            EXPECT_NE(saved, old);
            rig.start();
            EXPECT_EQ(entrySnapshot(song), saved);
        }
    }
}

// A load of a project whose last save counted as done but could not be finished yet (its folder
// cannot be written) loads nothing and says why, rather than a mix of the old project and the
// new; once the folder can be written again, the load finishes the save first.
TEST(ProjectSwapRecovery, ALoadFinishesTheLastSaveOfItsProjectFirstOrSaysWhyNot)
{
    SwapRig rig;
    FourTrack& f = *rig.fourTrack;
    ASSERT_TRUE(rig.savedSongThenChanged());
    // The new version's files beside the project, marked as being moved in.
    const std::string saving = rig.projects() + "/" + kProjectSavingPrefix + "Song";
    ASSERT_EQ(copyTreeAtPath(f.workingFolder(), saving), 0);
    rig.dir.write("docs/projects/.saving-Song/" + std::string(kProjectSaveMarkName), projectSaveMarkText("Song", true));
    f.onProjectMenuItem(1);
    rig.addOneClip(3, "trk3_clip5");  // the work at hand

    UnwritableFolder unwritable(rig.projects() + "/Song");
    if (!unwritable.made())
        GTEST_SKIP() << unwritable.reason();
    f.onLoadProject("Song");
    const std::string expected = "project not loaded, its last save is not finished: ";
    EXPECT_EQ(f.statusText.substr(0, expected.size()), expected) << f.statusText;
    EXPECT_EQ(rig.clipCount(), 1u);
    EXPECT_TRUE(pathIsFile(f.workingFolder() + "/trk3_clip5.wav"));
    EXPECT_TRUE(hasProjectSaveMark(saving, "Song"));

    unwritable.undo();
    f.onLoadProject("Song");
    EXPECT_EQ(f.statusText, "project successfully loaded!");
    EXPECT_EQ(rig.clipCount(), 2u);
    EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), std::vector<std::string>{"Song"});
}

// A project deleted in the browser stays deleted, whatever its last save left beside it: a save
// that counted as done and is not finished, one cut short before it counted, its emptied folder,
// or an empty one. That goes first, so that no start, load or save brings part of the project
// back. A folder of the save's name that is not the app's stays; one that a live save holds
// keeps the delete from happening, and the project stays whole.
TEST(ProjectSwapRecovery, ADeletedProjectStaysDeletedWhateverItsSaveLeft)
{
    enum class Left { Unfinished, NotCounted, MarkOnly, Empty, UsersFolder, LiveSave };
    struct Case {
        const char* what;
        Left left;
    };
    const Case cases[] = {
        {"a save that counted, not all moved in", Left::Unfinished},
        {"a save cut short before it counted", Left::NotCounted},
        {"the save's folder emptied but for its mark", Left::MarkOnly},
        {"an empty folder of the save's name", Left::Empty},
        {"the user's folder of the save's name", Left::UsersFolder},
        {"a save another instance runs", Left::LiveSave},
    };
    const WidgetHooks hooks = widgetHooks;
    widgetHooks.beforeProjectDelete = dropProjectSave;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwapRig rig;
        FourTrack& f = *rig.fourTrack;
        ASSERT_TRUE(rig.savedSongThenChanged());
        const std::string saving = rig.projects() + "/" + kProjectSavingPrefix + "Song";
        const std::string mark = std::string("docs/projects/.saving-Song/") + kProjectSaveMarkName;
        switch (c.left) {
        case Left::Unfinished:
        case Left::LiveSave:
            ASSERT_EQ(copyTreeAtPath(f.workingFolder(), saving), 0);
            rig.dir.write(mark, projectSaveMarkText("Song", true));
            break;
        case Left::NotCounted:
            ASSERT_EQ(copyTreeAtPath(f.workingFolder(), saving), 0);
            rig.dir.write(mark, projectSaveMarkText("Song"));
            break;
        case Left::MarkOnly:
            rig.dir.write(mark, projectSaveMarkText("Song", true));
            break;
        case Left::Empty:
            ASSERT_EQ(makeDirectoriesAtPath(saving, 1), 1);
            break;
        case Left::UsersFolder:
            rig.dir.write("docs/projects/.saving-Song/song.txt", "the user's");
            break;
        }
        FolderLock live;
        if (c.left == Left::LiveSave) {
            ASSERT_EQ(live.acquire(saving), FolderLockResult::Taken);
        }
        const auto before = entrySnapshot(rig.projects());

        FilePopup browser(ViewRect{0, 0, 1024, 768}, f.documentsRoot);
        std::string why;
        testing::internal::CaptureStdout();
        const bool deleted = browser.deleteProject("Song", &why);
        testing::internal::GetCapturedStdout();
        if (c.left == Left::LiveSave) {
            EXPECT_FALSE(deleted);
            EXPECT_EQ(why, "another Tessaro is saving it right now");
            EXPECT_EQ(entrySnapshot(rig.projects()), before);
            continue;
        }
        EXPECT_TRUE(deleted) << why;
        const std::vector<std::string> left =
            c.left == Left::UsersFolder ? std::vector<std::string>{".saving-Song"} : std::vector<std::string>{};
        EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), left);
        // Nothing of it comes back: not at the next start, not with a load of its name.
        rig.start();
        EXPECT_EQ(listDirectoryAtPath(rig.projects(), false), left);
        f.onLoadProject("Song");
        EXPECT_EQ(f.statusText, "project not found!");
        if (c.left == Left::UsersFolder) {
            EXPECT_EQ(rig.dir.read("docs/projects/.saving-Song/song.txt"), "the user's");
            continue;
        }
        // A new save of the name holds the work at hand alone.
        f.onProjectMenuItem(1);
        rig.addOneClip(2, "trk2_clip2");
        f.onSaveProject("Song");
        EXPECT_EQ(f.statusText, "project successfully saved!");
        EXPECT_EQ(listDirectoryAtPath(rig.projects() + "/Song", false),
                  (std::vector<std::string>{"project.config", "trk2_clip2.wav"}));
    }
    widgetHooks = hooks;
}
