// The mode of the folders the program makes in the user's documents, under the user's umask:
// what it leaves of 0777, as mkdir(path, 0777) gives, beside files of what it leaves of 0666. A
// folder made private first and renamed into place (a factory folder's install, a project save's
// own folder) gets it too.
#include "DocumentsLayout.h"

#include "fourtrack/FourTrackFixture.h"
#include "fourtrack/ProjectStore.h"
#include "support/FileMode.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iomanip>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets the umask, lays out a documents folder and saves a project in it, and says on standard
// error each mode that is not as expected; returns how many were not. Runs in a process of its
// own: the umask is read once per process, at the first file or folder made.
int wrongModesUnderUmask(mode_t mask)
{
    ::umask(mask);
    fourtracktest::FourTrackRig rig;
    const TempDir& dir = rig.dir;
    dir.write("bundle/assets/presets/__init__", "preset = {}\n");
    dir.write("bundle/assets/global.config", "midiIn = 'Off'\n");
    dir.write("bundle/assets/samples/Pads/Air.wav", "factory");
    makeDirectoriesAtPath(dir.file("caches"), 1);
    const FileSystem fs(dir.file("bundle/"), dir.file("docs/"), dir.file("caches/"));
    testing::internal::CaptureStdout();  // the layout's lines
    cleanDocumentsFolder(fs, layOutDocuments(fs));
    FourTrack& f = *rig.fourTrack;
    f.documentsRoot = dir.file("docs/");
    rig.addClip(0, rig.writeClip("trk0_clip0", fourtracktest::pcm16(2, 4410, [](int) { return int16_t(800); })), 0.0f,
                1.0f);
    f.onSaveProject("Song");
    testing::internal::GetCapturedStdout();
    int wrong = 0;
    if (f.statusText != "project successfully saved!") {
        std::fprintf(stderr, "the save said: %s\n", f.statusText.c_str());
        ++wrong;
    }
    const auto check = [&](const char* what, mode_t want) {
        const mode_t got = fileModeOf(dir.file(what));
        if (got == want)
            return;
        std::fprintf(stderr, "%s: %04o, not %04o\n", what, unsigned(got), unsigned(want));
        ++wrong;
    };
    check("docs/presets", 0777 & ~mask);  // installed through a private temporary folder
    check("docs/projects", 0777 & ~mask);
    check("docs/projects/Song", 0777 & ~mask);
    check("docs/projects/Song/project.config", 0666 & ~mask);
    return wrong;
}

} // namespace

TEST(NewFolderMode, ProjectAndLayoutFoldersGetWhatTheUmaskLeavesOf0777)
{
    // Each case runs in a fresh start of this program (the "threadsafe" style), which has not
    // yet read its umask; the child ends with the count of wrong modes.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const mode_t mask : {mode_t(022), mode_t(002), mode_t(077)}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::setfill('0') << std::setw(4) << std::oct << unsigned(mask));
        EXPECT_EXIT(::_exit(wrongModesUnderUmask(mask)), testing::ExitedWithCode(0), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}
