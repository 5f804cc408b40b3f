// The clip recorder: the bytes of a take, its end, stale samples, a paced producer, and takes
// made through the four-track's transport and the engine's block.
#include "../dsp/EngineTestSupport.h"
#include "FourTrackFixture.h"
#include "dsp/PhraseRecorder.h"
#include "dsp/wavFile.h"
#include "fourtrack/ClipRecorder.h"
#include "support/Eventually.h"
#include "support/FullDisk.h"
#include "support/WavOnDisk.h"
#include "util/FileSystem.h"
#include "util/OptionalLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace fourtracktest;

namespace {

uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

std::vector<int16_t> samplesOf(const std::string& wav)
{
    std::vector<int16_t> out((wav.size() - 44) / 2);
    std::memcpy(out.data(), wav.data() + 44, out.size() * 2);
    return out;
}

// The header of a 16-bit stereo file at rate with dataBytes of samples.
void expectHeader(const std::string& wav, uint32_t rate, uint32_t dataBytes)
{
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(wav, 4), dataBytes + 36);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 22) & 0xffff, 2u);  // channels
    EXPECT_EQ(le32(wav, 24), rate);
    EXPECT_EQ(le32(wav, 34) & 0xffff, 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(le32(wav, 40), dataBytes);
    EXPECT_EQ(wav.size(), 44u + dataBytes);
}

// The app's recorder for the four-track rigs, restored after the test.
struct RecorderScope {
    ClipRecorder recorder;
    ClipRecorder* previous = mainClipRecorder;
    explicit RecorderScope(int64_t maxDataBytes = ClipRecorder::kMaxDataBytes) : recorder(maxDataBytes)
    {
        mainClipRecorder = &recorder;
    }
    ~RecorderScope() { mainClipRecorder = previous; }
};

// Holds every write to the take's file while closed (as it starts), as a file stuck behind a
// busy disk.
struct WriteGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    ClipRecorder::FileWrite write()
    {
        return [this](WavOutFile& file, const int16_t* samples, int count) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                opened.wait(lock, [this] { return open; });
            }
            file.write(samples, count);
        };
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
    }
};

// Opens the gate when the test leaves, before the recorder (declared earlier) joins its
// threads, so a failed check never leaves the file writer held.
struct OpenAtEnd {
    WriteGate& gate;
    ~OpenAtEnd() { gate.release(); }
};

// Sample k of a long test signal: distinct neighbours, exact int16 values.
float signalAt(int64_t k) { return float(k % 4001 - 2000) / 2000.0f; }
int16_t storedAt(int64_t k) { return int16_t(signalAt(k) * 32767.0f); }

// Pushes `frames` frames of the signal from sample k on.
void pushSignal(ClipRecorder& rec, int64_t& k, int frames)
{
    std::vector<float> block(size_t(2 * frames));
    for (float& v : block)
        v = signalAt(k++);
    rec.pushSamples(block.data(), frames);
}

// The file holds the signal's first `count` samples, in order.
void expectSignal(const std::vector<int16_t>& samples, int64_t count)
{
    ASSERT_EQ(int64_t(samples.size()), count);
    for (int64_t i = 0; i < count; ++i)
        ASSERT_EQ(samples[size_t(i)], storedAt(i)) << "sample " << i;
}

}  // namespace

TEST(ClipRecorder, SamplesAreClampedScaledAndTruncated)
{
    TempDir dir;
    ClipRecorder rec;
    ASSERT_TRUE(rec.prepare(dir.file("take.wav"), 48000));
    rec.start();
    const float in[] = {1.5f, -1.5f, 1.0f, -1.0f, 0.5f, -0.5f, 0.99999f, -0.00002f, NAN, 0.0f};
    rec.pushSamples(in, 5);
    rec.stopAccepting();
    ASSERT_TRUE(rec.finish(true));
    const std::string wav = dir.read("take.wav");
    expectHeader(wav, 48000, 20);
    const std::vector<int16_t> expected = {32767, -32767, 32767, -32767, 16383, -16383, 32766, 0, 0, 0};
    EXPECT_EQ(samplesOf(wav), expected);
    EXPECT_EQ(rec.samplesWritten(), 10);
    EXPECT_EQ(listDirectoryAtPath(dir.path(), false), std::vector<std::string>{"take.wav"}) << "no temporary left";
}

TEST(ClipRecorder, TakeEndsCleanlyAndLeavesNothingForTheNext)
{
    TempDir dir;
    ClipRecorder rec;
    // Stopped right after it started: a valid header and no data.
    ASSERT_TRUE(rec.prepare(dir.file("a.wav"), 44100));
    rec.start();
    rec.stopAccepting();
    ASSERT_TRUE(rec.finish(true));
    expectHeader(dir.read("a.wav"), 44100, 0);

    // Samples pushed outside a take go nowhere; a take holds only its own.
    const float stale[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    rec.pushSamples(stale, 2);
    ASSERT_TRUE(rec.prepare(dir.file("b.wav"), 44100));
    rec.pushSamples(stale, 2);  // prepared, not started: still nothing
    rec.start();
    const float own[2] = {0.25f, -0.25f};
    rec.pushSamples(own, 1);
    rec.stopAccepting();
    rec.pushSamples(stale, 2);  // after the stop
    ASSERT_TRUE(rec.finish(true));
    EXPECT_EQ(samplesOf(dir.read("b.wav")), (std::vector<int16_t>{8191, -8191}));

    // A dropped take leaves no file.
    ASSERT_TRUE(rec.prepare(dir.file("c.wav"), 44100));
    EXPECT_FALSE(rec.finish(false));
    EXPECT_FALSE(pathIsFile(dir.file("c.wav")));
    std::vector<std::string> left = listDirectoryAtPath(dir.path(), false);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.wav", "b.wav"})) << "no temporary left";

    // A file that cannot be created: no writer, failed.
    EXPECT_FALSE(rec.prepare(dir.file("missing/d.wav"), 44100));
    EXPECT_TRUE(rec.failed());
    EXPECT_FALSE(rec.prepared());
}

TEST(ClipRecorder, PacedProducerAt96kHzLosesNothing)
{
    TempDir dir;
    ClipRecorder rec;
    ASSERT_TRUE(rec.prepare(dir.file("paced.wav"), 96000));
    rec.start();
    constexpr int kBlock = 128;
    constexpr int kBlocks = 5 * 96000 / kBlock;  // 5 s
    float block[2 * kBlock];
    const auto period = std::chrono::nanoseconds(1000000000LL * kBlock / 96000);
    auto next = std::chrono::steady_clock::now();
    int64_t k = 0;
    for (int b = 0; b < kBlocks; ++b) {
        for (float& v : block)
            v = float(k++ % 1000) / 1000.0f;
        rec.pushSamples(block, kBlock);
        next += period;
        std::this_thread::sleep_until(next);
    }
    rec.stopAccepting();
    ASSERT_TRUE(rec.finish(true));
    EXPECT_EQ(rec.lostSamples(), 0);
    const std::vector<int16_t> samples = samplesOf(dir.read("paced.wav"));
    ASSERT_EQ(int64_t(samples.size()), int64_t(2) * kBlock * kBlocks);
    for (size_t i = 0; i < samples.size(); i += 997)
        ASSERT_EQ(samples[i], int16_t(float(i % 1000) / 1000.0f * 32767.0f)) << i;
}

TEST(ClipRecorder, AStalledFileWriteLeavesTheRingDrainedAndTheBytesExact)
{
    TempDir dir;
    WriteGate gate;
    ClipRecorder rec;
    OpenAtEnd openAtEnd{gate};
    rec.setFileWrite(gate.write());
    ASSERT_TRUE(rec.prepare(dir.file("slow.wav"), 96000));
    rec.start();
    // More than the ring holds, all while the file takes nothing: each block leaves the ring
    // before the next comes.
    constexpr int kFrames = 1024;
    constexpr int kBlocks = ClipRecorder::kRingSamples / (2 * kFrames) + 44;
    int64_t k = 0;
    for (int b = 0; b < kBlocks; ++b) {
        pushSignal(rec, k, kFrames);
        ASSERT_TRUE(eventually([&] { return rec.queuedSamples() == 0; })) << "block " << b << " stays in the ring";
    }
    EXPECT_EQ(rec.samplesWritten(), 0);
    EXPECT_LE(rec.highWaterSamples(), 2 * kFrames);
    EXPECT_EQ(rec.stagedHighWaterSamples(), k);
    gate.release();
    rec.stopAccepting();
    ASSERT_TRUE(rec.finish(true));
    EXPECT_EQ(rec.lostSamples(), 0);
    EXPECT_FALSE(rec.failed());
    const std::string wav = dir.read("slow.wav");
    expectHeader(wav, 96000, uint32_t(2 * k));
    expectSignal(samplesOf(wav), k);
}

TEST(ClipRecorder, TheStagingAreaWrapsAndWhenFullLeavesTheRestInTheRing)
{
    TempDir dir;
    WriteGate gate;
    constexpr int64_t kStaging = 4096;
    ClipRecorder rec(ClipRecorder::kMaxDataBytes, kStaging);
    OpenAtEnd openAtEnd{gate};
    rec.setFileWrite(gate.write());
    ASSERT_TRUE(rec.prepare(dir.file("full.wav"), 44100));
    rec.start();
    // 2000 samples a block: neither area holds a whole number of blocks, so both wrap mid-block.
    constexpr int kFrames = 1000;
    int64_t k = 0;
    // With the file open, each block is written before the next: the staging area wraps in
    // the middle of the third and fifth.
    gate.release();
    for (int b = 0; b < 5; ++b) {
        pushSignal(rec, k, kFrames);
        ASSERT_TRUE(eventually([&] { return rec.samplesWritten() == k; }));
    }
    gate.hold();
    const int64_t written = k;
    // While the file is held, two blocks and part of a third fill the staging area.
    for (int b = 0; b < 2; ++b) {
        pushSignal(rec, k, kFrames);
        ASSERT_TRUE(eventually([&] { return rec.queuedSamples() == 0; }));
    }
    pushSignal(rec, k, kFrames);
    ASSERT_TRUE(eventually([&] { return rec.queuedSamples() == 3 * 2 * kFrames - kStaging; }));
    EXPECT_EQ(rec.stagedHighWaterSamples(), kStaging);
    EXPECT_EQ(rec.samplesWritten(), written);
    // Then the ring keeps all it has room for, and only what finds it full is lost.
    while (rec.lostSamples() == 0)
        pushSignal(rec, k, kFrames);
    EXPECT_EQ(rec.queuedSamples(), ClipRecorder::kRingSamples);
    EXPECT_EQ(k - rec.lostSamples(), written + kStaging + ClipRecorder::kRingSamples);
    EXPECT_EQ(rec.stagedHighWaterSamples(), kStaging);

    // Released, all that was kept passes through the small staging area in order.
    gate.release();
    rec.stopAccepting();
    ASSERT_TRUE(rec.finish(true));
    expectSignal(samplesOf(dir.read("full.wav")), written + kStaging + ClipRecorder::kRingSamples);
}

TEST(ClipRecorder, AFailedWriteEndsTheTakeAsRecordingFailed)
{
    int writes = 0;
    RecorderScope scope;
    scope.recorder.setFileWrite([&writes](WavOutFile& file, const int16_t* samples, int count) {
        if (++writes > 1)
            throw std::runtime_error("Error while writing to a wav file.");
        file.write(samples, count);
    });
    FourTrackRig rig;
    rig.countIn.beatsBeforeStart = 0;
    rig.track(0)->onArm();
    rig.fourTrack->onRecord();
    const float frames[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    rig.fourTrack->recordBlock(frames, 4);
    ASSERT_TRUE(eventually([&] { return scope.recorder.samplesWritten() == 8; }));
    rig.fourTrack->recordBlock(frames, 4);
    ASSERT_TRUE(eventually([&] { return scope.recorder.failed(); }));
    rig.fourTrack->recordBlock(frames, 4);  // after the failure: dropped
    rig.fourTrack->draw(0.0);  // the page's frame sees the failed take and stops it
    EXPECT_EQ(rig.fourTrack->state.load(), Stopped);
    // The page names the failure and what the write reported.
    EXPECT_EQ(rig.fourTrack->statusText, "recording failed: Error while writing to a wav file.");
    EXPECT_EQ(writes, 2);
    // What reached the file stays, under a complete header.
    ASSERT_EQ(rig.track(0)->clips().size(), 1u);
    expectHeader(rig.dir.read(rig.fourTrack->projectDir + "/trk0_clip0.wav"), 44100, 16);
}

TEST(ClipRecorder, TakesThroughTheTransportBecomeNumberedClips)
{
    RecorderScope scope;
    FourTrackRig rig;
    rig.countIn.beatsBeforeStart = 0;
    rig.track(1)->onArm();
    const float frames[8] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    const char* expected[] = {"/trk1_clip0", "/trk1_clip1", "/trk1_clip2"};
    for (int take = 0; take < 3; ++take) {
        {
            OptionalLock lock(&rig.engineLock);
            rig.fourTrack->seekLocked(2.0 * take);
        }
        rig.fourTrack->onRecord();  // no count-in: records at once
        ASSERT_EQ(rig.fourTrack->state.load(), Recording);
        rig.fourTrack->recordBlock(frames, 4);
        rig.fourTrack->draw(0.0);  // the placeholder appears
        ASSERT_NE(rig.track(1)->recordingClip, nullptr);
        rig.fourTrack->stop();
        EXPECT_EQ(rig.track(1)->recordingClip, nullptr);
        EXPECT_TRUE(pathIsFile(rig.fourTrack->workingFolder() + expected[take] + ".wav"));
    }
    ASSERT_EQ(rig.track(1)->clips().size(), 3u);
    for (int take = 0; take < 3; ++take) {
        const Clip* clip = static_cast<const Clip*>(rig.track(1)->clips()[take]);
        EXPECT_EQ(clip->baseName(), expected[take]);
        EXPECT_FLOAT_EQ(clip->start(), 2.0f * take);
        EXPECT_EQ(clip->endFrame(), 4);
    }

    // Stopped during a count-in: no clip and no file, and the number is not used up.
    rig.countIn.beatsBeforeStart = 4;
    rig.fourTrack->onRecord();
    EXPECT_EQ(rig.fourTrack->state.load(), RecordRequested);
    rig.fourTrack->stop();
    EXPECT_EQ(rig.fourTrack->clipCounter, 3);
    EXPECT_FALSE(pathIsFile(rig.fourTrack->workingFolder() + "/trk1_clip3.wav"));
    EXPECT_EQ(rig.track(1)->clips().size(), 3u);

    // Record again during a count-in: the first request is dropped and its number reused.
    rig.fourTrack->onRecord();
    rig.fourTrack->onRecord();
    EXPECT_EQ(rig.fourTrack->state.load(), RecordRequested);
    EXPECT_EQ(rig.fourTrack->recordingClipName, "/trk1_clip3");
    EXPECT_EQ(rig.fourTrack->clipCounter, 4);
    rig.fourTrack->stop();
    EXPECT_EQ(rig.fourTrack->clipCounter, 3);
    for (const std::string& name : listDirectoryAtPath(rig.fourTrack->workingFolder(), false))
        EXPECT_NE(name.rfind("trk1_clip3.wav", 0), 0u) << name << ": the dropped take's file is left";
}

TEST(ClipRecorder, ClearDuringAPausedTakeIsRefusedAndPlayEndsTheTake)
{
    RecorderScope scope;
    FourTrackRig rig;
    rig.countIn.beatsBeforeStart = 0;
    rig.track(0)->onArm();
    rig.fourTrack->onRecord();
    const float frames[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    rig.fourTrack->recordBlock(frames, 2);
    rig.fourTrack->draw(0.0);
    rig.fourTrack->onPause();
    ASSERT_TRUE(rig.fourTrack->recordingOrPaused());
    rig.track(0)->onTrackMenuItem(2);  // Clear Track: refused while the take is paused
    EXPECT_NE(rig.track(0)->recordingClip, nullptr);
    EXPECT_EQ(rig.fourTrack->onProjectMenuItem(1), nullptr);  // New project: refused too
    EXPECT_EQ(rig.fourTrack->clipCounter, 1);
    rig.fourTrack->onPlay();  // ends the take
    EXPECT_EQ(rig.fourTrack->state.load(), Stopped);
    EXPECT_EQ(rig.track(0)->recordingClip, nullptr);
    ASSERT_EQ(rig.track(0)->clips().size(), 1u);
    EXPECT_EQ(static_cast<const Clip*>(rig.track(0)->clips()[0])->endFrame(), 2);

    // Disarming during a count-in stops it.
    rig.countIn.beatsBeforeStart = 4;
    rig.fourTrack->onRecord();
    ASSERT_EQ(rig.fourTrack->state.load(), RecordRequested);
    rig.track(0)->onArm();
    EXPECT_EQ(rig.fourTrack->state.load(), Stopped);
    EXPECT_FALSE(rig.countIn.active());
}

TEST(ClipRecorder, RecordSynthTakesTheSynthAndRecordAllTheMix)
{
    RecorderScope scope;
    FourTrackRig rig;
    rig.countIn.beatsBeforeStart = 0;
    // Track 2 plays 0.2 at level 0.5; the phrase recorder's loop stands for the synth (0.25).
    const std::string name = rig.writeClip("c", pcm16(2, 8 * 88200, [](int) { return int16_t(6553); }));
    rig.addClip(2, name, 0.0f, 8.0f);
    rig.fourTrack->levelTarget.store(0.5f);
    rig.fourTrack->level = 0.5f;
    Synth synth;
    PhraseRecorder phrase;
    synth.setRecorders(&phrase, rig.fourTrack.get(), &rig.countIn);
    rig.dir.write("loop.wav", pcm16(2, 1000, [](int) { return int16_t(8192); }));
    ASSERT_EQ(phrase.loadWav(rig.dir.file("loop.wav")), 1000);
    phrase.togglePlay();
    phrase.gain = 1.0f;
    rig.track(0)->onArm();

    struct Case {
        bool all;
        float expected;
    };
    for (const Case c : {Case{false, 0.25f}, Case{true, 0.25f + 6553.0f / 32767.0f * 0.5f}}) {
        rig.fourTrack->recordAll.store(c.all);
        {
            OptionalLock lock(&rig.engineLock);
            rig.fourTrack->seekLocked(1.0);
        }
        rig.fourTrack->onRecord();
        enginetest::renderBlocks(synth, 800);  // past the master fade-in
        rig.fourTrack->stop();
        const Clip* clip = static_cast<const Clip*>(rig.track(0)->clips().back());
        const std::vector<int16_t> s = samplesOf(rig.dir.read(rig.fourTrack->projectDir + clip->baseName() + ".wav"));
        ASSERT_EQ(int(s.size()), 2 * 800 * NStep);
        EXPECT_NEAR(s[s.size() - 2], c.expected * 32767.0f, 2.0f) << c.all;
        EXPECT_NEAR(s[s.size() - 1], c.expected * 32767.0f, 2.0f) << c.all;
    }
}

TEST(ClipRecorder, AFullFileEndsTheTakeWithWhatFitted)
{
    RecorderScope scope(43);  // ten whole frames fit
    FourTrackRig rig;
    rig.countIn.beatsBeforeStart = 0;
    rig.track(0)->onArm();
    rig.fourTrack->onRecord();
    const std::vector<float> frames(32, 0.5f);
    rig.fourTrack->recordBlock(frames.data(), 16);
    while (!scope.recorder.full())
        std::this_thread::yield();
    rig.fourTrack->draw(0.0);  // the page's frame sees the full take and stops it
    EXPECT_EQ(rig.fourTrack->state.load(), Stopped);
    EXPECT_EQ(rig.fourTrack->statusText, "recording stopped: the clip file is full");
    ASSERT_EQ(rig.track(0)->clips().size(), 1u);
    expectHeader(rig.dir.read(rig.fourTrack->projectDir + "/trk0_clip0.wav"), 44100, 40);
}

TEST(ClipRecorder, ALastWriteRefusedAtTheCloseEndsTheTakeAsRecordingFailed)
{
    RecorderScope scope;
    FourTrackRig rig;
    FourTrack& f = *rig.fourTrack;
    rig.countIn.beatsBeforeStart = 0;
    rig.track(0)->onArm();
    f.onRecord();
    ASSERT_EQ(f.state.load(), Recording);
    {
        // The disk takes 2000 bytes of samples; the take hands 3000 to the file in small
        // pieces, all accepted, so the refusal comes only when the file closes.
        FileSizeLimit limit(44 + 2000);
        const std::vector<float> block(2 * 50, 0.5f);
        for (int b = 0; b < 15; ++b)
            f.recordBlock(block.data(), 50);
        ASSERT_TRUE(eventually([&] { return scope.recorder.samplesWritten() == 1500; }));
        EXPECT_FALSE(scope.recorder.failed());
        f.stop();
    }
    // The page says why: the size limit stands for a disk that refused the last bytes.
    EXPECT_EQ(f.statusText, "recording failed: " + std::string(std::strerror(EFBIG)));
    ASSERT_EQ(rig.track(0)->clips().size(), 1u);
    const std::string path = f.workingFolder() + "/trk0_clip0.wav";
    expectHeader(rig.dir.read(f.projectDir + "/trk0_clip0.wav"), 44100, 2000);
    const long long frames = sndfileReadableFrames(path);
    if (frames != -2) {
        EXPECT_EQ(frames, 500);
    }
    EXPECT_EQ(static_cast<const Clip*>(rig.track(0)->clips()[0])->endFrame(), 500);
    EXPECT_EQ(scope.recorder.samplesWritten(), 1000);
}
