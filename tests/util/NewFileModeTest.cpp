// The mode of the files the program makes, under the user's umask: a whole-file write and a
// temporary renamed into place get what the umask leaves of 0666, as open(path, O_CREAT, 0666)
// would give them; a copy keeps its source's mode whatever the umask.
#include "support/FileMode.h"
#include "support/TempDir.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iomanip>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets the umask, makes the files and says on standard error each mode that is not as
// expected; returns how many were not. Runs in a process of its own: the umask is read once
// per process, at the first file made.
int wrongModesUnderUmask(mode_t mask)
{
    ::umask(mask);
    const mode_t expected = 0666 & ~mask;
    int wrong = 0;
    const auto check = [&wrong](const char* what, mode_t got, mode_t want) {
        if (got == want)
            return;
        std::fprintf(stderr, "%s: %04o, not %04o\n", what, unsigned(got), unsigned(want));
        ++wrong;
    };
    TempDir dir;
    if (!writeFileAtomically(dir.file("project.config"), "project = {}\n")) {
        std::fprintf(stderr, "the whole-file write failed\n");
        return wrong + 1;
    }
    check("a whole-file write", fileModeOf(dir.file("project.config")), expected);

    std::string temporary = atomicTemporaryTemplate(dir.file("trk0_clip0.wav"));
    const int fd = createLockedTemporary(temporary);
    if (fd < 0) {
        std::fprintf(stderr, "no temporary\n");
        return wrong + 1;
    }
    check("a locked temporary", fileModeOf(temporary), expected);
    const bool renamed = ::rename(temporary.c_str(), dir.file("trk0_clip0.wav").c_str()) == 0;
    ::close(fd);
    if (!renamed) {
        std::fprintf(stderr, "the temporary was not renamed\n");
        return wrong + 1;
    }
    check("the temporary renamed into place", fileModeOf(dir.file("trk0_clip0.wav")), expected);

    // 0640 is what none of the umasks tried gives a new file.
    dir.write("take.wav", "RIFF");
    ::chmod(dir.file("take.wav").c_str(), 0640);
    if (copyFileAtPath(dir.file("take.wav"), dir.file("copy.wav")) != 0) {
        std::fprintf(stderr, "the copy failed\n");
        return wrong + 1;
    }
    check("a copy", fileModeOf(dir.file("copy.wav")), 0640);
    return wrong;
}

} // namespace

TEST(NewFileMode, FilesMadeUnderEachUmaskGetWhatItLeavesOf0666)
{
    // Each case runs in a fresh start of this program (the "threadsafe" style), which has not
    // yet read its umask; the child ends with the count of wrong modes.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::setfill('0') << std::setw(4) << std::oct << unsigned(mask));
        EXPECT_EXIT(::_exit(wrongModesUnderUmask(mask)), testing::ExitedWithCode(0), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}
