// Rate globals, updateAudioRates and the render entry's block cutting and scope tap.
#include "dsp/AudioRender.h"
#include "dsp/EngineRates.h"
#include "platform/AudioSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each test starts from the default rates and an empty render state. It counts format-change
// notifications through a static handler, because the handler is a plain function pointer with no
// context.
class EngineRates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests overwrite rate globals such as N and SR, so both resets run before every test as
        // well as after it.
        resetAudioRatesToDefaults();
        resetAudioRenderState();
        setAudioFormatChangedHandler(&countChange);
        // Zeroed after the handler is installed, so only changes made by the test body are
        // counted.
        s_changes = 0;
    }
    void TearDown() override
    {
        setAudioFormatChangedHandler(nullptr);
        // The renderer context points at a BlockLog on the finished test's stack, and clearing it
        // keeps later tests from writing through that pointer.
        setBlockRenderFunction(nullptr, nullptr);
        resetAudioRatesToDefaults();
        resetAudioRenderState();
    }
    static void countChange() { ++s_changes; }
    static int s_changes;
};
int EngineRates::s_changes = 0;

TEST_F(EngineRates, LoadTimeValues)
{
    // Before any session the defaults give ControlSteps = 256 / 128 = 2 and tablePhasePerHz = 1024
    // / 44100.
    EXPECT_EQ(SR, 44100.0f);
    EXPECT_FLOAT_EQ(invSR, 1.0f / 44100.0f);
    EXPECT_FLOAT_EQ(tablePhasePerHz, 1024.0f / 44100.0f);
    EXPECT_EQ(N, 256);
    EXPECT_EQ(ControlSteps, 2);
    EXPECT_EQ(NStep, 128);
    EXPECT_EQ(recorderFrames, 2097152);
    EXPECT_EQ(preferredSampleRate, 44100);
    EXPECT_EQ(preferredBufferSize, 256);
}

TEST_F(EngineRates, DerivedFromGrantedRateAndBuffer)
{
    struct Case {
        double rate;
        int frames;
        int controlSteps;
        int nStep;
        int recorder;
    };
    // NStep is 128 at 44100 and 48000 and 256 at 88200 and 96000. ControlSteps is the granted
    // frames over NStep, truncated, so 470 / 128 = 3.67 gives 3 and 256 / 256 gives 1.
    // recorderFrames grows with the rate, and 88200 gives exactly twice 2097152.
    const Case cases[] = {
        {44100, 256, 2, 128, 2097152}, {48000, 256, 2, 128, 2282615}, {44100, 1024, 8, 128, 2097152},
        {44100, 128, 1, 128, 2097152}, {96000, 1024, 4, 256, 4565229}, {96000, 256, 1, 256, 4565229},
        {88200, 512, 2, 256, 4194304}, {44100, 470, 3, 128, 2097152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
        // Without this the 44100 Hz, 256-frame case would match the defaults, and updateAudioRates
        // would return false.
        N = 0;  // force a change
        HeadlessAudioSession session;
        session.grant(c.rate, c.frames);
        EXPECT_TRUE(updateAudioRates(session));
        EXPECT_EQ(SR, static_cast<float>(c.rate));
        EXPECT_EQ(N, c.frames);
        EXPECT_EQ(ControlSteps, c.controlSteps);
        EXPECT_EQ(NStep, c.nStep);
        EXPECT_EQ(recorderFrames, c.recorder);
        EXPECT_FLOAT_EQ(tablePhasePerHz, 1024.0f / SR);
        EXPECT_FLOAT_EQ(invSR, 1.0f / SR);
    }
}

TEST_F(EngineRates, UnchangedRatesDoNothing)
{
    // This overload takes a rate and a buffer duration in seconds. 256 / 44100 seconds at 44100 Hz
    // is the default 256 frames, so nothing changes and the handler is not called.
    EXPECT_FALSE(updateAudioRates(44100.0, 256.0 / 44100.0));
    EXPECT_EQ(s_changes, 0);
    EXPECT_TRUE(updateAudioRates(48000.0, 256.0 / 48000.0));
    EXPECT_EQ(s_changes, 1);
    // Applying the same values a second time is again no change and sends no notification.
    EXPECT_FALSE(updateAudioRates(48000.0, 256.0 / 48000.0));
    EXPECT_EQ(s_changes, 1);
}

TEST_F(EngineRates, UnusableSessionValuesKeepThePreviousRates)
{
    // Zero, negative and NaN values for either the rate or the buffer duration.
    const double bad[][2] = {{0.0, 0.005}, {-44100.0, 0.005}, {48000.0, 0.0}, {48000.0, -1.0}, {NAN, 0.005}, {48000.0, NAN}};
    for (const auto& b : bad) {
        EXPECT_FALSE(updateAudioRates(b[0], b[1]));
        EXPECT_EQ(SR, 44100.0f);
        EXPECT_EQ(N, 256);
        EXPECT_EQ(NStep, 128);
    }
    EXPECT_EQ(s_changes, 0);
}

// sizes records each block length in call order. nextFrame keeps counting across blocks and calls,
// so the output holds a running frame index.
struct BlockLog {
    std::vector<int> sizes;
    int nextFrame = 0;
};

// Writes the running frame index into the left channel, minus it into the right.
void loggingRenderer(void* context, float* out, int frames)
{
    auto* log = static_cast<BlockLog*>(context);
    log->sizes.push_back(frames);
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<float>(log->nextFrame);
        out[2 * i + 1] = -static_cast<float>(log->nextFrame);
        ++log->nextFrame;
    }
}

// 470 granted frames with NStep 128 give three full blocks and a last block of 470 - 384 = 86
// frames, and the blocks land contiguously in the output.
TEST_F(EngineRates, RequestIsCutIntoEngineBlocks)
{
    HeadlessAudioSession session;
    session.grant(44100, 470);
    ASSERT_TRUE(updateAudioRates(session));
    BlockLog log;
    setBlockRenderFunction(&loggingRenderer, &log);
    std::vector<float> out(2 * 470, -99.0f);
    EXPECT_EQ(audioRenderProc(470, out.data()), 0);
    EXPECT_EQ(log.sizes, (std::vector<int>{128, 128, 128, 86}));
    for (int i = 0; i < 470; ++i) {
        ASSERT_EQ(out[2 * i], static_cast<float>(i));
        ASSERT_EQ(out[2 * i + 1], -static_cast<float>(i));
    }
}

// 5000 frames exceed one pass, yet every block stays within NStep and the frame index runs
// unbroken from 0 to 4999.
TEST_F(EngineRates, RequestsBeyondTheRenderBufferAreRenderedInPasses)
{
    BlockLog log;
    setBlockRenderFunction(&loggingRenderer, &log);
    const int frames = 5000;
    std::vector<float> out(2 * frames, -99.0f);
    audioRenderProc(frames, out.data());
    int total = 0;
    for (int size : log.sizes) {
        EXPECT_LE(size, NStep);
        total += size;
    }
    EXPECT_EQ(total, frames);
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ(out[2 * i], static_cast<float>(i));
}

// The output is filled with 5.0 first, so zeros can only come from the render entry itself.
TEST_F(EngineRates, NoRendererGivesSilence)
{
    std::vector<float> out(2 * 300, 5.0f);
    audioRenderProc(300, out.data());
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

// The scope keeps the left-channel sample each time its phase passes 1 and stores it in the next
// slot of a ring of 128 entries.
TEST_F(EngineRates, ScopeTapsEveryEightPointFourFramesAcrossCallbacks)
{
    BlockLog log;
    setBlockRenderFunction(&loggingRenderer, &log);
    std::vector<float> out(2 * 10);
    audioRenderProc(10, out.data());  // frames 0..9: the phase first exceeds 1 at frame 9
    EXPECT_EQ(scopeSamples[0].load(), 9.0f);
    EXPECT_EQ(scopeSamples[1].load(), 0.0f);
    // The fractional phase left after frame 9 carries into this call, so the next tap falls on
    // frame 17 and not at a fixed offset inside the callback.
    audioRenderProc(10, out.data());  // frames 10..19: the phase carries over
    EXPECT_EQ(scopeSamples[1].load(), 17.0f);
    EXPECT_EQ(scopeSamples[2].load(), 0.0f);

    // Over a long run about one frame in 8.4 reaches the ring, which wraps after 128.
    resetAudioRenderState();
    // resetAudioRenderState does not touch the log, so the frame index is restarted by hand to
    // keep samples equal to frame numbers.
    log.nextFrame = 0;
    std::vector<float> big(2 * 1076);
    audioRenderProc(1076, big.data());
    // 1076 x 0.11952 = 128.6: exactly 128 taps, so the ring has wrapped once to index 0.
    const float last = scopeSamples[127].load();
    // Slot 127 holds the 128th tap, a frame near the end of the 1076-frame run.
    EXPECT_GT(last, 1060.0f);
    EXPECT_LT(last, 1076.0f);
}

}  // namespace
