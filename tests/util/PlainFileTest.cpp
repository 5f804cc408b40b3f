// Whole-file reads from the documents: plain files only, opened without blocking, under a cap.
#include "util/PlainFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(PlainFile, OnlyPlainFilesAreReadAndEveryRefusalNamesTheFile)
{
    TempDir dir;
    dir.write("settings.config", "scopeEnabled = 1\n");
    dir.write("empty.config", "");
    dir.write("large.config", std::string(2000, 'x'));
    // Opening a fifo for reading in the usual way would wait for a writer, so this case shows the
    // read refusing it as not plain instead of hanging, as it does for a folder and for links to a
    // device or to the fifo.
    ASSERT_EQ(mkfifo(dir.file("fifo.config").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("folder.config").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/null", dir.file("device.config").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("fifo.config").c_str(), dir.file("fifolink.config").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("settings.config").c_str(), dir.file("link.config").c_str()), 0);
    const struct {
        const char* name;
        PlainFileStatus status;
        const char* bytes;
        const char* error; // what the reason says after the path, "" when read
    } cases[] = {
        {"settings.config", PlainFileStatus::Read, "scopeEnabled = 1\n", ""},
        {"empty.config", PlainFileStatus::Read, "", ""},
        {"link.config", PlainFileStatus::Read, "scopeEnabled = 1\n", ""}, // a link to a plain file
        {"missing.config", PlainFileStatus::Missing, "", "No such file or directory"},
        {"fifo.config", PlainFileStatus::NotPlain, "", ": not a plain file"},
        {"fifolink.config", PlainFileStatus::NotPlain, "", ": not a plain file"},
        {"folder.config", PlainFileStatus::NotPlain, "", ": not a plain file"},
        {"device.config", PlainFileStatus::NotPlain, "", ": not a plain file"},
        {"large.config", PlainFileStatus::TooLarge, "", ": file too large (more than 1000 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // bytes starts stale, so each case shows the output is replaced: set to the contents on a
        // read and emptied on every refusal.
        std::string bytes = "stale", error;
        // The cap is 1000 bytes: the 2000-byte file is TooLarge, while every other file falls
        // under it.
        EXPECT_EQ(readPlainFile(dir.file(c.name), bytes, 1000, &error), c.status);
        EXPECT_EQ(bytes, c.bytes);
        // Only refusals carry a reason: it holds the full path and then the cause, for example the
        // system's text for a missing file.
        if (*c.error) {
            EXPECT_NE(error.find(dir.file(c.name)), std::string::npos) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(PlainFile, AnOpenedPlainFileReadsAsUsual)
{
    TempDir dir;
    dir.write("a.wav", "RIFF");
    const int fd = openPlainFile(dir.file("a.wav"));
    ASSERT_GE(fd, 0);
    char buffer[8] = {};
    EXPECT_EQ(read(fd, buffer, sizeof buffer), 4);
    close(fd);
    PlainFileStatus status = PlainFileStatus::Read;
    std::string error;
    // On a folder openPlainFile returns -1 and fills the optional status and error, the error
    // being exactly the path followed by ": not a plain file".
    EXPECT_EQ(openPlainFile(dir.path(), &status, &error), -1);
    EXPECT_EQ(status, PlainFileStatus::NotPlain);
    EXPECT_EQ(error, dir.path() + ": not a plain file");
}
