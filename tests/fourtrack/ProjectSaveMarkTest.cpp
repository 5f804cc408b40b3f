// The project save's mark: a file of its name is the app's mark only when its bytes are exactly
// the mark's text for the folder's project (or the version before's fixed text), as a plain file
// reached without a link and no longer than the reader's cap.
#include "fourtrack/ProjectSaveMark.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// These bytes are the whole of an unnamed mark, and as firstLine they also begin each hand-built
// row below, so those rows differ from a well-formed mark only in what follows.
const std::string kVersionBefore =
    "A project being saved by Tessaro: a save cut short is finished or removed at the next start.\n";

// Each value sets how the case loop puts something at the mark's path: a regular file, a symlink
// to a regular file, a FIFO, a directory, or a regular file inside a real folder that "Song" only
// links to.
enum class Entry { File, LinkToFile, Fifo, Folder, FolderLinked };

// One table row: kind and name are what the read must return, and bytes also decide the expected
// movingIn, which is true only when they equal projectSaveMarkText("Song", true).
struct MarkCase {
    const char* what;
    Entry entry;
    std::string bytes;
    ProjectSaveMark::Kind kind;
    const char* name;  // the Named mark's name
};

}  // namespace

TEST(ProjectSaveMark, OnlyTheSavesOwnTextInAPlainFileIsAMark)
{
    using Kind = ProjectSaveMark::Kind;
    const std::string ours = projectSaveMarkText("Song");
    const std::string firstLine = kVersionBefore;
    // The cap row appends kProjectSaveMarkMaxBytes spaces, so the file is over the cap whatever
    // the length of ours; other rows change one byte or one line of an otherwise valid mark.
    const MarkCase cases[] = {
        {"this version's mark", Entry::File, ours, Kind::Named, "Song"},
        {"a mark of a name with spaces and quotes", Entry::File, projectSaveMarkText("My 'Song' 2"), Kind::Named,
         "My 'Song' 2"},
        {"the version before's mark", Entry::File, kVersionBefore, Kind::Unnamed, ""},
        {"an empty file", Entry::File, "", Kind::None, ""},
        {"a user's note", Entry::File, "remember to save\n", Kind::None, ""},
        {"the first line without its line break", Entry::File, firstLine.substr(0, firstLine.size() - 1), Kind::None,
         ""},
        {"the mark without its closing line break", Entry::File, ours.substr(0, ours.size() - 1), Kind::None, ""},
        {"the mark with a line more", Entry::File, ours + "more\n", Kind::None, ""},
        {"the mark with a carriage return", Entry::File, firstLine + "project: Song\r\n", Kind::None, ""},
        {"a name that is no project name", Entry::File, firstLine + "project: a/b\n", Kind::None, ""},
        {"a hidden name", Entry::File, firstLine + "project: .saving-Song\n", Kind::None, ""},
        {"no name", Entry::File, firstLine + "project: \n", Kind::None, ""},
        {"the mark longer than the cap", Entry::File, ours + std::string(kProjectSaveMarkMaxBytes, ' '), Kind::None,
         ""},
        {"the mark of a save moving its files in", Entry::File, projectSaveMarkText("Song", true), Kind::Named,
         "Song"},
        {"the moving-in line without its line break", Entry::File, ours + "moving in", Kind::None, ""},
        {"the moving-in line twice", Entry::File, projectSaveMarkText("Song", true) + "moving in\n", Kind::None, ""},
        {"the moving-in line before the name", Entry::File, firstLine + "moving in\nproject: Song\n", Kind::None,
         ""},
        {"a link to a mark", Entry::LinkToFile, ours, Kind::None, ""},
        {"a FIFO", Entry::Fifo, "", Kind::None, ""},
        {"a folder", Entry::Folder, "", Kind::None, ""},
        {"a marked folder reached through a link", Entry::FolderLinked, ours, Kind::None, ""},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh TempDir per row, so no entry left by an earlier row can be read as this row's
        // mark.
        TempDir dir;
        const std::string folder = dir.file("Song");
        const std::string mark = std::string("Song/") + kProjectSaveMarkName;
        switch (c.entry) {
        case Entry::File:
            dir.write(mark, c.bytes);
            break;
        case Entry::LinkToFile:
            dir.write("elsewhere", c.bytes);
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            // The mark's path holds the link itself, while "elsewhere" holds valid mark bytes, so
            // a Named result here would show the reader followed the link.
            ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), dir.file(mark).c_str()), 0);
            break;
        case Entry::Fifo:
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            ASSERT_EQ(mkfifo(dir.file(mark).c_str(), 0644), 0);
            break;
        case Entry::Folder:
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            ASSERT_EQ(mkdir(dir.file(mark).c_str(), 0755), 0);
            break;
        case Entry::FolderLinked:
            dir.write(std::string("real/") + kProjectSaveMarkName, c.bytes);
            // Here "Song" is itself a symlink to "real", which holds the mark bytes, so the
            // expected None means the folder may not be reached through a link.
            ASSERT_EQ(symlink(dir.file("real").c_str(), folder.c_str()), 0);
            break;
        }
        const ProjectSaveMark read = readProjectSaveMark(folder);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.name, c.name);
        // movingIn must be true for the exact moving-in text alone; "the moving-in line twice"
        // contains that text but still reads false.
        EXPECT_EQ(read.movingIn, c.bytes == projectSaveMarkText("Song", true));
        // A named mark counts for its own project alone; the version before's for any.
        EXPECT_EQ(hasProjectSaveMark(folder, "Song"), c.kind == Kind::Unnamed || read.name == "Song");
        // For "My 'Song' 2" the read name is not "Song", so both lookups are false; for the
        // Unnamed row both are true.
        EXPECT_EQ(hasProjectSaveMark(folder, "Other"), c.kind == Kind::Unnamed);
    }
}

TEST(ProjectSaveMark, TheWrittenMarkReadsBackForItsProjectAlone)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("f").c_str(), 0755), 0);
    std::string why;
    // On failure the call returns false and fills why, which the assertion prints.
    ASSERT_TRUE(writeProjectSaveMark(dir.file("f"), "Take 1", why)) << why;
    EXPECT_EQ(dir.read(std::string("f/") + kProjectSaveMarkName), projectSaveMarkText("Take 1"));
    EXPECT_TRUE(hasProjectSaveMark(dir.file("f"), "Take 1"));
    EXPECT_FALSE(hasProjectSaveMark(dir.file("f"), "Take 2"));
    // "Take" is a prefix of "Take 1", so this checks that the whole name must match.
    EXPECT_FALSE(hasProjectSaveMark(dir.file("f"), "Take"));
    EXPECT_FALSE(readProjectSaveMark(dir.file("f")).movingIn);
    // Rewritten once the save's files are whole: the same project, now moving in.
    ASSERT_TRUE(writeProjectSaveMark(dir.file("f"), "Take 1", why, true)) << why;
    EXPECT_EQ(dir.read(std::string("f/") + kProjectSaveMarkName), projectSaveMarkText("Take 1", true));
    EXPECT_TRUE(hasProjectSaveMark(dir.file("f"), "Take 1"));
    EXPECT_TRUE(readProjectSaveMark(dir.file("f")).movingIn);
    // No folder to write into: said, not taken for done.
    EXPECT_FALSE(writeProjectSaveMark(dir.file("missing"), "Take 1", why));
    EXPECT_NE(why.find("cannot mark"), std::string::npos) << why;
}
