// The application's recorder operations on a launched headless app: loading a pasted WAV,
// the transport with its count-in, a full buffer ended on the main thread, the export, the
// format change, and the four-track's status line.
#include "App.h"
#include "HeadlessRig.h"
#include "dsp/CountIn.h"
#include "dsp/PhraseRecorder.h"
#include "dsp/wavFile.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackTiming.h"
#include "support/WavBytes.h"
#include "ui/BPMButton.h"
#include "ui/Toggle.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

namespace {
// Builds a mono 16-bit PCM WAV at 44.1 kHz in memory; each frame is two bytes, so 100 frames give
// a data chunk of 200 bytes, and sample i is i * 100, so neighbouring frames differ.
std::string monoFile(int frames)
{
    WavBytes w;
    w.riff().fmt(1, 1, 44100, 16).text("data").u32(uint32_t(frames * 2));
    for (int i = 0; i < frames; ++i)
        w.u16(uint16_t(i * 100));
    return w.bytes;
}
}  // namespace

TEST(AppRecorder, PastedWavLoopsAndExportsExactly)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    rig.dir.write("mono.wav", monoFile(100));
    appLoadRecorderWav(rig.dir.file("mono.wav"));
    // Loading starts the loop playing at once, with a play length equal to the file's frame count.
    EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kPlaying);
    EXPECT_EQ(mainPhraseRecorder->playLength(), 100);
    // The buffer holds two values per frame, and the one mono sample of frame 7 must appear in
    // both.
    EXPECT_EQ(mainPhraseRecorder->buffer()[2 * 7], mainPhraseRecorder->buffer()[2 * 7 + 1]);
    ASSERT_TRUE(mainApp->exportRecorderLoop());
    // The export writes the loop to caches/_clipboard.wav, where its frame count can be read back.
    WavReadFile wav(rig.dir.file("caches/_clipboard.wav"));
    EXPECT_EQ(wav.frameCount(), 100);
    // A file the recorder does not take leaves the loop as it was.
    rig.dir.write("junk.wav", "RIFF");
    appLoadRecorderWav(rig.dir.file("junk.wav"));
    EXPECT_EQ(mainPhraseRecorder->playLength(), 100);
    appRecorderClear();
    EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kStopped);
    // After a clear there is no loop, so the export reports failure.
    EXPECT_FALSE(mainApp->exportRecorderLoop());
}

TEST(AppRecorder, RecordArmsWithTheCountInAndPlayOrClearSilenceIt)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    appRecorderToggleRecord();
    EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kArmed);
    EXPECT_TRUE(mainCountIn->active());
    EXPECT_EQ(mainCountIn->owner, CountIn::kRecorder);
    // Play while the count-in is still running for the armed recorder silences the count-in.
    appRecorderTogglePlay();
    EXPECT_FALSE(mainCountIn->active());
    appRecorderToggleRecord();
    appRecorderClear();
    EXPECT_FALSE(mainCountIn->active());
    EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kStopped);
    appSetRecorderOverdub(true);
    EXPECT_TRUE(mainPhraseRecorder->overdub());
}

TEST(AppRecorder, AFormatChangeRederivesLengthsAndReplacesTheBuffer)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    // At 60 BPM and 44100 Hz, half a beat is 30 / 60 * 44100 = 22050 samples, and a bar of four
    // beats is 240 / 60 * 44100 = 176400.
    mainApp->applyTempo(60.0f);
    EXPECT_EQ(mainCountIn->halfBeat, 22050);
    EXPECT_EQ(mainPhraseRecorder->halfBeat, 22050);
    EXPECT_FLOAT_EQ(samplesPerBar, 176400.0f);
    // The new rate is 48 kHz, with a buffer lasting 256 frames.
    ASSERT_TRUE(updateAudioRates(48000.0, 256.0 / 48000.0));
    // The recorder's buffer is replaced to fit the new rate, which stops the recorder.
    EXPECT_EQ(mainPhraseRecorder->capacity(), recorderFrames);
    EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kStopped);
    EXPECT_FLOAT_EQ(samplesPerBar, (240.0f / fourTrackBpm) * 48000.0f);
}

TEST(AppRecorder, FourTrackStatusAndImportCancel)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    ASSERT_NE(mainFourTrack, nullptr);
    appUpdateFourTrackDisplay("Importing 10%");
    EXPECT_EQ(mainFourTrack->statusText, "Importing 10%");
    EXPECT_EQ(mainFourTrack->statusFrames, 120);
    appUpdateFourTrackDisplay("done");  // the import ended: no track waits, so no clip
    // With no track waiting for an import, "done" only changes the status text.
    EXPECT_EQ(mainFourTrack->statusText, "transcode complete");
    appImportCancelled();
    EXPECT_EQ(mainFourTrack->importTrack, nullptr);
    EXPECT_TRUE(pathIsDirectory(rig.dir.file("caches/_project")));
}

namespace {
// These route the toggles to the app's recorder operations, so setValue on a toggle acts as a tap
// would.
void recordCallback(View*, const std::string&) { mainApp->recorderToggleRecord(); }
void playCallback(View*, const std::string&) { mainApp->recorderTogglePlay(); }
void overdubCallback(View* v, const std::string&) { mainApp->setRecorderOverdub(v->value() > 0.0f); }
}  // namespace

TEST(AppRecorder, AFullBufferEndsThroughTheRecordToggleOnTheMainThread)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    auto* play = new Toggle(ViewRect{});
    auto* record = new RecToggle(ViewRect{});
    auto* overdub = new Toggle(ViewRect{});
    record->setImages();
    ASSERT_NE(record->_onImage, record->_offImage);
    play->_callback = playCallback;
    record->_callback = recordCallback;
    overdub->_callback = overdubCallback;
    mainApp->setRecorderToggles(play, record, overdub);
    // With no beats before recording, arming moves to recording after a few rendered blocks.
    mainPhraseRecorder->beatsBeforeRecording = 0;
    record->setValue(1.0f);
    ASSERT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kArmed);
    // One interleaved stereo block of 256 frames.
    std::vector<float> block(2 * 256);
    while (mainPhraseRecorder->state() != PhraseRecorder::kRecording)
        appRenderAudio(block.data(), 256);
    updateRecorderProgress();
    EXPECT_EQ(record->_currentImage, record->_onImage);  // blinking while recording
    // The audio side fills the buffer to capacity but leaves the state for the main thread to
    // change.
    while (mainPhraseRecorder->recordedCount() < mainPhraseRecorder->capacity())
        appRenderAudio(block.data(), 256);
    EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kRecording);  // the audio thread only flags it
    // On the main thread the full take ends: the record toggle goes off, and play and overdub go
    // on, so the take loops at once.
    updateRecorderProgress();
    EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kPlaying);
    EXPECT_EQ(mainPhraseRecorder->playLength(), mainPhraseRecorder->capacity());
    EXPECT_EQ(record->value(), 0.0f);
    EXPECT_EQ(play->value(), 1.0f);
    EXPECT_EQ(overdub->value(), 1.0f);
    // The toggles are detached so the app keeps no pointers to them after the test.
    mainApp->setRecorderToggles(nullptr, nullptr, nullptr);
}

TEST(AppRecorder, TheTempoButtonReachesTheCountInTheRecorderAndTheFourTrack)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    auto* button = new BPMButton(ViewRect{0, 0, 80, 30});
    button->setTempo(90.0f);
    button->applyTempo();
    // At 44.1 kHz, half a beat at 90 BPM is 30 / 90 * 44100 = 14700 samples, and a bar is 240 / 90
    // * 44100 = 117600.
    const int halfBeat = int(30.0f / 90.0f * SR);
    EXPECT_EQ(mainCountIn->halfBeat, halfBeat);
    EXPECT_EQ(mainPhraseRecorder->halfBeat, halfBeat);
    EXPECT_FLOAT_EQ(fourTrackBpm, 90.0f);
    EXPECT_FLOAT_EQ(samplesPerBar, 240.0f / 90.0f * SR);
}
