// Whole-file writes, copies and the clean-up of temporaries on a real file system whose files
// cannot be locked (a FUSE pass-through refusing flock with ENOLCK, and O_TMPFILE): they work as
// on any disk, only without the lock's guard, leave no temporary behind, and say once that
// locks are not available there.
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/LockSupport.h"

#include "support/FileMode.h"
#include "support/LocklessDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every entry below `folder` (relative paths), as the test sees them behind the file system.
std::vector<std::string> entriesBelow(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string textOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Standard error captured from here on; given back by text(), or at the end of the scope
// however it ends (a failed ASSERT too), so that the next capture finds none running.
class StderrCapture {
public:
    StderrCapture() { testing::internal::CaptureStderr(); }
    ~StderrCapture() { text(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    const std::string& text()
    {
        if (!_taken)
            _text = testing::internal::GetCapturedStderr();
        _taken = true;
        return _text;
    }

private:
    std::string _text;
    bool _taken = false;
};

#define MOUNT_OR_SKIP(disk)                                                                                            \
    if (!(disk).mounted())                                                                                             \
    GTEST_SKIP() << (disk).reason()

} // namespace

TEST(LocklessWrite, AFileSystemWithoutLocksIsToldFromALockAnotherHolds)
{
    const struct {
        int code;
        bool unsupported;
    } cases[] = {
        {ENOLCK, true},  {EOPNOTSUPP, true}, {ENOSYS, true}, {EINVAL, true},
        {EWOULDBLOCK, false}, {EINTR, false}, {EBADF, false}, {0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locksUnsupported(c.code), c.unsupported) << std::strerror(c.code);
}

// The disk the other tests stand on is what it claims to be.
TEST(LocklessWrite, TheDiskRefusesFileLocksAndUnnamedFilesButLocksFolders)
{
    TempDir dir;
    LocklessDisk disk(dir.file("share"), dir.file("backing"));
    MOUNT_OR_SKIP(disk);
    const int file = ::open((disk.folder() + "/a").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << std::strerror(errno);
    EXPECT_EQ(::flock(file, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, ENOLCK);
    ::close(file);
    const int folder = ::open(disk.folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
    ::close(folder);
    const int unnamed = ::open(disk.folder().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    EXPECT_EQ(unnamed, -1);
    if (unnamed >= 0)
        ::close(unnamed);
    EXPECT_EQ(entriesBelow(disk.backing()), std::vector<std::string>{"a"});
}

// The fault: every locked temporary was made, found unlockable, closed and left, sixteen times
// over, and the write failed ("Resource temporarily unavailable"). Saves, copies, the host
// state's scratch file and a factory install's folder now work there and leave only their
// results; the line that says locks are not available comes at most once (once a process for
// a file system: an earlier test's disk may have had the same device number).
TEST(LocklessWrite, SavesCopiesAndScratchFilesWorkAndLeaveNoTemporary)
{
    TempDir dir;
    LocklessDisk disk(dir.file("share"), dir.file("backing"));
    MOUNT_OR_SKIP(disk);
    const std::string share = disk.folder();
    StderrCapture capture;
    std::string error;
    for (int i = 0; i < 5; ++i) {
        const std::string bytes = "save " + std::to_string(i) + "\n";
        ASSERT_TRUE(writeFileAtomically(share + "/global.config", bytes, &error)) << error;
        EXPECT_EQ(textOf(share + "/global.config"), bytes);
    }
    // Made by name there (no unnamed files), the save still gets the mode one on an ordinary
    // disk gets: the one the umask gives a new file.
    ASSERT_TRUE(writeFileAtomically(dir.file("global.config"), "save\n", &error)) << error;
    EXPECT_EQ(fileModeOf(share + "/global.config"), fileModeOf(dir.file("global.config")));
    ASSERT_EQ(copyFileAtPath(share + "/global.config", share + "/copy.config", &error), 0) << error;

    std::string scratch = share + "/XXXXXX_state.preset";
    const int scratchFd = createLockedTemporary(scratch, 13);
    ASSERT_GE(scratchFd, 0) << std::strerror(errno);
    EXPECT_TRUE(hasUniqueLetters(scratch, 13)) << scratch;
    ::unlink(scratch.c_str());
    ::close(scratchFd);

    std::string install = atomicTemporaryTemplate(share + "/presets");
    const int installFd = createLockedTemporaryFolder(install);
    ASSERT_GE(installFd, 0) << std::strerror(errno);
    ASSERT_EQ(::rename(install.c_str(), (share + "/presets").c_str()), 0);
    ::close(installFd);
    const std::string said = capture.text();

    EXPECT_LE(countOf(said, "locks are not available in"), 1u) << said;
    if (!said.empty()) {
        EXPECT_NE(said.find("tessaro: locks are not available in '" + share + "' (No locks available); working there "
                            "without the guard against a second Tessaro on it\n"),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(entriesBelow(disk.backing()), (std::vector<std::string>{"copy.config", "global.config", "presets"}));
}

// A killed run's temporaries: no lock tells a live writer there, so the clean-up removes them
// all (without the guard) instead of leaving them for good. Other names stay.
TEST(LocklessWrite, AKilledRunsTemporariesAreCleanedUpWithoutTheGuard)
{
    TempDir dir;
    LocklessDisk disk(dir.file("share"), dir.file("backing"));
    MOUNT_OR_SKIP(disk);
    dir.write("backing/Default.preset", "preset = {}\n");
    dir.write("backing/Default.preset.tmp-gK50Gu", "");
    dir.write("backing/global.config.tmp-Ab12Zz", "half a save");
    dir.write("backing/presets.tmp-q1w2e3/Keys/A.preset", "preset = {}\n");
    StderrCapture capture;
    EXPECT_EQ(removeAtomicLeftovers(disk.folder()), 2);
    EXPECT_TRUE(removeIfWriterGone(disk.folder() + "/presets.tmp-q1w2e3", true));
    EXPECT_LE(countOf(capture.text(), "locks are not available in"), 1u) << capture.text();
    EXPECT_EQ(entriesBelow(disk.backing()), std::vector<std::string>{"Default.preset"});
}
