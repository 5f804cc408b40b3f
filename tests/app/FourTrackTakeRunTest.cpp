// A musician's takes on the four-track, from a headless script: Play pressed during the
// count-in, a phrase, Stop, Play; the project saved; a second phrase recorded over the first
// at the same bar. The sound is taken from the offline audio device's output.
#include "HeadlessRig.h"
#include "support/FileMode.h"
#include "support/ProjectText.h"
#include "support/SignalLevel.h"

#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/Track.h"
#include "ui/AlertPopup.h"
#include "ui/HTabGroup.h"
#include "ui/Popup.h"
#include "ui/Window.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The left channel of a 16-bit stereo clip file, -1..1.
std::vector<float> leftOf(const std::string& wav)
{
    std::vector<float> out;
    for (size_t at = 44; at + 4 <= wav.size(); at += 4)
        out.push_back(float(int16_t(uint16_t(uint8_t(wav[at])) | uint16_t(uint8_t(wav[at + 1])) << 8)) / 32767.0f);
    return out;
}

// How well the first 1024 frames heard (interleaved) match some stretch of a take's left
// channel: the best normalised correlation, 1 for the same wave.
double matchOf(const std::vector<float>& heard, const std::vector<float>& take)
{
    constexpr size_t kLength = 1024;
    if (heard.size() < 2 * kLength || take.size() < kLength)
        return 0.0;
    double heardEnergy = 0.0;
    for (size_t i = 0; i < kLength; ++i)
        heardEnergy += double(heard[2 * i]) * heard[2 * i];
    double best = 0.0;
    for (size_t off = 0; off + kLength <= take.size(); ++off) {
        double dot = 0.0, energy = 0.0;
        for (size_t i = 0; i < kLength; ++i) {
            dot += double(heard[2 * i]) * take[off + i];
            energy += double(take[off + i]) * take[off + i];
        }
        if (energy > 0.0 && heardEnergy > 0.0)
            best = std::max(best, dot / std::sqrt(energy * heardEnergy));
    }
    return best;
}

}  // namespace

TEST(FourTrackTakeRun, PlayDuringTheCountInThenARetakeAtTheSameBar)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    // The page builds its pictures a few per frame: its controls answer once it is built.
    rig.tap(rigTabCentre(bar, 4));
    ASSERT_TRUE(rig.runFramesUntil([&] { return ft->pageBuilt; }, 600));
    ASSERT_EQ(bar->currentTab(), 4);

    std::vector<float> heard;
    rig.runner->device().setCaptureSink([&](const float* s, int frames) { heard.insert(heard.end(), s, s + 2 * frames); });

    const Point arm = windowCentre(ft->tracks[0]->armSwitch);
    const Point record = windowCentre(ft->buttons[kRecordButton]);
    const Point play = windowCentre(ft->buttons[kPlayButton]);
    const Point stop = windowCentre(ft->buttons[kStopButton]);
    const Point rewind = windowCentre(ft->rewindButton);
    // Record, a phrase of one held note from about 130 frames after Record (the count-in of
    // four beats lasts two seconds, 120 frames), Stop. The audio thread counts the beats in,
    // starts the take and plays the note; the page only shows them: the waits run undrawn.
    auto phrase = [&](const std::string& note, bool playDuringCountIn) {
        rig.tap(record);
        if (playDuringCountIn) {
            rig.tap(play);
            rig.pause(97);
        } else {
            rig.pause(130);
        }
        rig.runScript("midi 90 " + note + " 70\n");
        rig.pause(90);
        rig.runScript("midi 80 " + note + " 00\n");
        rig.pause(20);
        rig.tap(stop);
    };
    // What Play from bar 0 sounds like, a second into it.
    auto playBack = [&]() {
        rig.tap(rewind);
        rig.tap(play);
        rig.runSoundFrames(30);
        heard.clear();
        rig.runSoundFrames(30);
        std::vector<float> sound = heard;
        rig.tap(stop);
        return sound;
    };

    // Arm, Record, Play during the count-in, an A3, Stop, Play: the A3 is heard.
    rig.tap(arm);
    rig.tap(rewind);
    phrase("57", true);
    ASSERT_EQ(ft->tracks[0]->clips().size(), 1u);
    EXPECT_EQ(static_cast<const Clip*>(ft->tracks[0]->clips()[0])->start(), 0.0f);
    const std::vector<float> first = playBack();
    EXPECT_GT(rmsOf(first), 0.01);
    const std::vector<float> takeA = leftOf(rig.dir.read("caches/_project/trk0_clip0.wav"));
    EXPECT_GT(matchOf(first, takeA), 0.99);

    // Saved: the project holds the clip at bar 0, where Record was pressed.
    rig.tap(windowCentre(mainWindow->findView("4trk:options")));
    Popup* menu = fourTrackMenus.projectMenu;
    ASSERT_TRUE(menu->_open);
    const Point pm = menu->absoluteOrigin();
    rig.tap({pm.x + 90.0f, pm.y + 30.0f * 3.0f + 15.0f});
    std::string save;
    for (int i = 0; i < 8; ++i)
        save += "backspace\n";
    rig.runScript(save + "text Takes\nframes 2\nreturn\nframes 10\n");
    const std::string config = rig.dir.read("documents/projects/Takes/project.config");
    ASSERT_FALSE(config.empty());
    EXPECT_EQ(projectField(config, "numClips", config.find("track0 = {")), 1.0) << config;
    EXPECT_EQ(projectField(config, "origin"), 0.0) << config;
    // The take is the user's file as the project is: the recorded clip, and its copy in the
    // saved project, have the mode the project file was written with (the umask's).
    const mode_t configMode = fileModeOf(rig.dir.file("documents/projects/Takes/project.config"));
    EXPECT_EQ(fileModeOf(rig.dir.file("caches/_project/trk0_clip0.wav")), configMode);
    EXPECT_EQ(fileModeOf(rig.dir.file("documents/projects/Takes/trk0_clip0.wav")), configMode);

    // Rewind, a second phrase (an E4), rewind, Play: the E4 is heard, not the A3.
    rig.tap(rewind);
    phrase("64", false);
    const Clip* atStart = ft->tracks[0]->findClipAt(0.01f);
    ASSERT_NE(atStart, nullptr);
    EXPECT_EQ(atStart->baseName(), "/trk0_clip1");
    const std::vector<float> second = playBack();
    EXPECT_GT(rmsOf(second), 0.01);
    const std::vector<float> takeE = leftOf(rig.dir.read("caches/_project/trk0_clip1.wav"));
    EXPECT_GT(matchOf(second, takeE), 0.99);
    EXPECT_LT(matchOf(second, takeA), 0.9);
}
