/*
 * Tests the WAV writer and reader: header sizes filled in on close, float clamping, fixed error
 * messages, chunk skipping, reads bounded by the file, broken files, FIFOs and full disks. Test
 * files are either built byte by byte with WavBytes or written by WavOutFile into a TempDir, then
 * read back with WavReadFile. Round trips are also checked against libsndfile when the build
 * defines TESSARO_HAVE_SNDFILE. errorOf turns a reader's constructor exception into its message,
 * so whole error strings can be compared.
 */
#include "dsp/wavFile.h"

#include "support/FifoGuard.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"
#include "support/WavOnDisk.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#ifdef TESSARO_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

// Returns the reader's exception message, or an empty string when the file opened without error.
// An unexpected success therefore shows up as a mismatch against the expected message.
std::string errorOf(const std::string& path)
{
    try {
        WavReadFile reader(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Encodes each sample as two little-endian bytes. For example, 100 becomes 0x64 0x00 and -100
// becomes 0x9C 0xFF.
std::string sampleBytes(std::initializer_list<int16_t> samples)
{
    std::string b;
    for (int16_t s : samples) {
        b.push_back(static_cast<char>(s & 0xFF));
        b.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
    return b;
}

} // namespace

TEST(WavWriter, HeaderSizesFilledOnClose)
{
    TempDir dir;
    const std::string path = dir.file("out.wav");
    {
        WavOutFile out(path, 44100, 16, 2);
        std::vector<int16_t> samples(200, 1234);
        out.write(samples.data(), 200);
    }
    const std::string bytes = dir.read("out.wav");
    // 200 16-bit samples make 400 data bytes plus a 44-byte header: 444 bytes in all. The RIFF
    // size at offset 4 is the file size minus 8, which is 436, and the data size at offset 40 is
    // 400.
    ASSERT_EQ(bytes.size(), 444u);
    auto le32 = [&](size_t at) {
        // Casting to uint8_t first stops a negative char from sign-extending into the upper bits.
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
               uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(le32(4), 436u);
    EXPECT_EQ(le32(40), 400u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
}

TEST(WavWriter, FloatsClampToSixteenBits)
{
    TempDir dir;
    const std::string path = dir.file("f.wav");
    {
        WavOutFile out(path, 48000, 16, 1);
        const float values[] = {1.0f, -1.0f, 0.5f, 2.0f, -3.0f, 0.0f};
        out.writeFloats(values, 6);
    }
    WavReadFile in(path);
    int16_t back[6];
    ASSERT_EQ(in.read(back, 6), 6);
    // 1.0 and 2.0 both end at 32767, and -1.0 and -3.0 both end at -32768. 0.5 reads back as
    // 16384.
    EXPECT_EQ(back[0], 32767);
    EXPECT_EQ(back[1], -32768);
    EXPECT_EQ(back[2], 16384);
    EXPECT_EQ(back[3], 32767);
    EXPECT_EQ(back[4], -32768);
    EXPECT_EQ(back[5], 0);
}

TEST(WavWriter, ErrorsHaveFixedMessages)
{
    try {
        WavOutFile out("/nonexistent-folder/x.wav", 44100, 16, 1);
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error : Unable to open file \"/nonexistent-folder/x.wav\" for writing.");
    }
    TempDir dir;
    WavOutFile out(dir.file("w.wav"), 44100, 16, 1);
    const char bytes[] = {1, 2};
    try {
        // writeBytes on a 16-bit file must throw with its fixed message instead of writing.
        out.writeBytes(bytes, 2);
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error: WavOutFile::write(const char*, int) accepts only 8bit samples.");
    }
}

// Round trips through our writer, read back by our reader and by an independent reader.
TEST(WavRoundTrip, EightAndSixteenBitMonoAndStereo)
{
    struct Case {
        int bits;
        int channels;
    };
    for (const Case c : {Case{16, 1}, Case{16, 2}, Case{8, 1}, Case{8, 2}}) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit, " << c.channels << " channel(s)");
        TempDir dir;
        const std::string path = dir.file("rt.wav");
        std::vector<int16_t> samples;
        for (int i = 0; i < 300 * c.channels; ++i)
            samples.push_back(static_cast<int16_t>((i * 977) % 65536 - 32768));
        {
            WavOutFile out(path, 22050, c.bits, c.channels);
            out.write(samples.data(), static_cast<int>(samples.size()));
        }
        // 8-bit keeps only the high byte.
        auto expected = [&](int16_t s) { return c.bits == 8 ? static_cast<int16_t>((s >> 8) * 256) : s; };

        WavReadFile in(path);
        EXPECT_EQ(in.channelCount(), c.channels);
        EXPECT_EQ(in.bitsPerSample(), c.bits);
        EXPECT_EQ(in.frameCount(), 300);
        // The buffer is ten samples larger than the data, so the read must stop at the end of the
        // data chunk and report exactly the sample count.
        std::vector<int16_t> back(samples.size() + 10);
        ASSERT_EQ(in.read(back.data(), static_cast<int>(back.size())), static_cast<int>(samples.size()));
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(back[i], expected(samples[i])) << "sample " << i;

#ifdef TESSARO_HAVE_SNDFILE
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.samplerate, 22050);
        EXPECT_EQ(info.frames, 300);
        // libsndfile reads the file as shorts independently, so its output must match the same
        // expected values as our reader's.
        std::vector<short> independent(samples.size());
        EXPECT_EQ(sf_read_short(file, independent.data(), static_cast<sf_count_t>(independent.size())),
                  static_cast<sf_count_t>(samples.size()));
        sf_close(file);
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(independent[i], expected(samples[i])) << "sample " << i;
#endif
    }
}

TEST(WavReader, EightBitValues)
{
    TempDir dir;
    // 8-bit data is unsigned: each byte maps to (byte - 128) * 256. So 0x00 gives -32768, 0x80
    // gives 0, and 0xFF gives 127 * 256 = 32512.
    dir.write("8.wav", WavBytes().riff().fmt(1, 1, 8000, 8).text("data").u32(3).raw(std::string("\x00\x80\xff", 3)).bytes);
    WavReadFile in(dir.file("8.wav"));
    int16_t s[4];
    ASSERT_EQ(in.read(s, 4), 3);
    EXPECT_EQ(s[0], -32768);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 32512);
}

TEST(WavReader, SkipsExtensionsAndOddChunks)
{
    TempDir dir;
    // fmt of length 18, then a LIST chunk of odd length with its pad byte, then data.
    dir.write("x.wav", WavBytes()
                           .riff()
                           .fmt(1, 1, 44100, 16, 18)
                           .text("LIST").u32(3).raw(std::string("abc\0", 4))
                           .text("data").u32(4).raw(sampleBytes({100, -100}))
                           .bytes);
    WavReadFile in(dir.file("x.wav"));
    int16_t s[2];
    ASSERT_EQ(in.read(s, 2), 2);
    EXPECT_EQ(s[0], 100);
    EXPECT_EQ(s[1], -100);
    // A start position is counted from the first sample, wherever the data chunk begins.
    ASSERT_EQ(in.read(s, 1, 1), 1);
    EXPECT_EQ(s[0], -100);
    float f[2];
    WavReadFile again(dir.file("x.wav"));
    ASSERT_EQ(again.readFloats(f, 2), 2);
    // readFloats scales by 1/32768, so 100 reads as 100 / 32768.
    EXPECT_FLOAT_EQ(f[0], 100 / 32768.0f);
}

TEST(WavReader, NeverReadsPastTheFile)
{
    TempDir dir;
    // The header claims a huge data chunk; the file holds two samples and trailing bytes
    // are not samples of a following chunk.
    dir.write("big.wav", WavBytes().riff().fmt(1, 1, 44100, 16).text("data").u32(0x7FFFFFF0).raw(sampleBytes({7, 8})).bytes);
    WavReadFile in(dir.file("big.wav"));
    // The frame count comes from the bytes actually present, not from the header's claim.
    EXPECT_EQ(in.frameCount(), 2);
    std::vector<int16_t> s(1000);
    EXPECT_EQ(in.read(s.data(), 1000), 2);
    // A second read at the end of the file returns 0, and so does a read starting far past the
    // end.
    EXPECT_EQ(in.read(s.data(), 1000), 0);
    EXPECT_EQ(in.read(s.data(), 10, 500000), 0);
}

TEST(WavReader, BrokenFilesGiveFixedErrors)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* suffix; // after "File \"<path>\" "
    };
    // Malformed structure all gives the one corrupt-file message. A well-formed header with a
    // sample format the reader lacks (float, 24-bit) gives the unsupported-encoding message
    // instead.
    const Case cases[] = {
        {"empty", "", "is corrupt or not a WAV file"},
        {"truncated header", WavBytes().riff().bytes.substr(0, 10), "is corrupt or not a WAV file"},
        {"not RIFF", WavBytes().text("RIFX").u32(0).text("WAVE").bytes, "is corrupt or not a WAV file"},
        {"ends before data", WavBytes().riff().fmt(1, 1, 44100, 16).bytes, "is corrupt or not a WAV file"},
        {"data before fmt", WavBytes().riff().text("data").u32(2).raw(sampleBytes({1})).bytes, "is corrupt or not a WAV file"},
        {"chunk id outside range", WavBytes().riff().text("f\x01t ").u32(16).bytes, "is corrupt or not a WAV file"},
        {"skip past end", WavBytes().riff().text("LIST").u32(0xFFFFFFF0).bytes, "is corrupt or not a WAV file"},
        {"block align 0", WavBytes().riff().fmt(1, 1, 44100, 16, 16, 0).text("data").u32(2).raw(sampleBytes({1})).bytes,
         "is corrupt or not a WAV file"},
        {"float format", WavBytes().riff().fmt(3, 1, 44100, 32).text("data").u32(4).raw("abcd").bytes, "uses unsupported encoding."},
        {"24-bit", WavBytes().riff().fmt(1, 1, 44100, 24).text("data").u32(3).raw("abc").bytes, "uses unsupported encoding."},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("broken.wav");
        // The same path is rewritten for every case, so each case reads only its own bytes.
        dir.write("broken.wav", c.bytes);
        EXPECT_EQ(errorOf(path), "File \"" + path + "\" " + c.suffix) << c.what;
    }
    EXPECT_EQ(errorOf(dir.file("missing.wav")), "Error : Unable to open file \"" + dir.file("missing.wav") + "\" for reading.");
}

// A FIFO named like a sound is refused at once with its own message; a plain open would
// wait for a writer for ever.
TEST(WavReader, AFifoIsRefusedAtOnceAsNotAPlainFile)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe.wav");
    // mkfifo must succeed for the test to mean anything. The error is captured inside the callback
    // so it can be checked after endsWithoutAWriter returns.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_TRUE(endsWithoutAWriter(fifo, [&] { error = errorOf(fifo); })) << "the reader waited for a writer";
    EXPECT_EQ(error, fifo + ": not a plain file");
}

// A disk that fills up while a file is written (a small file system, or a file size limit
// that ends a write in the middle of a frame): the header's data size is exactly the sample
// bytes in the file, in whole frames, libsndfile reads that many frames, and they are the
// first ones written.
TEST(WavWriter, AFullDiskLeavesAHeaderThatCountsTheBytesInTheFile)
{
    enum class Disk { Small, SizeLimit };
    enum class Call { Write, WriteFloats };
    struct Case {
        const char* what;
        Disk disk;
        int bits, channels;
        Call call;
        int piece;  // samples per call
    };
    const Case cases[] = {
        {"small writes on a full file system", Disk::Small, 16, 2, Call::Write, 100},
        {"large writes on a full file system", Disk::Small, 16, 2, Call::Write, 1 << 16},
        {"floats on a full file system", Disk::Small, 16, 2, Call::WriteFloats, 1000},
        {"small writes stopped mid-frame", Disk::SizeLimit, 16, 2, Call::Write, 100},
        {"a large write stopped mid-frame", Disk::SizeLimit, 16, 2, Call::Write, 1 << 16},
        {"8-bit stereo stopped mid-frame", Disk::SizeLimit, 8, 2, Call::Write, 333},
        {"16-bit mono stopped mid-sample", Disk::SizeLimit, 16, 1, Call::Write, 100},
    };
    // 64 KiB is the size of the small file system.
    constexpr int kDiskKiB = 64;
    // The size limit allows the 44-byte header plus 10001 data bytes. The odd count makes the
    // limit fall in the middle of a 16-bit sample, and in the middle of a frame for both 16-bit
    // and 8-bit stereo.
    constexpr rlim_t kLimitBytes = 44 + 10001;
    // Each sample depends only on its absolute index, so the surviving bytes can be checked
    // against where they sit in the file.
    auto sampleAt = [](int64_t i) { return int16_t((i * 7919) % 65536 - 32768); };
    std::string notRun;  // why the small file system rows did not run
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::optional<SmallDisk> disk;
        std::string path = dir.file("out.wav");
        if (c.disk == Disk::Small) {
            disk.emplace(dir.file("disk"), kDiskKiB);
            // When the small file system cannot be mounted, its rows are skipped and the reason is
            // kept for the skip message at the end.
            if (!disk->mounted()) {
                notRun = disk->reason();
                continue;
            }
            path = dir.file("disk/out.wav");
        }
        bool failureReported = false;
        {
            std::optional<FileSizeLimit> limit;
            if (c.disk == Disk::SizeLimit)
                limit.emplace(kLimitBytes);
            WavOutFile out(path, 44100, c.bits, c.channels);
            std::vector<int16_t> samples(size_t(c.piece));
            std::vector<float> floats(size_t(c.piece));
            // Far more than the disk holds.
            for (int64_t at = 0; at < 4 * 1024 * kDiskKiB && !failureReported; at += c.piece) {
                for (int i = 0; i < c.piece; ++i) {
                    samples[size_t(i)] = sampleAt(at + i);
                    floats[size_t(i)] = float(samples[size_t(i)]) / 32768.0f;
                }
                try {
                    if (c.call == Call::Write)
                        out.write(samples.data(), c.piece);
                    else
                        out.writeFloats(floats.data(), c.piece);
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "Error while writing to a wav file.");
                    failureReported = true;
                }
            }
            // A later write is refused too: the file keeps the samples before the failure.
            if (failureReported) {
                EXPECT_THROW(out.write(samples.data(), 2), std::runtime_error);
            }
            // The failure may only surface when close flushes the data, so close is caught as
            // well. Either place counts as the failure being reported.
            try {
                out.close();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Error while writing to a wav file.");
                failureReported = true;
            }
            EXPECT_TRUE(failureReported);
            // This is checked while the limit still applies, before the file and the limit go out
            // of scope.
            EXPECT_EQ(int64_t(out.bytesWritten()), WavOnDisk(path).bytesAfterHeader);
        }
        const WavOnDisk wav(path);
        ASSERT_TRUE(wav.readable);
        EXPECT_EQ(int64_t(wav.dataSize), wav.bytesAfterHeader);
        // The RIFF size is the data size plus the 36 header bytes that follow the RIFF size field.
        EXPECT_EQ(wav.riffSize, wav.dataSize + 36);
        ASSERT_EQ(wav.blockAlign, c.bits * c.channels / 8);
        // The data size must cover whole frames only, even when the write stopped mid-frame.
        EXPECT_EQ(wav.dataSize % uint32_t(wav.blockAlign), 0u);
        EXPECT_GT(wav.dataSize, 0u);
        const long long frames = sndfileReadableFrames(path);
        // A result of -2 skips the libsndfile comparison. Otherwise libsndfile must read exactly
        // the frames the header counts.
        if (frames != -2) {
            EXPECT_EQ(frames, (long long)(wav.dataSize / uint32_t(wav.blockAlign)));
        }
        const int bytesPerSample = c.bits / 8;
        for (int64_t i = 0; i < int64_t(wav.samples.size()) / bytesPerSample; ++i) {
            const int16_t s = sampleAt(i);
            // 8-bit bytes hold the high byte offset by 128, so -32768 is stored as 0. 16-bit
            // samples are stored little-endian.
            const std::string expected = c.bits == 8 ? std::string(1, char((s >> 8) + 128))
                                                     : std::string{char(s & 0xFF), char((s >> 8) & 0xFF)};
            ASSERT_EQ(wav.samples.substr(size_t(i * bytesPerSample), size_t(bytesPerSample)), expected) << "sample " << i;
        }
    }
    // The test is reported as skipped only after every size-limit row has run and passed its
    // checks.
    if (!notRun.empty())
        GTEST_SKIP() << "the size limit rows passed; the small file system rows did not run: " << notRun;
}
