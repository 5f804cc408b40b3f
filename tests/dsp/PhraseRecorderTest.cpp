// The phrase recorder: arming and the blink count, recording, looping with overdub, play
// and stop, a full buffer, loading WAV files, and a buffer swap while another thread renders.
#include "dsp/CountIn.h"
#include "dsp/EngineRates.h"
#include "dsp/PhraseRecorder.h"
#include "dsp/wavFile.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"
#include "util/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Keeps the recorder's capacity small for one test.
struct SmallCapacity {
    explicit SmallCapacity(int frames) { recorderFrames = frames; }
    ~SmallCapacity() { resetAudioRatesToDefaults(); }
};

// Keeps each control's state indexed by RecorderPanel::Control. sets counts only set calls, so a
// test can tell a setter from a display-only show, and the host flags mirror what the recorder
// reports to the host.
struct FakePanel : RecorderPanel {
    float values[3] = {};
    int sets[3] = {};
    bool play = false, record = false, overdub = false;
    void show(Control t, bool on) override { values[t] = on ? 1.0f : 0.0f; }
    void set(Control t, bool on) override
    {
        values[t] = on ? 1.0f : 0.0f;
        ++sets[t];
    }
    float value(Control t) const override { return values[t]; }
    void hostPlay(bool on) override { play = on; }
    void hostRecord(bool on) override { record = on; }
    void hostOverdub(bool on) override { overdub = on; }
};

// Runs frames whose input is (i, -i) for i counting from `first`; returns the outputs' left.
std::vector<float> run(PhraseRecorder& r, int frames, int first = 0)
{
    // Processing is in place, so frame[0] after process is the recorder's left output for input
    // first + i.
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        float frame[2] = {float(first + i), -float(first + i)};
        r.process(frame);
        out.push_back(frame[0]);
    }
    return out;
}

// Arms and records `frames` frames of the ramp, then ends the recording.
void recordRamp(PhraseRecorder& r, int frames)
{
    r.toggleRecord();
    while (r.state() != PhraseRecorder::kRecording)
        run(r, 1, -1000);
    run(r, frames);
    r.toggleRecord();
}

std::string pcm16(int channels, int frames, int rate = 44100)
{
    WavBytes w;
    // Builds a 16-bit PCM header (format tag 1) whose data size is frames x channels x 2 bytes.
    // Sample k holds k x 10, so 400 stereo frames reach 7990 and stay inside int16.
    w.riff().fmt(1, uint16_t(channels), uint32_t(rate), 16).text("data").u32(uint32_t(frames * channels * 2));
    for (int i = 0; i < frames * channels; ++i)
        w.u16(uint16_t(int16_t(i * 10)));
    return w.bytes;
}

}  // namespace

TEST(PhraseRecorder, RecordingStartsWithTheFifthBlinkPeriod)
{
    resetAudioRatesToDefaults();
    PhraseRecorder r;
    EXPECT_EQ(r.toggleRecord(), 1);
    EXPECT_EQ(r.halfBeat, 11025);
    const int beat = 2 * r.halfBeat + 1;  // 22051 frames
    EXPECT_EQ(beat, 22051);
    run(r, 1);
    EXPECT_EQ(r.blinkPicture(), 1);
    // Frames 1 .. halfBeat keep picture 1; the picture changes on frame halfBeat + 1 = 11026.
    run(r, r.halfBeat - 1);
    EXPECT_EQ(r.blinkPicture(), 1);
    run(r, 1);
    EXPECT_EQ(r.blinkPicture(), 2);
    // Frames 0 .. 4 x beat - 1 are the four blink periods; the fifth starts recording.
    run(r, 4 * beat - (r.halfBeat + 1));
    EXPECT_EQ(r.state(), PhraseRecorder::kArmed);
    run(r, 1, 4 * beat);
    EXPECT_EQ(r.state(), PhraseRecorder::kRecording);
    run(r, 10, 4 * beat + 1);
    EXPECT_EQ(r.recordedCount(), 10);
    // The buffer interleaves left and right, so frame n's left sample is buffer[2n].
    EXPECT_EQ(r.buffer()[0], float(4 * beat + 1));
    EXPECT_EQ(r.buffer()[1], -float(4 * beat + 1));
}

TEST(PhraseRecorder, EndingARecordingLoopsItWithOverdub)
{
    resetAudioRatesToDefaults();
    FakePanel panel;
    CountIn countIn;
    PhraseRecorder r;
    r.setPanel(&panel);
    r.setCountIn(&countIn);
    countIn.start(CountIn::kRecorder);
    r.beatsBeforeRecording = 0;
    recordRamp(r, 100);
    EXPECT_EQ(r.state(), PhraseRecorder::kPlaying);
    EXPECT_EQ(r.playLength(), 100);
    EXPECT_TRUE(r.overdub());
    // Ending the recording also stops the count-in that was started for the recorder.
    EXPECT_FALSE(countIn.active());
    EXPECT_EQ(panel.values[RecorderPanel::kPlay], 1.0f);
    EXPECT_EQ(panel.values[RecorderPanel::kRecord], 0.0f);
    EXPECT_EQ(panel.values[RecorderPanel::kOverdub], 1.0f);
    EXPECT_TRUE(panel.play);
    EXPECT_FALSE(panel.record);
    // At full gain the loop adds to the input and, with overdub, keeps the sum.
    r.gain = 1.0f;
    // The loop holds 0 .. 99, so with input 1 the first pass outputs 1 + i, and overdub writes
    // that sum back. The second pass, with silent input, plays the summed loop.
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        float frame[2] = {1.0f, 0.0f};
        r.process(frame);
        first.push_back(frame[0]);
    }
    for (int i = 0; i < 100; ++i) {
        ASSERT_FLOAT_EQ(first[i], 1.0f + float(i));
        float frame[2] = {0.0f, 0.0f};
        r.process(frame);
        ASSERT_NEAR(frame[0], 1.0f + float(i), 1e-3f) << i;  // the gain barely moved from 1
    }
    // Overdub off: the loop repeats without taking the input.
    r.setLoop(false);
    EXPECT_EQ(panel.sets[RecorderPanel::kOverdub], 1);
    EXPECT_FALSE(panel.overdub);
    const std::vector<float> a = run(r, 100, 0);
    const std::vector<float> b = run(r, 100, 0);
    // With no input taken, two passes over the same loop must match; the loose tolerance allows
    // for the gain still moving.
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR(a[i], b[i], 1e-2f);
}

TEST(PhraseRecorder, StopSilencesAtOncePlayFadesOut)
{
    resetAudioRatesToDefaults();
    FakePanel panel;
    PhraseRecorder r;
    r.setPanel(&panel);
    r.beatsBeforeRecording = 0;
    recordRamp(r, 1000);
    r.setLoop(false);
    for (int i = 0; i < 2000; ++i)
        run(r, 1, 0);
    // Play while playing: the target goes to 0 and the loop fades over about 100 frames.
    const float before = r.gain;
    r.togglePlay();
    EXPECT_EQ(r.state(), PhraseRecorder::kStopped);
    EXPECT_EQ(r.gainTarget(), 0.0f);
    EXPECT_EQ(panel.sets[RecorderPanel::kOverdub], 2);  // setLoop, then play's own setter
    run(r, 100);
    // The gain falls by a factor of 0.99 per frame toward the zero target, so after 100 frames it
    // is before x 0.99^100, about 0.366 x before.
    EXPECT_NEAR(r.gain, before * std::pow(0.99f, 100.0f), 1e-4f);
    EXPECT_GT(r.playLength(), 0);  // still there, cycling silently
    // Play again, then stop: silent at the next frame.
    r.togglePlay();
    EXPECT_EQ(r.state(), PhraseRecorder::kPlaying);
    // Play starts the loop again from its first frame.
    EXPECT_EQ(r.position(), 0);
    run(r, 500);
    // The play toggle is forced on by hand so that stop finds it on. stop then calls set once for
    // play and never for record, which was off.
    panel.values[RecorderPanel::kPlay] = 1.0f;
    r.stop();
    EXPECT_EQ(panel.sets[RecorderPanel::kPlay], 1);  // only toggles that were on are set
    EXPECT_EQ(panel.sets[RecorderPanel::kRecord], 0);
    float frame[2] = {0.25f, 0.5f};
    r.process(frame);
    // After stop the input passes through unchanged, and the loop is gone.
    EXPECT_EQ(frame[0], 0.25f);
    EXPECT_EQ(frame[1], 0.5f);
    EXPECT_EQ(r.playLength(), 0);
}

// With 1000 frames of capacity, frames 0 .. 998 leave room, frame 999 fills the buffer, and later
// frames are dropped. Processing only raises a request; takeFullRequest reads and clears it, and
// toggleRecord then ends the recording into a 1000-frame loop.
TEST(PhraseRecorder, AFullBufferEndsTheRecordingOnTheMainThread)
{
    SmallCapacity small(1000);
    PhraseRecorder r;
    ASSERT_EQ(r.capacity(), 1000);
    r.beatsBeforeRecording = 0;
    r.toggleRecord();
    while (r.state() != PhraseRecorder::kRecording)
        run(r, 1, -1);
    run(r, 999);
    EXPECT_FALSE(r.takeFullRequest());
    run(r, 500, 999);  // the last frame fills it; nothing is written past it
    EXPECT_EQ(r.recordedCount(), 1000);
    EXPECT_EQ(r.buffer()[2 * 999], 999.0f);
    EXPECT_TRUE(r.takeFullRequest());
    EXPECT_FALSE(r.takeFullRequest());
    EXPECT_EQ(r.toggleRecord(), 0);
    EXPECT_EQ(r.playLength(), 1000);
    EXPECT_EQ(r.state(), PhraseRecorder::kPlaying);
}

TEST(PhraseRecorder, LoadsOnlySixteenBitMonoOrStereo)
{
    // A capacity of 150 means long.wav, with 400 frames, loads only its first 150.
    SmallCapacity small(150);
    TempDir dir;
    WavBytes corrupt;
    corrupt.text("RIFF").u32(0).text("WAVX");
    WavBytes eight;
    eight.riff().fmt(1, 1, 44100, 8).text("data").u32(4).raw(std::string("\x00\x80\xff\x10", 4));
    WavBytes twentyFour;
    twentyFour.riff().fmt(1, 2, 44100, 24).text("data").u32(6).raw(std::string(6, '\x01'));
    WavBytes floats;
    floats.riff().fmt(3, 2, 44100, 32).text("data").u32(8).raw(std::string(8, '\x00'));
    struct Case {
        const char* name;
        std::string bytes;
        int frames;  // -1: refused, nothing changed
    };
    const Case cases[] = {
        {"mono.wav", pcm16(1, 100), 100},   {"stereo.wav", pcm16(2, 100), 100}, {"long.wav", pcm16(2, 400), 150},
        {"eight.wav", eight.bytes, -1},     {"deep.wav", twentyFour.bytes, -1}, {"float.wav", floats.bytes, -1},
        {"corrupt.wav", corrupt.bytes, -1}, {"missing.wav", "", -1},
    };
    for (const Case& c : cases) {
        PhraseRecorder r;
        r.beatsBeforeRecording = 0;
        recordRamp(r, 20);
        // Every case except missing.wav gets a file on disk, so that one case loads a path that
        // does not exist.
        if (c.frames != -1 || std::string(c.name) != "missing.wav")
            dir.write(c.name, c.bytes);
        EXPECT_EQ(r.loadWav(dir.file(c.name)), c.frames) << c.name;
        // A refused file leaves the 20-frame loop in place and still playing.
        if (c.frames < 0) {
            EXPECT_EQ(r.playLength(), 20) << c.name;
            EXPECT_EQ(r.state(), PhraseRecorder::kPlaying) << c.name;
            continue;
        }
        EXPECT_EQ(r.playLength(), c.frames) << c.name;
        EXPECT_EQ(r.position(), 0);
        // A successful load rewinds to position 0 and leaves the recorder stopped.
        EXPECT_EQ(r.state(), PhraseRecorder::kStopped);
        const bool mono = std::string(c.name) == "mono.wav";
        // Sample k of the file holds k x 10; a mono sample fills both channels.
        const int frame = 42;
        // Samples are scaled by 1/32768. For stereo, frame 42's left is sample 84, giving 840 /
        // 32768; for mono, sample 42 (420 / 32768) goes to both channels.
        EXPECT_FLOAT_EQ(r.buffer()[2 * frame], (mono ? frame : 2 * frame) * 10 / 32768.0f) << c.name;
        EXPECT_FLOAT_EQ(r.buffer()[2 * frame + 1], (mono ? frame : 2 * frame + 1) * 10 / 32768.0f) << c.name;
    }
}

// After 60 frames of a 100-frame loop, a 20-frame file is loaded. Over 100 frames of play (five
// laps of the new loop), the position must stay below 20 on every frame.
TEST(PhraseRecorder, AShorterLoopWrapsEvenWhenThePositionIsPastIt)
{
    SmallCapacity small(200);
    TempDir dir;
    dir.write("short.wav", pcm16(2, 20));
    PhraseRecorder r;
    r.beatsBeforeRecording = 0;
    recordRamp(r, 100);
    run(r, 60);
    ASSERT_EQ(r.position(), 60);
    ASSERT_EQ(r.loadWav(dir.file("short.wav")), 20);
    r.togglePlay();
    for (int i = 0; i < 100; ++i) {
        run(r, 1);
        ASSERT_LT(r.position(), 20);
    }
}

TEST(PhraseRecorder, ExportWritesExactlyTheLoop)
{
    SmallCapacity small(500);
    TempDir dir;
    PhraseRecorder r;
    // Export fails when nothing has been recorded.
    EXPECT_FALSE(r.exportLoop(dir.file("empty.wav"), 44100));
    r.beatsBeforeRecording = 0;
    r.toggleRecord();
    while (r.state() != PhraseRecorder::kRecording)
        run(r, 1);
    for (int i = 0; i < 321; ++i) {
        float frame[2] = {0.5f, -0.25f};
        r.process(frame);
    }
    r.toggleRecord();
    ASSERT_TRUE(r.exportLoop(dir.file("loop.wav"), 44100));
    WavReadFile wav(dir.file("loop.wav"));
    EXPECT_EQ(wav.frameCount(), 321);
    EXPECT_EQ(wav.channelCount(), 2);
    int16_t first[2];
    wav.read(first, 2);
    // Export writes 16-bit samples scaled by 32768: 0.5 gives 16384 and -0.25 gives -8192.
    EXPECT_EQ(first[0], 16384);
    EXPECT_EQ(first[1], -8192);
}

// The audio thread renders 256-frame chunks under engineLock, which the recorder is also given.
// Meanwhile the main thread resizes through capacities from 7 to 100000 frames and toggles
// recording. Each resize must take the new capacity, and the recorded count must not end above the
// capacity.
TEST(PhraseRecorder, BufferSwapsSafelyWhileAnotherThreadRenders)
{
    resetAudioRatesToDefaults();
    Mutex engineLock;
    PhraseRecorder r;
    r.setEngineLock(&engineLock);
    r.beatsBeforeRecording = 0;
    r.toggleRecord();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        while (!done.load()) {
            std::lock_guard<Mutex> lock(engineLock);
            for (int i = 0; i < 256; ++i) {
                float frame[2] = {0.1f, 0.1f};
                r.process(frame);
            }
        }
    });
    const int sizes[] = {4096, 100, 100000, 7};
    for (int round = 0; round < 40; ++round) {
        // resize reads the global recorderFrames, which SmallCapacity also relies on at
        // construction.
        recorderFrames = sizes[round % 4];
        r.resize();
        EXPECT_EQ(r.capacity(), recorderFrames);
        r.toggleRecord();
        std::this_thread::yield();
    }
    done.store(true);
    audio.join();
    // Restores the global capacity so later tests see the default size.
    resetAudioRatesToDefaults();
    EXPECT_LE(r.recordedCount(), r.capacity());
}
