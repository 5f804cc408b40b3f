// The mix-down: the render's length and content, clipping, Stop, the progress and the report,
// the hand-over through the shell, and a render that cannot make its file.
#include "FourTrackFixture.h"

#include "AppInterface.h"
#include "fourtrack/ClipRecorder.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <sys/stat.h>
#include <vector>

#ifdef TESSARO_HAVE_SNDFILE
#include <sndfile.h>
#endif

using namespace fourtracktest;

namespace {

// The int16 samples of a 16-bit WAV file's data chunk; empty when it has none.
std::vector<int16_t> wavSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            std::vector<int16_t> samples(std::min<size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// Frames libsndfile reads from the file (-1 when it refuses it, or without libsndfile).
long long sndfileFrames(const std::string& path)
{
#ifdef TESSARO_HAVE_SNDFILE
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return -1;
    std::vector<short> all(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_short(f, all.data(), info.frames);
    sf_close(f);
    return info.channels == 2 && info.samplerate == 44100 ? got : -1;
#else
    (void)path;
    return -2;
#endif
}

// Engine blocks of 128 frames, as the engine runs them, until the render ends.
void renderBlocks(FourTrack& f, int maxBlocks = 100000)
{
    float out[2];
    const float in[2] = {0.0f, 0.0f};
    for (int b = 0; b < maxBlocks && f.rendering.load(); ++b) {
        f.updateTrackGains();
        for (int i = 0; i < 128; ++i) {
            f.processFrame(out, in);
            EXPECT_EQ(out[0], 0.0f);  // the four-track is silent while it renders
        }
        // The writer keeps up in real time; a test gives it the time it needs.
        while (f.rendering.load() && f.mixWriter->queuedSamples() > ClipRecorder::kRingSamples / 2)
            std::this_thread::yield();
    }
}

struct ShellCalls : ShellDelegate {
    std::vector<std::string> calls;
    void openManual() override {}
    void enableTextField(View*) override {}
    void enableNumericTextField(View*) override {}
    void disableTextField() override {}
    void showSoundCloud() override { calls.push_back("soundcloud"); }
    void showMediaPicker() override {}
    void resetAudio() override {}
    void configureBluetoothMidi() override {}
    void showAudioCopy(const std::string& path) override { calls.push_back("audiocopy " + path); }
    void showAudioPaste(int) override {}
    void audioShareExport(const std::string& path, const std::string& name) override
    {
        calls.push_back("share " + path + " " + name);
    }
    void setTriggerState(int, int) override {}
};

struct MixRig : FourTrackRig {
    std::vector<std::string> alerts;
    static MixRig* current;

    MixRig()
    {
        current = this;
        fourTrack->showAlert = [](const char* title, const char*, const char*) { current->alerts.push_back(title); };
    }
    // A clip of constant stereo value v, `bars` long, at startBars on track i.
    Clip* constantClip(int i, const std::string& base, float startBars, float bars, int16_t v)
    {
        const int frames = int(bars * 88200.0f);
        const std::string name = writeClip(base, pcm16(2, frames, [v](int) { return v; }));
        return addClip(i, name, startBars, bars);
    }
    std::string mixPath() const { return fourTrack->mixPath(); }
};
MixRig* MixRig::current = nullptr;

}  // namespace

TEST(FourTrackMixdown, RendersToTheFirstFramePastTheLastClipsEndAndMatchesThePlayback)
{
    MixRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.constantClip(0, "a", 0.0f, 8.0f, 8192);
    rig.constantClip(1, "b", 2.0f, 2.0f, -4096);
    rig.track(1)->pan.store(0.0f);  // hard left
    f.mixTarget = 2;
    f.handOverMix = nullptr;
    f.startMixdown();
    ASSERT_TRUE(f.rendering.load());
    EXPECT_FLOAT_EQ(f.renderEnd.load(), 8.0f);
    renderBlocks(f);
    ASSERT_FALSE(f.rendering.load());
    EXPECT_EQ(f.state.load(), Stopped);
    f.completeMixdown();
    EXPECT_EQ(f.statusText, "finished rendering, copied to clipboard");
    EXPECT_EQ(f.mixTarget, 0);

    const std::vector<int16_t> mix = wavSamples(rig.mixPath());
    const long long frames = (long long)(mix.size() / 2);
    // 8 bars of 88200 frames, then the frames up to the first past bar 8.
    EXPECT_GE(frames, 705600);
    EXPECT_LE(frames, 705602);
    const long long read = sndfileFrames(rig.mixPath());
    if (read != -2) {
        EXPECT_EQ(read, frames);
    }
    for (const std::string& name : listDirectoryAtPath(rig.dir.path(), false))
        EXPECT_FALSE(isAtomicTemporaryName(name)) << name << ": the render's temporary is left";

    // The same song played again from bar 0 through the mix, frame for frame.
    FourTrackRig again;
    again.writeClip("a", pcm16(2, 8 * 88200, [](int) { return int16_t(8192); }));
    again.writeClip("b", pcm16(2, 2 * 88200, [](int) { return int16_t(-4096); }));
    again.addClip(0, "/a", 0.0f, 8.0f);
    again.addClip(1, "/b", 2.0f, 2.0f);
    again.track(1)->pan.store(0.0f);
    again.fourTrack->state.store(Playing);
    masterGain = 0.0f;
    masterGainTarget.store(1.0f);
    long long differing = 0;
    for (long long k = 0; k < frames; ++k) {
        if (k % 4096 == 0)
            again.fourTrack->updateTrackGains();
        float out[2];
        again.mix(out);
        for (int c = 0; c < 2; ++c) {
            const float x = std::clamp(out[c], -1.0f, 1.0f);
            if (int16_t(x * 32767.0f) != mix[size_t(2 * k + c)])
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // Settled: track 0 alone, then with track 1 on the left only from bar 2 to 4.
    EXPECT_NEAR(mix[2 * 88200], 8191, 1);
    EXPECT_NEAR(mix[2 * 3 * 88200], 8192 - 4096, 2);
    EXPECT_NEAR(mix[2 * 3 * 88200 + 1], 8191, 1);
}

TEST(FourTrackMixdown, AMixAboveFullScaleClipsInsteadOfWrapping)
{
    for (int16_t v : {int16_t(30000), int16_t(-30000)}) {
        MixRig rig;
        FourTrack& f = *rig.fourTrack;
        rig.constantClip(0, "a", 0.0f, 0.5f, v);
        rig.constantClip(1, "b", 0.0f, 0.5f, v);
        f.handOverMix = nullptr;
        f.startMixdown();
        renderBlocks(f);
        f.completeMixdown();
        const std::vector<int16_t> mix = wavSamples(rig.mixPath());
        ASSERT_GT(mix.size(), 44100u);
        EXPECT_EQ(mix[40000], v > 0 ? 32767 : -32767) << v;
        EXPECT_EQ(*std::max_element(mix.begin(), mix.end()), v > 0 ? 32767 : 0);
        EXPECT_EQ(*std::min_element(mix.begin(), mix.end()), v > 0 ? 0 : -32767);
    }
}

TEST(FourTrackMixdown, ProgressStopAndStopRacingTheEnd)
{
    MixRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.constantClip(0, "a", 0.0f, 8.0f, 1000);
    static int handOvers;
    handOvers = 0;
    f.handOverMix = [](int, const std::string&, const std::string&) { ++handOvers; };

    // Half-way the status reads 50 %.
    f.mixTarget = 3;
    f.startMixdown();
    float out[2];
    const float in[2] = {0.0f, 0.0f};
    while (f.rendering.load() && f.timeline->time() < 4.0) {
        f.processFrame(out, in);
        while (f.mixWriter->queuedSamples() > ClipRecorder::kRingSamples / 2)
            std::this_thread::yield();
    }
    f.showRenderProgress();
    EXPECT_EQ(f.statusText, "rendering: 50%\n");

    // Stop: a shorter, valid file, "canceled render", no hand-over, the target kept.
    f.onStopRender();
    EXPECT_FALSE(f.rendering.load());
    EXPECT_EQ(f.state.load(), Stopped);
    f.onStopRender();  // a second Stop finds nothing to end
    f.completeMixdown();
    EXPECT_EQ(f.statusText, "canceled render");
    EXPECT_EQ(handOvers, 0);
    EXPECT_EQ(f.mixTarget, 3);
    const long long frames = (long long)(wavSamples(rig.mixPath()).size() / 2);
    EXPECT_GT(frames, 4 * 88200 - 32);
    EXPECT_LT(frames, 4 * 88200 + 64);
    const long long read = sndfileFrames(rig.mixPath());
    if (read != -2) {
        EXPECT_EQ(read, frames);
    }

    // Stop pressed after the audio thread reached the end, before the page saw it: the mix
    // counts as finished and is handed over once.
    f.startMixdown();
    renderBlocks(f);
    f.onStopRender();
    f.completeMixdown();
    f.completeMixdown();
    EXPECT_EQ(f.statusText, "finished rendering, copied to clipboard");
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(f.mixTarget, 0);
}

TEST(FourTrackMixdown, HandsTheFileOverByTarget)
{
    ShellCalls shell;
    setSharedAppDelegate(&shell);
    MixRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.constantClip(0, "a", 0.0f, 0.25f, 1000);
    f.projectName = "Song";
    const std::string path = rig.mixPath();
    const std::string expected[] = {"soundcloud", "audiocopy " + path, "share " + path + " Song"};
    for (int target = 1; target <= 3; ++target) {
        shell.calls.clear();
        f.mixTarget = target;
        f.startMixdown();
        renderBlocks(f);
        f.completeMixdown();
        ASSERT_EQ(shell.calls.size(), 1u) << target;
        EXPECT_EQ(shell.calls[0], expected[target - 1]);
    }
    setSharedAppDelegate(nullptr);
}

TEST(FourTrackMixdown, NothingToRenderAndNoFileMeanNoRender)
{
    MixRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.constantClip(0, "a", 0.0f, 0.1f, 1000);
    f.startMixdown();
    EXPECT_FALSE(f.rendering.load());
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0], "Nothing to render");

    // An old clipboard file stays what it was and is never handed over.
    rig.constantClip(1, "b", 0.0f, 1.0f, 1000);
    rig.dir.write("_clipboard.wav", "old");
    // The working folder taken away while the app runs (moved aside, so the old file can be
    // looked at): the mix file cannot be made there.
    const std::string aside = rig.dir.path() + "-aside";
    ASSERT_EQ(rename(rig.dir.path().c_str(), aside.c_str()), 0);
    static int handOvers;
    handOvers = 0;
    f.handOverMix = [](int, const std::string&, const std::string&) { ++handOvers; };
    f.mixTarget = 2;
    f.startMixdown();
    EXPECT_FALSE(f.rendering.load());
    f.completeMixdown();
    EXPECT_FALSE(pathIsFile(rig.mixPath()));
    ASSERT_EQ(rename(aside.c_str(), rig.dir.path().c_str()), 0);
    ASSERT_EQ(rig.alerts.size(), 2u);
    EXPECT_EQ(rig.alerts[1], "Could not create the mix file");
    EXPECT_EQ(handOvers, 0);
    EXPECT_EQ(rig.dir.read("_clipboard.wav"), "old");
}
