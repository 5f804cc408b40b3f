// The clip player: edge fades and the end of the range, seeking, the mono layout, waveform
// columns, files it refuses, files that lie about or lose their length, and mappings that
// are shared and given back.
#include "FourTrackFixture.h"
#include "fourtrack/MappedWav.h"
#include "support/FifoGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fourtracktest;

namespace {

// Converts a 16-bit sample to the float the player returns, so each expected value below is sample
// * kPerStep, e.g. 16384 * kPerStep for half scale.
constexpr float kPerStep = 1.0f / 32767.0f;

int openDescriptors()
{
    // Counts entries in /proc/self/fd, which include "." and ".." and the listing's own
    // descriptor; only the difference between two calls is compared, so those extras cancel.
    // Without /proc it returns 0 both times.
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    return count;
}

struct PlayerRig {
    TempDir dir;
    std::string folder() const { return dir.path(); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        dir.write(name, bytes);
        // The player takes the folder and the file name apart, so names are given with a leading
        // slash; the missing-file message below joins them as folder + "/" + name.
        return "/" + name;
    }
};

}  // namespace

TEST(SamplerNode, FadesAtTheRangeEdgesAndFallsSilentAtItsEnd)
{
    PlayerRig rig;
    const std::string name = rig.write("c.wav", pcm16(2, 2000, [](int) { return int16_t(16384); }));
    SamplerNode player(nullptr, rig.folder(), name, 0, 1000);
    ASSERT_TRUE(player.hasSound());
    const float full = 16384 * kPerStep;
    std::vector<float> left;
    for (int i = 0; i < 1100; ++i) {
        float l, r;
        player.nextFrame(l, r);
        ASSERT_EQ(l, r);
        left.push_back(l);
    }
    struct Case {
        int frame;
        float gain;
    };
    const float twoOver256 = 2.0f / 256.0f;
    // Gains are cubic: fade-in (frame/256)^3, so frame 128 gives 0.125 and frame 256 full;
    // fade-out ((1000 - frame)/256)^3 from frame 744, so frame 998 gives (2/256)^3; frame 999, the
    // range's last, and all after are 0.
    for (Case c : {Case{0, 0.0f}, Case{128, 0.125f}, Case{256, 1.0f}, Case{500, 1.0f}, Case{743, 1.0f},
                   Case{998, twoOver256 * twoOver256 * twoOver256}, Case{999, 0.0f}, Case{1099, 0.0f}})
        EXPECT_FLOAT_EQ(left[c.frame], full * c.gain) << "frame " << c.frame;
    EXPECT_EQ(player.position, 1000);  // it never reads on past the end
}

TEST(SamplerNode, SeekTruncatesWithinTheRange)
{
    PlayerRig rig;
    const std::string name = rig.write("c.wav", pcm16(2, 4000, [](int) { return int16_t(1); }));
    SamplerNode player(nullptr, rig.folder(), name, 1000, 3000);
    EXPECT_EQ(player.position, 1000);
    // Seeking takes a fraction of the range from its start: 1000 + 0.5 * 2000 = 2000, and 1000 +
    // 0.33333 * 2000 = 1666.66, kept as 1666.
    player.seek(0.5);
    EXPECT_EQ(player.position, 2000);
    player.seek(0.33333);
    EXPECT_EQ(player.position, 1666);
    EXPECT_EQ(player.length(), 2000);
    // A start of -1 yields the whole file, frames 0 to 4000, even with an end of 10 given.
    SamplerNode whole(nullptr, rig.folder(), name, -1, 10);
    EXPECT_EQ(whole.startFrame, 0);
    EXPECT_EQ(whole.endFrame, 4000);
}

TEST(SamplerNode, MonoFilesPlayEachSampleWithTheNextOneAndRepeatTheLast)
{
    PlayerRig rig;
    const std::string name = rig.write("m.wav", pcm16(1, 600, [](int k) { return int16_t(k * 10); }));
    SamplerNode player(nullptr, rig.folder(), name, -1, -1);
    ASSERT_EQ(player.length(), 600);
    // Mono sample k holds k * 10; at frame 300 the left output is sample 300 (3000) and the right
    // is sample 301 (3010).
    player.seek(0.5);  // frame 300, past the fade-in
    float l, r;
    player.nextFrame(l, r);
    EXPECT_FLOAT_EQ(l, 3000 * kPerStep);
    EXPECT_FLOAT_EQ(r, 3010 * kPerStep);
    // The last frame's right sample is its left one, not a byte past the data.
    player.setRange(0, 10000);
    player.position = 599;
    player.nextFrame(l, r);
    EXPECT_FLOAT_EQ(l, 5990 * kPerStep);
    EXPECT_FLOAT_EQ(r, 5990 * kPerStep);
    player.nextFrame(l, r);  // beyond the file: silence
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
}

TEST(SamplerNode, PeakColumnsStepByWholeFrames)
{
    PlayerRig rig;
    // Frame n holds samples 2n and -(2n + 1); a column's value is half the sum of the two
    // magnitudes, so frame 100 gives (200 + 201) / 2.
    const std::string name = rig.write("p.wav", pcm16(2, 3000, [](int k) { return int16_t(k % 2 ? -k : k); }));
    SamplerNode shortRange(nullptr, rig.folder(), name, 100, 1100);
    // 1000 frames over 2048 columns: step 0, every column reads the range start.
    for (int i : {0, 1, 2047})
        EXPECT_FLOAT_EQ(shortRange.peakAt(i, 2048), (200 + 201) * kPerStep * 0.5f) << i;
    // With zero columns, column 3 still reads the range start.
    EXPECT_FLOAT_EQ(shortRange.peakAt(3, 0), (200 + 201) * kPerStep * 0.5f);
    // 1000 frames over 3 columns: step 333.
    EXPECT_FLOAT_EQ(shortRange.peakAt(2, 3), (2 * 766 + 2 * 766 + 1) * kPerStep * 0.5f);
    SamplerNode none;
    EXPECT_EQ(none.peakAt(0, 10), 0.0f);
}

TEST(SamplerNode, RefusedFilesAreSilentAndOnlyAMissingOneIsReported)
{
    PlayerRig rig;
    WavBytes deep;
    // One file has 24-bit samples and one has four channels; both are refused without a message.
    deep.riff().fmt(1, 2, 44100, 24).text("data").u32(600).raw(std::string(600, '\x40'));
    WavBytes four;
    four.riff().fmt(1, 4, 44100, 16).text("data").u32(800).raw(std::string(800, '\x40'));
    struct Case {
        const char* name;
        std::string bytes;
        bool reported;
    };
    const Case cases[] = {
        {"deep.wav", deep.bytes, false},
        {"four.wav", four.bytes, false},
        {"junk.wav", "not a wav file at all", false},
        {"gone.wav", "", true},
    };
    for (const Case& c : cases) {
        // Only the reported case is left unwritten, so it is the one missing file.
        if (!c.reported)
            rig.write(c.name, c.bytes);
        testing::internal::CaptureStdout();
        SamplerNode player(nullptr, rig.folder(), std::string("/") + c.name, -1, -1);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(player.hasSound()) << c.name;
        EXPECT_EQ(player.length(), 0);
        // Starting from 1 makes a nextFrame that left l and r untouched fail the sum check.
        float l = 1, r = 1;
        player.nextFrame(l, r);
        EXPECT_EQ(l + r, 0.0f);
        if (c.reported)
            EXPECT_EQ(printed, "SamplerNode: file not found: " + rig.folder() + "/" + c.name + "\n");
        else
            EXPECT_EQ(printed, "") << c.name;
    }
}

// A FIFO named like a clip (put there by another program) is refused at once and the clip
// stays silent; a plain open would wait for a writer for ever on the main thread.
TEST(SamplerNode, AFifoInPlaceOfAClipIsRefusedAtOnce)
{
    PlayerRig rig;
    const int mappings = MappedWav::liveCount();
    const std::string fifo = rig.folder() + "/pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    bool silent = false;
    std::string printed;
    const bool ended = endsWithoutAWriter(fifo, [&] {
        testing::internal::CaptureStdout();
        SamplerNode player(nullptr, rig.folder(), "/pipe.wav", -1, -1);
        printed = testing::internal::GetCapturedStdout();
        silent = !player.hasSound() && player.length() == 0;
    });
    EXPECT_TRUE(ended) << "opening the clip waited for a writer";
    EXPECT_TRUE(silent);
    EXPECT_EQ(printed, "SamplerNode: " + fifo + ": not a plain file\n");
    // An unchanged count means the refused FIFO left no mapping behind.
    EXPECT_EQ(MappedWav::liveCount(), mappings);
}

TEST(SamplerNode, AHeaderClaimingMoreThanTheFileHoldsReadsOnlyWhatIsThere)
{
    PlayerRig rig;
    const long page = sysconf(_SC_PAGESIZE);
    WavBytes w;
    w.riff().fmt(1, 2, 44100, 16).text("data").u32(100000000);
    // The frame count fills the file to exactly one page, while the header claims 100000000 data
    // bytes.
    const int frames = int((page - long(w.bytes.size())) / 4);
    for (int k = 0; k < frames * 2; ++k)
        w.u16(1000);
    ASSERT_EQ(long(w.bytes.size()), page);  // the mapping ends exactly at a page boundary
    const std::string name = rig.write("liar.wav", w.bytes);
    SamplerNode player(nullptr, rig.folder(), name, 0, 50000000);
    ASSERT_TRUE(player.hasSound());
    EXPECT_EQ(player.sound()->frameCount, frames);
    // The last frame the file really holds plays at full value, since the range end lies far
    // beyond it; every read after it must be silence.
    player.position = frames - 1;
    float l, r;
    player.nextFrame(l, r);
    EXPECT_FLOAT_EQ(l, 1000 * kPerStep);
    for (int i = 0; i < 10000; ++i) {
        player.nextFrame(l, r);
        ASSERT_EQ(l, 0.0f);
    }
}

TEST(SamplerNode, FramesFarIntoALargeFileAreExact)
{
    PlayerRig rig;
    const int64_t frames = 40000000;  // 160 MB of stereo data, sparse
    WavBytes w;
    w.riff().fmt(1, 2, 44100, 16).text("data").u32(uint32_t(frames * 4));
    rig.write("big.wav", w.bytes);
    const std::string path = rig.dir.file("big.wav");
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Extending the file with ftruncate makes it sparse, so 160 MB is not written out; the marks
    // are written at byte 44 + frame * 4.
    ASSERT_EQ(ftruncate(fd, off_t(44 + frames * 4)), 0);
    // Distinct values at a few far frames (a float offset would land a frame off here).
    const int64_t marks[] = {33554433, 39999998, 39999999};
    for (int64_t f : marks) {
        const int16_t pair[2] = {int16_t(f % 30000), int16_t(-(f % 20000))};
        ASSERT_EQ(pwrite(fd, pair, 4, off_t(44 + f * 4)), 4);
    }
    ::close(fd);
    SamplerNode player(nullptr, rig.folder(), "/big.wav", -1, -1);
    ASSERT_TRUE(player.hasSound());
    for (int64_t f : marks) {
        player.position = int(f);
        float l, r;
        player.nextFrame(l, r);
        // The whole-file range fades over its last 256 frames: 39999998 is 254 frames into the
        // fade, giving (2/256)^3.
        const float g = f >= frames - 256 ? std::pow(1.0f - float(f - (frames - 256)) / 256.0f, 3.0f) : 1.0f;
        if (f + 1 >= frames) {
            EXPECT_EQ(l, 0.0f);  // the last frame of a range is never returned
            continue;
        }
        EXPECT_FLOAT_EQ(l, float(f % 30000) * kPerStep * g) << f;
        EXPECT_FLOAT_EQ(r, float(-(f % 20000)) * kPerStep * g) << f;
    }
}

TEST(SamplerNode, ATruncatedFilePlaysSilenceAndAnUnlinkedOnePlaysOn)
{
    PlayerRig rig;
    const int frames = 200000;
    const std::string name = rig.write("t.wav", pcm16(2, frames, [](int) { return int16_t(20000); }));
    const std::string other = rig.write("u.wav", pcm16(2, frames, [](int) { return int16_t(10000); }));
    SamplerNode truncated(nullptr, rig.folder(), name, -1, -1);
    SamplerNode unlinked(nullptr, rig.folder(), other, -1, -1);
    ASSERT_TRUE(truncated.hasSound() && unlinked.hasSound());
    ASSERT_EQ(truncate(rig.dir.file("t.wav").c_str(), 4096), 0);
    ASSERT_EQ(unlink(rig.dir.file("u.wav").c_str()), 0);
    // Half of 200000 frames is frame 100000, well past the 4096 bytes left, so the truncated clip
    // reads silence, while the unlinked clip's mapping still returns 10000.
    truncated.seek(0.5);
    unlinked.seek(0.5);
    for (int i = 0; i < 1000; ++i) {
        float l, r;
        truncated.nextFrame(l, r);
        ASSERT_EQ(l, 0.0f);
        ASSERT_EQ(r, 0.0f);
        unlinked.nextFrame(l, r);
        ASSERT_FLOAT_EQ(l, 10000 * kPerStep);
    }
}

TEST(SamplerNode, ClipsShareOneMappingPerFileAndHoldNoDescriptor)
{
    PlayerRig rig;
    const std::string a = rig.write("a.wav", pcm16(2, 1000, [](int k) { return int16_t(k); }));
    const std::string b = rig.write("b.wav", pcm16(1, 1000, [](int k) { return int16_t(k); }));
    const int mappings = MappedWav::liveCount();
    const int descriptors = openDescriptors();
    for (int round = 0; round < 1000; ++round) {
        auto first = std::make_unique<SamplerNode>(nullptr, rig.folder(), round % 2 ? a : b, -1, -1);
        auto second = std::make_unique<SamplerNode>(nullptr, rig.folder(), round % 2 ? a : b, -1, -1);
        ASSERT_TRUE(first->hasSound());
        ASSERT_EQ(first->sound()->mapping, second->sound()->mapping);
        // Two players of one file add one mapping, and the descriptor count is unchanged, so the
        // mapping keeps no descriptor open; destroying both at the round's end brings the count
        // back.
        ASSERT_EQ(MappedWav::liveCount(), mappings + 1);
        ASSERT_EQ(openDescriptors(), descriptors);
    }
    EXPECT_EQ(MappedWav::liveCount(), mappings);
    // A copy (the crossfade reader) owns nothing: the mapping goes with its owner.
    auto owner = std::make_unique<SamplerNode>(nullptr, rig.folder(), a, -1, -1);
    SamplerNode copy;
    // The copy shares the owner's sound but has no file name; clearing it leaves the owner
    // playing, and the mapping goes only when the owner does.
    copy.copyFrom(*owner);
    EXPECT_TRUE(copy.hasSound());
    EXPECT_TRUE(copy.fileName().empty());
    copy.clear();
    EXPECT_TRUE(owner->hasSound());
    owner.reset();
    EXPECT_EQ(MappedWav::liveCount(), mappings);
}
