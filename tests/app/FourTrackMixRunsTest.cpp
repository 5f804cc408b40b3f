// The four-track song across two runs of the app on one documents folder. Run 1 records two
// takes on two tracks with the page's controls and MIDI notes, lowers the second track in its
// track window, mixes down to the sharing export and saves the project as "Song". Run 2, a
// fresh launch of the app once run 1 has ended, loads "Song" through the browser and mixes it
// down, then loads it again and mixes again: every mix is the same sound.
//
// Both runs are launched in this process and driven by scripts; each waits on the app (the
// page built, the mix-down's end) frame by frame, and the waits that only let script time
// and sound pass run undrawn.
#include "HeadlessRig.h"
#include "support/ProjectText.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/TrackPopup.h"
#include "fourtrack/Track.h"
#include "ui/FilePopup.h"
#include "ui/HTabGroup.h"
#include "ui/Popup.h"
#include "ui/Button.h"
#include "ui/Table.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(TESSARO_HAVE_SNDFILE)
#include <sndfile.h>

namespace {

// Where the scripts touch, read from the launched app's views.
struct MixPlaces {
    Point fourTrackTab, arm[2], record, stop, volumeDisplay1, options, menu, firstProject, browserOk;
};

// Taps on the places in a run launched in this process (a tap near the last one waits first).
struct Taps {
    HeadlessRig& rig;
    const MixPlaces& at;
    RigTaps taps;

    void tap(Point p) { rig.tap(taps, p); }
    // The project menu's row `item`: a popup is ready a frame after the tap that opens it.
    void menuItem(int item)
    {
        tap(at.options);
        tap({at.menu.x + 90.0f, at.menu.y + 30.0f * float(item) + 15.0f});
    }
    // Record with the count-in of four beats (125 frames at 120 bpm), one note held for
    // `heldFrames`, Stop. The clip's middle, where the mix is measured, lies inside the note.
    // The audio thread counts the beats in, starts the take and plays the note, the page only
    // shows them: the count-in and the note run undrawn.
    void take(int track, const std::string& note, int heldFrames)
    {
        tap(at.arm[track]);
        tap(at.record);
        rig.runSoundFrames(125);
        rig.runScript("midi 90 " + note + " 70\n");
        rig.pause(heldFrames);
        rig.runScript("midi 80 " + note + " 00\n");
        rig.pause(5);
        tap(at.stop);
        rig.pause(10);
    }
    // "Song" from the browser, loaded.
    void loadSong()
    {
        menuItem(2);
        tap(at.firstProject);
        tap(at.browserOk);
    }
    // The project menu's mix-down to the sharing export, waited for to its end: false when it
    // did not end.
    bool mixDown(FourTrack* ft)
    {
        menuItem(6);
        return rig.runFramesUntil([&] { return ft->statusText.rfind("export", 0) == 0; }, 3000);
    }
};

// Leaves the four-track page shown with no popup open.
void findPlaces(HeadlessRig& rig, MixPlaces& places)
{
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    places.fourTrackTab = rigTabCentre(bar, 4);
    RigTaps taps;
    // The page builds its pictures a few per frame: its controls answer once it is built.
    rig.runScript(taps.tap(places.fourTrackTab));
    ASSERT_TRUE(rig.runFramesUntil([&] { return ft->pageBuilt; }, 600));
    ASSERT_EQ(bar->currentTab(), 4);
    for (int i = 0; i < 2; ++i)
        places.arm[i] = windowCentre(ft->tracks[i]->armSwitch);
    places.record = windowCentre(ft->buttons[kRecordButton]);
    places.stop = windowCentre(ft->buttons[kStopButton]);
    places.volumeDisplay1 = windowCentre(ft->tracks[1]->popup);
    places.options = windowCentre(mainWindow->findView("4trk:options"));
    rig.runScript(taps.tap(places.options));
    ASSERT_TRUE(fourTrackMenus.projectMenu->_open);
    places.menu = fourTrackMenus.projectMenu->absoluteOrigin();
    ASSERT_NE(sharedFilePopup, nullptr);
    const Point list = sharedFilePopup->_projects->absoluteOrigin();
    places.firstProject = {list.x + 40.0f, list.y + sharedFilePopup->_projects->rowHeight() / 2.0f};
    places.browserOk = windowCentre(sharedFilePopup->_ok);
    // A release on the tab bar closes the open popup.
    rig.runScript(taps.tap(places.fourTrackTab));
    ASSERT_EQ(mainWindow->modalPopup(), nullptr);
}

struct Sound {
    int rate = 0, channels = 0;
    std::vector<short> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    // RMS of the left channel over frames [from, to).
    double rms(size_t from, size_t to) const
    {
        double sum = 0;
        for (size_t i = from; i < to && i < frames(); ++i)
            sum += double(samples[i * 2]) * samples[i * 2];
        return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    }
};

Sound readSound(const std::string& path)
{
    Sound s;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!f)
        return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.samples.resize(size_t(info.frames) * size_t(info.channels));
    EXPECT_EQ(sf_readf_short(f, s.samples.data(), info.frames), info.frames) << path;
    sf_close(f);
    return s;
}

}  // namespace

TEST(FourTrackMixRuns, RecordedSongMixesToTheSameSoundAfterEveryLoad)
{
    // Run 1: two takes, the second track lowered in its window, the mix, the save as "Song".
    HeadlessRig rig;
    ProgramOptions options;
    options.seedGiven = true;
    options.seed = 5;
    LAUNCH_OR_SKIP(rig, options);
    MixPlaces places;
    ASSERT_NO_FATAL_FAILURE(findPlaces(rig, places));
    FourTrack* ft = mainFourTrack;
    const std::string docs = rig.dir.file("documents");
    Taps run1{rig, places, {}};
    run1.take(0, "45", 45);
    run1.take(1, "51", 40);
    const Point v = places.volumeDisplay1;
    rig.pause(23);
    std::string drag = "touch begin 0 " + rigAt(v) + "\nframes 1\n";
    for (int k = 1; k <= 5; ++k)
        drag += "touch move 0 " + rigAt({v.x, v.y + 8.0f * float(k)}) + "\nframes 1\n";
    drag += "touch end 0 " + rigAt({v.x, v.y + 40.0f}) + "\nframes 1\n";
    rig.runScript(drag);
    rig.pause(4);
    ASSERT_TRUE(run1.mixDown(ft)) << "the mix-down did not end: " << ft->statusText;
    EXPECT_EQ(ft->statusText, "exported Untitled.wav");
    // The prompt's text box holds "Untitled". Keys wait for the next frame, Return acts at once:
    // a frame between them.
    run1.menuItem(3);
    std::string save;
    for (int i = 0; i < 8; ++i)
        save += "backspace\n";
    rig.runScript(save + "text Song\nframes 2\nreturn\n");
    rig.pause(10);
    EXPECT_EQ(ft->statusText, "project successfully saved!");
    std::string failure;
    ASSERT_TRUE(rig.runner->finish(failure)) << failure;
    const std::string config = rig.dir.read("documents/projects/Song/project.config");
    ASSERT_FALSE(config.empty());

    // The song as saved: one clip on each of the first two tracks, the second one lowered.
    const size_t track0 = config.find("track0 = {"), track1 = config.find("track1 = {");
    ASSERT_NE(track1, std::string::npos) << config;
    EXPECT_EQ(projectField(config, "numClips", track0), 1.0) << config;
    EXPECT_EQ(projectField(config, "numClips", track1), 1.0) << config;
    const double level1 = projectField(config, "level", track1);
    EXPECT_LT(level1, 0.9) << config;
    EXPECT_GT(level1, 0.3) << config;

    const Sound first = readSound(docs + "/export/Untitled.wav");
    EXPECT_EQ(first.rate, 44100);
    EXPECT_EQ(first.channels, 2);
    // Bar 0 to the first frame past the last clip's end (120 bpm: 88200 frames a bar), at
    // most 32 frames more.
    double end = 0.0;
    std::vector<std::pair<double, double>> clips;  // start, length in bars
    for (size_t c = config.find("origin = "); c != std::string::npos; c = config.find("origin = ", c + 1)) {
        clips.push_back({projectField(config, "origin", c), projectField(config, "width", c)});
        end = std::max(end, clips.back().first + clips.back().second);
    }
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_GE(double(first.frames()), end * 88200.0);
    EXPECT_LE(double(first.frames()), end * 88200.0 + 33.0);
    // Both takes are heard, the second at its lowered level: in the middle of each clip the
    // mix is the clip's file at the track's volume (the slider's value cubed; pan centred).
    const char* files[2] = {"projects/Song/trk0_clip0.wav", "projects/Song/trk1_clip1.wav"};
    const double gains[2] = {1.0, level1 * level1 * level1};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(files[k]);
        const Sound take = readSound(docs + "/" + files[k]);
        const size_t offset = size_t(std::ceil(clips[k].first * 88200.0));
        const size_t mid = size_t(clips[k].second * 88200.0 / 2.0);
        const double heard = first.rms(offset + mid - 2000, offset + mid + 2000);
        EXPECT_GT(take.rms(mid - 2000, mid + 2000), 1000.0);
        EXPECT_NEAR(heard, take.rms(mid - 2000, mid + 2000) * gains[k], 2.0 + heard * 0.01);
    }

    // Run 2, once run 1 has ended: a fresh launch on the same documents. "Song" from the
    // browser, mixed down; loaded again, mixed again.
    rig.quit();
    HeadlessRig again;
    again.documents = docs + "/";
    LAUNCH_OR_SKIP(again, options);
    FourTrack* ft2 = mainFourTrack;
    ASSERT_NE(ft2, nullptr);
    Taps run2{again, places, {}};
    run2.tap(places.fourTrackTab);
    ASSERT_TRUE(again.runFramesUntil([&] { return ft2->pageBuilt; }, 600));
    for (const char* exported : {"exported Song.wav", "exported Song (2).wav"}) {
        SCOPED_TRACE(exported);
        run2.loadSong();
        EXPECT_EQ(ft2->statusText, "project successfully loaded!");
        again.pause(10);
        ASSERT_TRUE(run2.mixDown(ft2)) << "the mix-down did not end: " << ft2->statusText;
        EXPECT_EQ(ft2->statusText, exported);
    }
    const Sound second = readSound(docs + "/export/Song.wav");
    const Sound third = readSound(docs + "/export/Song (2).wav");
    ASSERT_GT(second.frames(), 0u);
    EXPECT_TRUE(second.samples == third.samples) << "the two loads mix the same song differently";
    EXPECT_TRUE(readSound(again.dir.file("caches/_clipboard.wav")).samples == third.samples)
        << "the export is the clipboard file";

    // Run 1 against run 2: the project file keeps bars with six decimals (about 0.05 frame at
    // 88200 frames a bar), so a clip whose start lay on a whole frame may begin one frame
    // later or earlier once loaded, and the song's end likewise; a track level other than 1
    // comes back as the nearest float of its six decimals, a gain apart by about one part in
    // ten million, which moves a rounded sample by one step at most. Each clip's stretch of the
    // mix is run 1's within one step, moved by at most one frame; between the clips both are
    // the same silence.
    EXPECT_LE(std::abs(long(second.frames()) - long(first.frames())), 1L);
    const size_t frames = std::min(first.frames(), second.frames());
    std::vector<bool> inClip(frames, false);
    for (const auto& [start, length] : clips) {
        SCOPED_TRACE("clip at bar " + std::to_string(start));
        const size_t from = size_t(std::max(0.0, std::floor(start * 88200.0) - 2.0));
        const size_t to = std::min(frames - 1, size_t(std::ceil((start + length) * 88200.0) + 2.0));
        int closest = 1 << 16;
        for (int shift = -1; shift <= 1; ++shift) {
            int worst = 0;
            for (size_t f = from; f < to; ++f) {
                // A clip at bar 0 starts at the first frame: nothing lies before it.
                const long g = long(f) + shift;
                if (g < 0 || size_t(g) >= second.frames())
                    continue;
                for (size_t c = 0; c < 2; ++c)
                    worst = std::max(worst, std::abs(first.samples[f * 2 + c] - second.samples[size_t(g) * 2 + c]));
            }
            closest = std::min(closest, worst);
        }
        EXPECT_LE(closest, 1);
        for (size_t f = from; f < to; ++f)
            inClip[f] = true;
    }
    size_t outside = 0;
    for (size_t f = 0; f + 1 < frames; ++f)
        if (!inClip[f] && (first.samples[f * 2] != 0 || second.samples[f * 2] != 0))
            ++outside;
    EXPECT_EQ(outside, 0u);
}

#endif
