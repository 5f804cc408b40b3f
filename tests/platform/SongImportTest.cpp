// Song import: formats, rates and channel counts to 16-bit stereo at the engine rate; the
// progress texts; broken inputs; the source left as it was; the worker's queue.
#include "platform/SongImport.h"

#include "dsp/wavFile.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace {

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A temporary of the import's output left beside it.
bool temporaryBeside(const std::string& target) {
  // Splits the path at its last '/': for "<dir>/_clipboard.wav" the folder is "<dir>" and the name
  // is "_clipboard.wav".
  const std::string folder = target.substr(0, target.rfind('/'));
  const std::string name = target.substr(target.rfind('/') + 1);
  // Counts an entry only if it starts with the output's name and is also an atomic-write temporary
  // or the name plus ".part", so leftover scratch files from a conversion are caught.
  for (const std::string& entry : listDirectoryAtPath(folder, false))
    if (entry.compare(0, name.size(), name) == 0 && (isAtomicTemporaryName(entry) || entry == name + ".part"))
      return true;
  return false;
}

}  // namespace

TEST(SongImport, ConvertsEveryFormatToSixteenBitStereoAtTheEngineRate) {
  struct Case {
    const char* name;
    int format, rate, channels, targetRate;
  };
  // The cases mix sample encodings (8-, 16- and 24-bit, float, FLAC, Vorbis), rates above, below
  // and equal to the target, and one, two and six channels.
  const Case cases[] = {
      {"stereo48k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 44100},
      {"mono22k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 44100},
      {"eight.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1, 44100},
      {"deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, 44100},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 48000},
      {"lossless.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100},
      {"lossy.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 44100},
      {"song.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 32000, 2, 96000},
      {"surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6, 48000},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Integer arithmetic gives, for 48000 Hz, 48000 * 3 / 2 = 72000 frames.
    const int frames = c.rate * 3 / 2;  // 1.5 s: several chunks
    const std::string source = dir.file(c.name);
    writeToneFile(source, c.format, c.rate, c.channels, frames);
    // The source is read before conversion so its bytes can be compared afterwards.
    const std::string before = readBytes(source);
    const std::string target = dir.file("_clipboard.wav");
    std::string reason;
    // A null progress callback means no progress texts are produced; on failure the reason is
    // printed.
    ASSERT_TRUE(transcodeToWav(source, target, c.targetRate, nullptr, reason)) << reason;

    const DecodedWav d(target);
    EXPECT_EQ(d.rate, c.targetRate);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.bits, 16);
    // The output length scales by the rate ratio: for stereo48k, 72000 * 44100 / 48000 = 66150
    // frames.
    const double expected = double(frames) * c.targetRate / c.rate;
    // Ceiling division gives the number of import chunks; the tolerance allows one frame of
    // rounding per chunk plus one more.
    const int chunks = (frames + kImportChunkFrames - 1) / kImportChunkFrames;
    EXPECT_NEAR(d.frames(), expected, chunks + 1.0);
    // The written tone is measured at 1 kHz on both channels, within 2 Hz, so resampling kept the
    // pitch.
    EXPECT_NEAR(d.frequency(0), 1000.0, 2.0);
    EXPECT_NEAR(d.frequency(1), 1000.0, 2.0);
    // Mono goes to both channels; of more, the first two are kept (0.5 and 0.25 loud).
    EXPECT_NEAR(d.peak(0), 0.5, 0.03);
    // A mono source is expected at 0.5 on the right channel too; a source with two or more
    // channels keeps its second channel at 0.25.
    EXPECT_NEAR(d.peak(1), c.channels == 1 ? 0.5 : 0.25, 0.03);
    EXPECT_EQ(readBytes(source), before) << "the source was changed";
    EXPECT_FALSE(temporaryBeside(target));
  }
}

// When the rate already matches and the samples are 16-bit, the samples are compared exactly, so
// no resampling or requantising step may alter them.
TEST(SongImport, SameRateSixteenBitIsCopiedSampleForSample) {
  TempDir dir;
  const std::string source = dir.file("in.wav");
  writeToneFile(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 40000);
  std::string reason;
  ASSERT_TRUE(transcodeToWav(source, dir.file("out.wav"), 48000, nullptr, reason)) << reason;
  const DecodedWav in(source), out(dir.file("out.wav"));
  EXPECT_EQ(out.samples, in.samples);
}

TEST(SongImport, ProgressStartsAtZeroGrowsPerChunkAndStaysBelowHundred) {
  TempDir dir;
  const std::string source = dir.file("long.wav");
  const int frames = kImportChunkFrames * 300 + 5;  // 301 chunks: the last share rounds to 100
  writeToneFile(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, frames);
  std::vector<int> percents;
  std::string reason;
  ASSERT_TRUE(transcodeToWav(
      source, dir.file("out.wav"), 44100,
      [&](const std::string& text) {
        // The prefix "transcoding file: " is 18 characters long, so substr(18) starts at the
        // number and stoi stops at the '%'.
        ASSERT_EQ(text.rfind("transcoding file: ", 0), 0u) << text;
        ASSERT_EQ(text.back(), '%');
        percents.push_back(std::stoi(text.substr(18)));
      },
      reason))
      << reason;
  // One text per chunk read, and one before the final empty read.
  ASSERT_EQ(percents.size(), 302u);
  // Together these checks require a sequence that starts at 0, never goes down, and ends at 99:
  // the final text never reaches 100.
  EXPECT_EQ(percents.front(), 0);
  for (size_t i = 1; i < percents.size(); ++i) EXPECT_GE(percents[i], percents[i - 1]);
  EXPECT_LT(percents.back(), 100);
  EXPECT_GE(percents.back(), 99);
}

TEST(SongImport, BrokenInputsFailWithAReasonAndLeaveNoFile) {
  TempDir dir;
  // A real FLAC cut in half.
  writeToneFile(dir.file("whole.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 200000);
  const std::string flac = readBytes(dir.file("whole.flac"));
  // The first half of a valid FLAC file: the header parses but the data ends early.
  dir.write("cut.flac", flac.substr(0, flac.size() / 2));
  // A fixed seed makes the noise the same on each run; char() keeps the low byte of each draw.
  std::mt19937 random(7);
  std::string noise(50000, '\0');
  for (char& b : noise) b = char(random());
  dir.write("noise.wav", noise);
  const std::string pcm(4000, '\x10');
  // These headers differ from one another only in the channel count or rate: rate 0, rate 1 and
  // zero channels, each followed by 4000 PCM bytes.
  dir.write("rate0.wav",
            WavBytes().riff().fmt(1, 2, 0, 16).text("data").u32(4000).raw(pcm).bytes);
  dir.write("rate1.wav",
            WavBytes().riff().fmt(1, 1, 1, 16).text("data").u32(4000).raw(pcm).bytes);
  dir.write("nochannels.wav",
            WavBytes().riff().fmt(1, 0, 44100, 16).text("data").u32(4000).raw(pcm).bytes);
  ::mkdir(dir.file("folder.wav").c_str(), 0700);

  // Also covered: a file that does not exist and a directory whose name ends in ".wav".
  const char* broken[] = {"cut.flac", "noise.wav", "rate0.wav", "rate1.wav",
                          "nochannels.wav", "missing.wav", "folder.wav"};
  for (const char* name : broken) {
    SCOPED_TRACE(name);
    const std::string target = dir.file("_clipboard.wav");
    std::string reason;
    EXPECT_FALSE(transcodeToWav(dir.file(name), target, 44100, nullptr, reason));
    EXPECT_FALSE(reason.empty());
    // A failed conversion must leave neither the output nor any temporary beside it.
    EXPECT_FALSE(pathExists(target));
    EXPECT_FALSE(temporaryBeside(target));
  }
}

TEST(SongImport, FailedImportKeepsThePreviousClipboard) {
  TempDir dir;
  dir.write("_clipboard.wav", "old clip");
  dir.write("noise.wav", std::string(3000, 'x'));
  std::string reason;
  // The import fails on the noise file, and the existing target must keep its old contents byte
  // for byte.
  EXPECT_FALSE(transcodeToWav(dir.file("noise.wav"), dir.file("_clipboard.wav"), 44100, nullptr, reason));
  EXPECT_EQ(dir.read("_clipboard.wav"), "old clip");
}

TEST(SongImport, OversizedOutputIsRefusedBeforeWriting) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  // Resampled, this becomes 2^30 * 48000 / 8000 = 6 * 2^30 frames; at 4 bytes per 16-bit stereo
  // frame that is 24 GiB.
  info.frames = int64_t(1) << 30;  // 2^30 frames at 8 kHz to 48 kHz: far past 2 GB
  int written = 0;
  std::string reason;
  EXPECT_FALSE(transcodeOpenFile(nullptr, info, 48000, nullptr,
                                 [&](const float*, int n, std::string&) { written += n; return true; },
                                 reason));
  // The sink adds up every count it is given, so 0 shows it was never called: the refusal happens
  // before any output is produced.
  EXPECT_EQ(written, 0);
  EXPECT_NE(reason.find("larger"), std::string::npos) << reason;
}

TEST(SongImport, WorkerPostsTheTextsInOrderThenItsOutcome) {
  TempDir dir;
  writeToneFile(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 40000);
  dir.write("bad.wav", "not a sound");
  SongImport import;
  // start returns at once; waitUntilIdle blocks until the worker finishes, and drain then hands
  // over the queued events in posting order.
  ASSERT_TRUE(import.start(dir.file("a.wav"), dir.file("out.wav"), 44100, ImportPurpose::FourTrackClip));
  import.waitUntilIdle();
  std::vector<std::string> texts;
  ImportEvent last;
  import.drain([&](const ImportEvent& e) {
    if (e.kind == ImportEvent::Status) texts.push_back(e.text);
    else last = e;
  });
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "importing file from music library");
  EXPECT_EQ(texts[1], "import complete");
  EXPECT_EQ(texts[2], "transcoding file: 0%");
  // The last event that is not a status text is the outcome, and for Done its text is the output
  // path.
  EXPECT_EQ(last.kind, ImportEvent::Done);
  EXPECT_EQ(last.text, dir.file("out.wav"));

  // The same target is reused; the failure must leave the first run's 44100 Hz output in place.
  ASSERT_TRUE(import.start(dir.file("bad.wav"), dir.file("out.wav"), 44100, ImportPurpose::PasteRecorder));
  import.waitUntilIdle();
  import.drain([&](const ImportEvent& e) { last = e; });
  EXPECT_EQ(last.kind, ImportEvent::Failed);
  EXPECT_EQ(last.purpose, ImportPurpose::PasteRecorder);
  EXPECT_EQ(last.source, dir.file("bad.wav"));
  // The earlier result stays where it was.
  EXPECT_EQ(DecodedWav(dir.file("out.wav")).rate, 44100);
}
