// The four-track song across two runs of the app on one documents folder. Run 1, launched in
// this process and driven by scripts, records two takes on two tracks with the page's controls
// and MIDI notes, lowers the second track in its track window, mixes down to the sharing export
// and saves the project as "Song". Run 2, a fresh tessaro program, loads "Song" through the
// browser and mixes it down, then loads it again and mixes again: every mix is the same sound.
//
// Run 1 waits on the app (the mix-down's end) frame by frame; run 2's script gives its mix-downs
// the frames they take in run 1 and a wide margin.
#include "HeadlessRig.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/TrackPopup.h"
#include "fourtrack/Track.h"
#include "ui/FilePopup.h"
#include "ui/HTabGroup.h"
#include "ui/Popup.h"
#include "ui/Button.h"
#include "ui/Table.h"
#include "support/ChildProcess.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(TESSARO_APP_PATH) && defined(TESSARO_HAVE_SNDFILE)
#include <sndfile.h>

namespace {


// Where the scripts touch, read from the launched app's views.
struct Places {
    Point fourTrackTab, arm[2], record, stop, volumeDisplay1, options, menu, firstProject, browserOk;
};

// Script lines for the places, in the order they run (a tap near the last one waits first).
struct Script {
    const Places& at;
    RigTaps taps;

    std::string tap(Point p) { return taps.tap(p); }
    // The project menu's row `item`: a popup is ready a frame after the tap that opens it.
    std::string menuItem(int item)
    {
        return tap(at.options) + tap({at.menu.x + 90.0f, at.menu.y + 30.0f * float(item) + 15.0f});
    }
    // Record with the count-in of four beats (125 frames at 120 bpm), one note held for
    // `heldFrames`, Stop. The clip's middle, where the mix is measured, lies inside the note.
    // The audio thread counts the beats in and starts the take, the page only shows them: the
    // count-in runs on undrawn frames.
    void take(HeadlessRig& rig, int track, const std::string& note, int heldFrames)
    {
        rig.runScript(tap(at.arm[track]) + tap(at.record));
        rig.runSoundFrames(125);
        rig.runScript("midi 90 " + note + " 70\nframes " + std::to_string(heldFrames) + "\nmidi 80 " + note +
                      " 00\nframes 5\n" + tap(at.stop) + "frames 10\n");
    }
    // "Song" from the browser, loaded.
    std::string loadSong() { return menuItem(2) + tap(at.firstProject) + tap(at.browserOk) + "frames 10\n"; }
};

// Leaves the four-track page shown with no popup open.
void findPlaces(HeadlessRig& rig, Places& places)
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

// The program on the documents of `documents` and the caches of `dir`, with the script; its
// exit status, or -1 when it could not run or ran past the limit.
int runProgram(const TempDir& dir, const std::string& documents, const std::string& script, std::string& out)
{
    dir.write("script.txt", script);
    ChildSpec spec;
    spec.argv = {TESSARO_APP_PATH, "--headless", "--documents", documents, "--caches", dir.file("caches"),
                 "--resources", TESSARO_BUNDLE_DIR, "--seed", "5", "--script", dir.file("script.txt")};
    out.clear();
    return runChild(spec, out, std::chrono::seconds(100));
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

// The value of `key = number` in the first line of the text at or after `from` holding it.
double field(const std::string& text, const std::string& key, size_t from = 0)
{
    const size_t k = text.find(key + " = ", from);
    return k == std::string::npos ? -1.0 : std::atof(text.c_str() + k + key.size() + 3);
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
    Places places;
    ASSERT_NO_FATAL_FAILURE(findPlaces(rig, places));
    FourTrack* ft = mainFourTrack;
    const std::string docs = rig.dir.file("documents");
    Script run1{places, {}};
    run1.take(rig, 0, "45", 45);
    run1.take(rig, 1, "51", 40);
    const Point v = places.volumeDisplay1;
    std::string drag = "frames 23\ntouch begin 0 " + rigAt(v) + "\nframes 1\n";
    for (int k = 1; k <= 5; ++k)
        drag += "touch move 0 " + rigAt({v.x, v.y + 8.0f * float(k)}) + "\nframes 1\n";
    drag += "touch end 0 " + rigAt({v.x, v.y + 40.0f}) + "\nframes 5\n";
    rig.runScript(drag);
    rig.runScript(run1.menuItem(6));
    long long mixFrames = 0;
    ASSERT_TRUE(rig.runFramesUntil([&] { return ++mixFrames, ft->statusText.rfind("export", 0) == 0; }, 3000))
        << "the mix-down did not end: " << ft->statusText;
    EXPECT_EQ(ft->statusText, "exported Untitled.wav");
    // The prompt's text box holds "Untitled". Keys wait for the next frame, Return acts at once:
    // a frame between them.
    std::string save = run1.menuItem(3);
    for (int i = 0; i < 8; ++i)
        save += "backspace\n";
    rig.runScript(save + "text Song\nframes 2\nreturn\nframes 10\n");
    EXPECT_EQ(ft->statusText, "project successfully saved!");
    std::string failure;
    ASSERT_TRUE(rig.runner->finish(failure)) << failure;
    const std::string config = rig.dir.read("documents/projects/Song/project.config");
    ASSERT_FALSE(config.empty());

    // The song as saved: one clip on each of the first two tracks, the second one lowered.
    const size_t track0 = config.find("track0 = {"), track1 = config.find("track1 = {");
    ASSERT_NE(track1, std::string::npos) << config;
    EXPECT_EQ(field(config, "numClips", track0), 1.0) << config;
    EXPECT_EQ(field(config, "numClips", track1), 1.0) << config;
    const double level1 = field(config, "level", track1);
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
        clips.push_back({field(config, "origin", c), field(config, "width", c)});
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

    // Run 2, a fresh process: "Song" from the browser, mixed down; loaded again, mixed again.
    // Each mix-down gets three times the frames run 1's took and 30 more (half a second of script
    // time for the file's writer on a loaded machine); the page, built in a frame or two in run 1,
    // gets 30.
    TempDir dir;
    Script run2{places, {}};
    const std::string mixWait = "frames " + std::to_string(3 * mixFrames + 30) + "\n";
    std::string script = "frames 10\n" + run2.tap(places.fourTrackTab) + "frames 30\n";
    script += run2.loadSong() + run2.menuItem(6) + mixWait + run2.loadSong() + run2.menuItem(6) + mixWait + "quit\n";
    std::string out;
    ASSERT_EQ(runProgram(dir, docs, script, out), 0) << out;
    EXPECT_NE(out.find("exported to"), std::string::npos) << out;
    EXPECT_NE(out.find("exported to", out.find("exported to") + 1), std::string::npos) << out;
    const Sound second = readSound(docs + "/export/Song.wav");
    const Sound third = readSound(docs + "/export/Song (2).wav");
    ASSERT_GT(second.frames(), 0u);
    EXPECT_TRUE(second.samples == third.samples) << "the two loads mix the same song differently";
    EXPECT_TRUE(readSound(dir.file("caches/_clipboard.wav")).samples == third.samples)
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
