// The four-track song across three runs of the tessaro program, driven by scripts alone. Run 1
// records two takes on two tracks with the page's controls and MIDI notes, lowers the second
// track in its track window, mixes down to the sharing export and saves the project as "Song".
// Runs 2 and 3, fresh processes on the same documents folder, load "Song" through the browser
// and mix it down again: every run's mix is the same sound.
//
// The touch places come from the layout of an app launched in this process on the same screen.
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


// Where the scripts touch, read from a launched app's views.
struct Places {
    Point fourTrackTab, arm[2], record, stop, volumeDisplay1, options, menu, firstProject, browserOk;

    std::string menuItem(int item) const
    {
        return rigTap(options) + rigTap({menu.x + 90.0f, menu.y + 30.0f * float(item) + 15.0f});
    }
    // Record with the count-in of four beats, one held note, Stop.
    std::string take(int track, const std::string& note, int heldFrames) const
    {
        return rigTap(arm[track]) + rigTap(record) + "frames 125\nmidi 90 " + note + " 70\nframes " +
               std::to_string(heldFrames) + "\nmidi 80 " + note + " 00\nframes 20\n" + rigTap(stop) + "frames 10\n";
    }
};

void findPlaces(HeadlessRig& rig, Places& places)
{
    FourTrack* ft = mainFourTrack;
    ASSERT_NE(ft, nullptr);
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    places.fourTrackTab = rigTabCentre(bar, 4);
    rig.runScript(rigTap(places.fourTrackTab) + "frames 60\n");
    ASSERT_EQ(bar->currentTab(), 4);
    for (int i = 0; i < 2; ++i)
        places.arm[i] = windowCentre(ft->tracks[i]->armSwitch);
    places.record = windowCentre(ft->buttons[kRecordButton]);
    places.stop = windowCentre(ft->buttons[kStopButton]);
    places.volumeDisplay1 = windowCentre(ft->tracks[1]->popup);
    places.options = windowCentre(mainWindow->findView("4trk:options"));
    rig.runScript(rigTap(places.options));
    ASSERT_TRUE(fourTrackMenus.projectMenu->_open);
    places.menu = fourTrackMenus.projectMenu->absoluteOrigin();
    ASSERT_NE(sharedFilePopup, nullptr);
    const Point list = sharedFilePopup->_projects->absoluteOrigin();
    places.firstProject = {list.x + 40.0f, list.y + sharedFilePopup->_projects->rowHeight() / 2.0f};
    places.browserOk = windowCentre(sharedFilePopup->_ok);
}

// The program on the documents and caches of `dir`, with the script; its exit status, or -1
// when it could not run or ran past the limit.
int runProgram(const TempDir& dir, const std::string& script, std::string& out)
{
    dir.write("script.txt", script);
    ChildSpec spec;
    spec.argv = {TESSARO_APP_PATH, "--headless", "--documents", dir.file("docs"), "--caches", dir.file("caches"),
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
    Places places;
    {
        HeadlessRig rig;
        LAUNCH_OR_SKIP(rig);
        ASSERT_NO_FATAL_FAILURE(findPlaces(rig, places));
    }
    TempDir dir;
    std::string out;

    // Run 1: two takes, the second track lowered in its window, the mix, the save as "Song".
    std::string script = "frames 60\n" + rigTap(places.fourTrackTab) + "frames 60\n";
    script += places.take(0, "45", 120) + places.take(1, "51", 90);
    const Point v = places.volumeDisplay1;
    script += "frames 30\ntouch begin 0 " + rigAt(v) + "\nframes 1\n";
    for (int k = 1; k <= 5; ++k)
        script += "touch move 0 " + rigAt({v.x, v.y + 8.0f * float(k)}) + "\nframes 1\n";
    script += "touch end 0 " + rigAt({v.x, v.y + 40.0f}) + "\nframes 5\n";
    script += places.menuItem(6) + "frames 240\n";
    script += places.menuItem(3);  // the prompt's text box holds "Untitled"
    for (int i = 0; i < 8; ++i)
        script += "backspace\n";
    // Keys wait for the next frame, Return acts at once: a frame between them.
    script += "text Song\nframes 2\nreturn\nframes 10\nquit\n";
    ASSERT_EQ(runProgram(dir, script, out), 0) << out;
    EXPECT_NE(out.find("exported to"), std::string::npos) << out;
    const std::string config = dir.read("docs/projects/Song/project.config");
    ASSERT_FALSE(config.empty()) << out;

    // The song as saved: one clip on each of the first two tracks, the second one lowered.
    const size_t track0 = config.find("track0 = {"), track1 = config.find("track1 = {");
    ASSERT_NE(track1, std::string::npos) << config;
    EXPECT_EQ(field(config, "numClips", track0), 1.0) << config;
    EXPECT_EQ(field(config, "numClips", track1), 1.0) << config;
    const double level1 = field(config, "level", track1);
    EXPECT_LT(level1, 0.9) << config;
    EXPECT_GT(level1, 0.3) << config;

    const Sound first = readSound(dir.file("docs/export/Untitled.wav"));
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
    const char* files[2] = {"docs/projects/Song/trk0_clip0.wav", "docs/projects/Song/trk1_clip1.wav"};
    const double gains[2] = {1.0, level1 * level1 * level1};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(files[k]);
        const Sound take = readSound(dir.file(files[k]));
        const size_t offset = size_t(std::ceil(clips[k].first * 88200.0));
        const size_t mid = size_t(clips[k].second * 88200.0 / 2.0);
        const double heard = first.rms(offset + mid - 2000, offset + mid + 2000);
        EXPECT_GT(take.rms(mid - 2000, mid + 2000), 1000.0);
        EXPECT_NEAR(heard, take.rms(mid - 2000, mid + 2000) * gains[k], 2.0 + heard * 0.01);
    }

    // Runs 2 and 3: "Song" from the browser, mixed down again.
    script = "frames 60\n" + rigTap(places.fourTrackTab) + "frames 60\n" + places.menuItem(2) +
             rigTap(places.firstProject) + rigTap(places.browserOk) + "frames 10\n" + places.menuItem(6) +
             "frames 240\nquit\n";
    ASSERT_EQ(runProgram(dir, script, out), 0) << out;
    EXPECT_NE(out.find("exported to"), std::string::npos) << out;
    ASSERT_EQ(runProgram(dir, script, out), 0) << out;
    const Sound second = readSound(dir.file("docs/export/Song.wav"));
    const Sound third = readSound(dir.file("docs/export/Song (2).wav"));
    ASSERT_GT(second.frames(), 0u);
    EXPECT_TRUE(second.samples == third.samples) << "runs 2 and 3 mix the same song differently";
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
