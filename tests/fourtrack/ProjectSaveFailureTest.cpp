// A save over an existing project that cannot be written says "save failed" with the system's
// reason and leaves the old project as it was, with no half-made folder beside it. The failure
// comes from a full disk (a file size limit, which binds root as well, and a small file system
// that fills up), and, for users other than root, from a projects folder without write
// permission.
#include "FourTrackFixture.h"

#include "support/FullDisk.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace fourtracktest;

namespace {

// The projects folder loses its write permission until the guard goes.
struct ReadOnlyFolder {
    std::string path;
    explicit ReadOnlyFolder(std::string p) : path(std::move(p)) { chmod(path.c_str(), 0555); }
    ~ReadOnlyFolder() { chmod(path.c_str(), 0755); }
};

enum class Failure { DiskFull, ReadOnlyProjects };

}  // namespace

TEST(ProjectSaveFailure, SavingOverAProjectThatCannotBeWrittenKeepsTheOldOne)
{
    for (Failure failure : {Failure::DiskFull, Failure::ReadOnlyProjects}) {
        const bool diskFull = failure == Failure::DiskFull;
        SCOPED_TRACE(diskFull ? "disk full" : "read-only projects folder");
        if (!diskFull && geteuid() == 0)
            continue;  // root writes into a read-only folder all the same
        FourTrackRig rig;
        FourTrack& f = *rig.fourTrack;
        f.documentsRoot = rig.dir.path() + "/docs/";
        makeDirectoriesAtPath(rig.dir.path() + "/docs", 1);
        const std::string song = f.documentsRoot + "projects/Song";
        const std::string clip = pcm16(2, 88200, [](int) { return int16_t(1000); });
        rig.addClip(0, rig.writeClip("trk0_clip0", clip), 0.0f, 1.0f);
        f.clipCounter = 1;
        f.onSaveProject("Song");
        ASSERT_EQ(f.statusText, "project successfully saved!");
        const std::vector<std::string> oldFiles = listDirectoryAtPath(song, false);
        const std::string oldConfig = rig.dir.read("docs/projects/Song/project.config");

        // Other work, saved under the same name.
        f.onProjectMenuItem(1);
        rig.addClip(2, rig.writeClip("trk2_clip0", clip), 3.0f, 1.0f);
        f.statusText.clear();
        {
            std::optional<FileSizeLimit> limit;
            std::optional<ReadOnlyFolder> readOnly;
            if (diskFull)
                limit.emplace(64 * 1024);  // the project file fits, a clip file does not
            else
                readOnly.emplace(f.documentsRoot + "projects");
            f.onSaveProject("Song");
        }
        EXPECT_EQ(f.statusText, diskFull ? "save failed: File too large" : "save failed: Permission denied");
        EXPECT_EQ(listDirectoryAtPath(song, false), oldFiles);
        EXPECT_EQ(rig.dir.read("docs/projects/Song/project.config"), oldConfig);
        EXPECT_EQ(rig.dir.read("docs/projects/Song/trk0_clip0.wav"), clip);
        EXPECT_EQ(listDirectoryAtPath(f.documentsRoot + "projects", false), std::vector<std::string>{"Song"});

        // Room again: the same save goes through; the old clip file, which it does not write, stays.
        f.onSaveProject("Song");
        EXPECT_EQ(f.statusText, "project successfully saved!");
        EXPECT_EQ(listDirectoryAtPath(song, false),
                  (std::vector<std::string>{"project.config", "trk0_clip0.wav", "trk2_clip0.wav"}));
        EXPECT_EQ(rig.dir.read("docs/projects/Song/trk0_clip0.wav"), clip);
    }
}

TEST(ProjectSaveFailure, AFullDiskSaysSoAndTheUsersEntriesStay)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    f.documentsRoot = rig.dir.path() + "/docs/";
    SmallDisk disk(rig.dir.path() + "/docs", 512);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const std::string clip = pcm16(2, 22050, [](int) { return int16_t(1000); });
    rig.addClip(0, rig.writeClip("trk0_clip0", clip), 0.0f, 1.0f);
    f.clipCounter = 1;
    f.onSaveProject("Song");
    ASSERT_EQ(f.statusText, "project successfully saved!");
    rig.dir.write("docs/projects/Song/notes.txt", "verse twice\n");
    rig.dir.write("docs/projects/Song/lyrics/v1.txt", "first verse\n");
    const auto before = fileSnapshot(f.documentsRoot + "projects");

    // The disk filled by something else, then a second take saved under the same name.
    {
        FILE* filler = std::fopen((rig.dir.path() + "/docs/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    rig.addClip(1, rig.writeClip("trk1_clip1", clip), 2.0f, 1.0f);
    f.clipCounter = 2;
    f.onSaveProject("Song");
    EXPECT_EQ(f.statusText, "save failed: " + std::string(std::strerror(ENOSPC)));
    EXPECT_EQ(fileSnapshot(f.documentsRoot + "projects"), before);
    EXPECT_EQ(listDirectoryAtPath(f.documentsRoot + "projects", false), std::vector<std::string>{"Song"});

    // Room again: the save goes through, and the user's files are still there.
    ASSERT_EQ(::unlink((rig.dir.path() + "/docs/filler").c_str()), 0);
    f.onSaveProject("Song");
    EXPECT_EQ(f.statusText, "project successfully saved!");
    EXPECT_EQ(rig.dir.read("docs/projects/Song/notes.txt"), "verse twice\n");
    EXPECT_EQ(rig.dir.read("docs/projects/Song/lyrics/v1.txt"), "first verse\n");
    EXPECT_TRUE(pathIsFile(f.documentsRoot + "projects/Song/trk1_clip1.wav"));
}
