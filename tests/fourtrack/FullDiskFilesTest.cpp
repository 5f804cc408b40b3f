// Files cut short by a full disk say what they hold: a take, a mix-down and the RECORD
// module's export written on a small file system end with a header whose data size is the
// sample bytes in the file, which libsndfile reads whole, and the failure is reported with
// its reason.
#include "FourTrackFixture.h"

#include "dsp/EngineRates.h"
#include "dsp/PhraseRecorder.h"
#include "fourtrack/ClipRecorder.h"
#include "support/Eventually.h"
#include "support/FullDisk.h"
#include "support/WavOnDisk.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace fourtracktest;

namespace {

// The file's header claims exactly the whole stereo frames it holds; returns those frames.
int64_t expectFileSaysWhatItHolds(const std::string& path)
{
    const WavOnDisk wav(path);
    EXPECT_TRUE(wav.readable) << path;
    if (!wav.readable)
        return -1;
    EXPECT_EQ(int64_t(wav.dataSize), wav.bytesAfterHeader) << path;
    EXPECT_EQ(wav.riffSize, wav.dataSize + 36) << path;
    EXPECT_EQ(wav.blockAlign, 4);
    EXPECT_EQ(wav.dataSize % 4, 0u) << path;
    EXPECT_GT(wav.dataSize, 0u) << path;
    const long long frames = sndfileReadableFrames(path);
    if (frames != -2) {
        EXPECT_EQ(frames, (long long)(wav.dataSize / 4)) << path;
    }
    return int64_t(wav.dataSize / 4);
}

}  // namespace

TEST(FullDiskFiles, ATakeCutShortByAFullDiskHasAHeaderEqualToItsBytes)
{
    ClipRecorder recorder;
    ClipRecorder* previous = mainClipRecorder;
    mainClipRecorder = &recorder;
    struct Restore {
        ClipRecorder* previous;
        ~Restore() { mainClipRecorder = previous; }
    } restore{previous};
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    SmallDisk disk(f.workingFolder(), 256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    rig.countIn.beatsBeforeStart = 0;
    rig.track(0)->onArm();
    f.onRecord();
    ASSERT_EQ(f.state.load(), Recording);
    // 1 MiB of samples in engine blocks, each taken from the ring before the next comes.
    std::vector<float> block(2 * 512, 0.25f);
    for (int b = 0; b < 512 && !recorder.failed(); ++b) {
        f.recordBlock(block.data(), 512);
        ASSERT_TRUE(eventually([&] { return recorder.queuedSamples() == 0; }));
    }
    ASSERT_TRUE(eventually([&] { return recorder.failed(); }));
    f.draw(0.0);  // the page's frame sees the failed take and stops it
    EXPECT_EQ(f.state.load(), Stopped);
    // On the page, with the reason (not only in the program's output).
    EXPECT_EQ(f.statusText, "recording failed: " + std::string(std::strerror(ENOSPC)));
    EXPECT_TRUE(f.statusHeld());
    ASSERT_EQ(rig.track(0)->clips().size(), 1u);
    const Clip* clip = static_cast<const Clip*>(rig.track(0)->clips()[0]);
    const int64_t frames = expectFileSaysWhatItHolds(f.workingFolder() + clip->baseName() + ".wav");
    EXPECT_EQ(frames, recorder.samplesWritten() / 2);
    EXPECT_EQ(clip->endFrame(), frames);
}

TEST(FullDiskFiles, AMixCutShortByAFullDiskHasAHeaderEqualToItsBytes)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    // The caches folder on a disk that holds the clip and part of its mix.
    SmallDisk disk(rig.dir.path(), 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    makeDirectoriesAtPath(f.workingFolder(), 0);
    const std::string name = rig.writeClip("a", pcm16(2, 2 * 88200, [](int) { return int16_t(8192); }));
    rig.addClip(0, name, 0.0f, 2.0f);
    f.handOverMix = nullptr;
    f.startMixdown();
    ASSERT_TRUE(f.rendering.load());
    float out[2];
    const float in[2] = {0.0f, 0.0f};
    for (int b = 0; b < 100000 && f.rendering.load(); ++b) {
        f.updateTrackGains();
        for (int i = 0; i < 128; ++i)
            f.processFrame(out, in);
        f.showRenderProgress();  // the page's frame ends a render whose file failed
        while (f.rendering.load() && f.mixWriter->queuedSamples() > ClipRecorder::kRingSamples / 2)
            std::this_thread::yield();
    }
    ASSERT_FALSE(f.rendering.load());
    f.completeMixdown();
    // On the page, with the reason, and held there until it is read (a failure status).
    EXPECT_EQ(f.statusText, "render failed: " + std::string(std::strerror(ENOSPC)));
    EXPECT_TRUE(f.statusHeld());
    expectFileSaysWhatItHolds(f.mixPath());
}

TEST(FullDiskFiles, AnExportCutShortByAFullDiskHasAHeaderEqualToItsBytesAndFails)
{
    resetAudioRatesToDefaults();
    TempDir dir;
    SmallDisk disk(dir.file("disk"), 256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    // A loop of 100000 frames (400 KB) for a disk of 256 KiB.
    dir.write("loop.wav", pcm16(2, 100000, [](int k) { return int16_t(k % 2000 - 1000); }));
    PhraseRecorder recorder;
    ASSERT_EQ(recorder.loadWav(dir.file("loop.wav")), 100000);
    std::string error;
    EXPECT_FALSE(recorder.exportLoop(dir.file("disk/export.wav"), 44100, &error));
    EXPECT_EQ(error, "cannot write '" + dir.file("disk/export.wav") + "': " + std::strerror(ENOSPC));
    const std::string path = dir.file("disk/export.wav");
    expectFileSaysWhatItHolds(path);
    const WavOnDisk wav(path);
    for (size_t k = 0; k + 1 < wav.samples.size(); k += 2 * 997) {
        const int16_t s = int16_t(uint8_t(wav.samples[k]) | uint8_t(wav.samples[k + 1]) << 8);
        ASSERT_EQ(s, int16_t(int(k / 2) % 2000 - 1000)) << "sample " << k / 2;
    }
}

namespace {
std::string gAlertTitle, gAlertMessage;
void noteAlert(const char* title, const char* message, const char*)
{
    gAlertTitle = title;
    gAlertMessage = message;
}
}  // namespace

// A mix-down whose file cannot be made (the caches on a disk the system mounted read-only)
// renders nothing, and both the alert and the status line say why.
TEST(FullDiskFiles, AMixWhoseFileCannotBeMadeSaysWhyAndRendersNothing)
{
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    SmallDisk disk(rig.dir.path(), 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    makeDirectoriesAtPath(f.workingFolder(), 0);
    const std::string name = rig.writeClip("a", pcm16(2, 88200, [](int) { return int16_t(8192); }));
    rig.addClip(0, name, 0.0f, 1.0f);
    std::string why;
    ASSERT_TRUE(disk.makeReadOnly(why)) << why;
    gAlertTitle.clear();
    gAlertMessage.clear();
    f.showAlert = noteAlert;
    f.handOverMix = nullptr;
    f.mixTarget = 2;
    f.startMixdown();
    EXPECT_FALSE(f.rendering.load());
    EXPECT_EQ(gAlertTitle, "Could not create the mix file");
    EXPECT_EQ(gAlertMessage, std::strerror(EROFS));
    EXPECT_EQ(f.statusText, "render failed: " + std::string(std::strerror(EROFS)));
    EXPECT_TRUE(f.statusHeld());
    EXPECT_FALSE(pathExists(f.mixPath()));
}
