// The tessaro program run headless as a musician would use it: on the 4-TRACK page a track's
// menu asks for Load Clip, the picker is answered by a script line with a 48 kHz stereo song
// and, on the next track, a 22.05 kHz mono one; the project is saved, then mixed down to the
// sharing app twice. Checked on what the run leaves behind: the saved project's clip files and
// "project.config", and the mixes in the documents' "export" folder.
#include "HeadlessRig.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/Track.h"
#include "support/ChildProcess.h"
#include "support/ToneFiles.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/Popup.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

// Row `item` of an open menu whose top-left is `origin`.
Point menuRow(Point origin, const Popup* menu, int item)
{
    return {origin.x + menu->_frame.w / 2.0f, origin.y + float(menu->_rowHeight) * (float(item) + 0.5f)};
}

// Where the app's layout puts what the script touches on the 1024 x 768 screen, learnt from a
// launch in this process: the 4-TRACK tab, the first two tracks' menus closed and their "Load
// Clip" row once open, the options button with the project menu's rows, and the prompt's OK.
struct ClipPlaces {
    Point fourTrackTab;
    Point trackMenu[2];
    Point loadClip[2];
    Point options;
    Point saveProjectAs, mixToSharing;
    Point promptOk;
};

void learnPlaces(HeadlessRig& rig, ClipPlaces& places)
{
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    places.fourTrackTab = rigTabCentre(bar, 4);
    RigTaps taps;
    rig.runScript(taps.tap(places.fourTrackTab));
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    // The page builds its pictures a few per frame: its controls answer once it is built.
    ASSERT_TRUE(rig.runFramesUntil([&] { return ft->pageBuilt; }, 600));
    ASSERT_EQ(bar->currentTab(), 4);
    for (int i = 0; i < 2; ++i) {
        auto* menu = dynamic_cast<Popup*>(ft->tracks[i]->trackMenu);
        ASSERT_NE(menu, nullptr);
        places.trackMenu[i] = windowCentre(menu);
        rig.runScript(taps.tap(places.trackMenu[i]));
        ASSERT_TRUE(menu->_open);
        ASSERT_EQ(menu->_items[0], "Load Clip");
        places.loadClip[i] = menuRow(menu->absoluteOrigin(), menu, 0);
        menu->close();
    }
    View* options = mainWindow->findView("4trk:options");
    ASSERT_NE(options, nullptr);
    places.options = windowCentre(options);
    Popup* project = fourTrackMenus.projectMenu;
    rig.runScript(taps.tap(places.options));
    ASSERT_TRUE(project->_open);
    ASSERT_EQ(project->_items[3], "Save project as");
    ASSERT_EQ(project->_items[6], "Mix to AudioShare");
    const Point origin = project->absoluteOrigin();
    places.saveProjectAs = menuRow(origin, project, 3);
    places.mixToSharing = menuRow(origin, project, 6);
    rig.runScript(taps.tap(places.saveProjectAs));
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    places.promptOk = windowCentre(sharedAlertPopup->_ok);
}

// One clip line of a saved "project.config".
struct SavedClip {
    bool found = false;
    double origin = 0, width = 0;
    long long sampleStart = 0, sampleEnd = 0;
};

SavedClip savedClip(const std::string& config, const std::string& name)
{
    SavedClip c;
    const size_t line = config.find("{name = '" + name + "', ");
    if (line == std::string::npos)
        return c;
    c.found = std::sscanf(config.c_str() + config.find("origin", line),
                          "origin = %lf, width = %lf, sampleStart = %lld, sampleEnd = %lld", &c.origin, &c.width,
                          &c.sampleStart, &c.sampleEnd) == 4;
    return c;
}

// A WAV as libsndfile (any other program) reads it.
struct SharedWav {
    SF_INFO info{};
    bool readable = false;
    explicit SharedWav(const std::string& path)
    {
        if (SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info)) {
            readable = true;
            sf_close(f);
        }
    }
};

// Frequency of the left channel between two frames.
double frequencyBetween(const DecodedWav& wav, int from, int to)
{
    DecodedWav part = wav;
    part.samples.assign(wav.samples.begin() + from * wav.channels, wav.samples.begin() + to * wav.channels);
    return part.frequency(0);
}

}  // namespace

TEST(LoadClipExportRun, SongsPickedForTwoTracksBecomeClipsAndTheMixLandsInExport)
{
    ClipPlaces places;
    {
        HeadlessRig rig;
        LAUNCH_OR_SKIP(rig);
        learnPlaces(rig, places);
        if (HasFatalFailure())
            return;
    }

    // 0.5 s of 1 kHz at 48 kHz stereo and 1 s of 440 Hz at 22.05 kHz mono; the engine runs at
    // 96 kHz, so both are resampled; at 120 BPM they last a quarter bar and a half bar.
    constexpr int kRate = 96000;
    constexpr double kBar = 2.0 * kRate;
    TempDir dir;
    writeToneFile(dir.file("stereo48k.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 24000, 1000.0);
    writeToneFile(dir.file("mono22k.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 22050, 440.0);
    const std::string originalStereo = dir.read("stereo48k.wav");

    // The page was built a frame after its tab's tap in this process: 30 frames here.
    RigTaps taps;
    std::string script = "frames 5\n" + taps.tap(places.fourTrackTab) + "frames 30\n";
    const char* songs[2] = {"stereo48k.wav", "mono22k.wav"};
    for (int i = 0; i < 2; ++i)
        script += taps.tap(places.trackMenu[i]) + taps.tap(places.loadClip[i]) + "pick " + dir.file(songs[i]) + "\nframes 3\n";
    script += taps.tap(places.options) + taps.tap(places.saveProjectAs);
    for (int i = 0; i < 8; ++i)
        script += "backspace\n";  // the prompt holds "Untitled"
    script += "text Duo\nframes 2\n" + taps.tap(places.promptOk);
    for (int mix = 0; mix < 2; ++mix)
        script += taps.tap(places.options) + taps.tap(places.mixToSharing) + "frames 60\n";
    script += "quit\n";
    dir.write("run.txt", script);

    ChildSpec program;
    program.argv = {TESSARO_APP_PATH, "--headless", "--documents", dir.file("docs"), "--caches", dir.file("caches"),
                    "--resources", TESSARO_BUNDLE_DIR, "--seed", "1", "--rate", std::to_string(kRate),
                    "--script", dir.file("run.txt")};
    std::string out;
    ASSERT_EQ(runChild(program, out, std::chrono::seconds(100)), 0) << out;
    ASSERT_NE(out.find("SR=" + std::to_string(kRate) + ".000000"), std::string::npos) << out;
    EXPECT_EQ(dir.read("stereo48k.wav"), originalStereo) << "the source is only read";

    // The saved project: each song a clip of its own track, 16-bit stereo at the engine rate,
    // as long as the song and at its pitch. Lengths may differ by a frame per chunk read.
    const std::string project = dir.file("docs/projects/Duo/");
    const std::string config = dir.read("docs/projects/Duo/project.config");
    struct Expected {
        const char* name;
        double frames, hz;
    };
    const Expected clips[2] = {{"/trk0_clip0", 0.5 * kRate, 1000.0}, {"/trk1_clip1", 1.0 * kRate, 440.0}};
    // The first clip starts at bar 0; the song position then moved to its end, where the
    // second one lands.
    double origin = 0.0;
    for (const Expected& e : clips) {
        SCOPED_TRACE(e.name);
        const SavedClip saved = savedClip(config, e.name);
        ASSERT_TRUE(saved.found) << config << out;
        const DecodedWav wav(project + (e.name + 1) + ".wav");
        EXPECT_EQ(wav.rate, kRate);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_NEAR(wav.frames(), e.frames, 3.0);
        EXPECT_NEAR(wav.frequency(0), e.hz, 2.0);
        EXPECT_NEAR(wav.frequency(1), e.hz, 2.0);
        EXPECT_EQ(saved.sampleStart, 0);
        EXPECT_EQ(saved.sampleEnd, wav.frames());
        EXPECT_NEAR(saved.origin, origin, 1e-5);
        EXPECT_NEAR(saved.width, double(wav.frames()) / kBar, 1e-5);
        origin = saved.origin + saved.width;
    }
    EXPECT_NE(config.find("track0 = {\n\t\t\tlooped = 0,\n\t\t\tloopStart = 0.000000,\n\t\t\tloopEnd = 4.000000,\n\t\t\t"
                          "level = 1.000000,\n\t\t\tpan = 0.500000,\n\t\t\tnumClips = 1,"),
              std::string::npos)
        << config;
    const size_t track1 = config.find("track1 = {");
    ASSERT_NE(track1, std::string::npos);
    EXPECT_LT(config.find("/trk0_clip0"), track1) << "the first song on the first track";
    EXPECT_GT(config.find("/trk1_clip1"), track1) << "the second song on the second track";
    EXPECT_EQ(config.find("/trk0_clip0", track1), std::string::npos);

    // The mixes: named after the project, the second beside the first, readable by any
    // program, 16-bit stereo at the engine rate, from bar 0 to just past the second clip, where
    // the first quarter bar plays the 1 kHz song and then the 440 Hz one, both at their pitch.
    const double end = origin * kBar;
    for (const char* name : {"Duo.wav", "Duo (2).wav"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(std::string("docs/export/") + name);
        const SharedWav shared(path);
        ASSERT_TRUE(shared.readable) << out;
        EXPECT_EQ(shared.info.samplerate, kRate);
        EXPECT_EQ(shared.info.channels, 2);
        EXPECT_EQ(shared.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_GE(double(shared.info.frames), end);
        EXPECT_LE(double(shared.info.frames), end + 2.0);
        const DecodedWav mix(path);
        EXPECT_NEAR(frequencyBetween(mix, int(0.02 * kBar), int(0.23 * kBar)), 1000.0, 2.0);
        EXPECT_NEAR(frequencyBetween(mix, int(0.27 * kBar), int(0.73 * kBar)), 440.0, 2.0);
    }
}

#endif  // TESSARO_APP_PATH
