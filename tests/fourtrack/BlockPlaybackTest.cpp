// Playback a run of frames at a time gives the samples of the frame-by-frame rendering: the
// four-track's mix over transport changes, loops with their crossfade, clip edges, fades,
// trims, mute, solo, pan and level; the mix-down's batches with the end test after each
// frame; and in the engine's block, a take started by the count-in at its exact frame and a
// mix-down ending inside a block while the count-in clicks.
#include "../dsp/EngineTestSupport.h"
#include "FourTrackFixture.h"
#include "fourtrack/ClipRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

using namespace fourtracktest;

namespace {

// One frame of the mix before the playback level, track by track through Track::renderFrame:
// the frame-by-frame reference.
void referenceMixFrame(FourTrack& f, float out[2], const float in[2])
{
    const int armed = f.armedTrack.load();
    if (armed >= 0 && armed < FourTrack::kNumTracks && f.tracks[armed]) {
        f.tracks[armed]->meterLeftTarget = std::fabs(in[0]);
        f.tracks[armed]->meterRightTarget = std::fabs(in[1]);
    }
    const int s = f.state.load();
    const float target = masterGainTarget.load();
    const bool mixing = s == Playing || s == Recording || std::fabs(target - masterGain) > 0.0001f;
    float mixLeft = 0.0f, mixRight = 0.0f;
    for (Track* t : f.tracks) {
        if (!t)
            continue;
        if (mixing) {
            float l, r;
            t->renderFrame(invSamplesPerBar, l, r);
            t->meterLeftTarget += std::fabs(l);
            t->meterRightTarget += std::fabs(r);
            mixLeft += l;
            mixRight += r;
        }
        t->meterLeft += t->meterLeftCoeff * (t->meterLeftTarget - t->meterLeft);
        t->meterRight += t->meterRightCoeff * (t->meterRightTarget - t->meterRight);
        t->meterLeftTarget = t->meterRightTarget = 0.0f;
    }
    if (mixing && f.timeline)
        f.timeline->setTime(f.timeline->time() + invSamplesPerBar);
    masterGain += masterGainCoeff * (target - masterGain);
    f.level += f.levelCoeff * (f.levelTarget.load() - f.level);
    out[0] = mixLeft * masterGain;
    out[1] = mixRight * masterGain;
}

int16_t wave(int k) { return int16_t((k * 7919) % 30000 - 15000); }

// A stereo file whose header claims more frames than it holds.
std::string overClaiming(int claimed, int held)
{
    WavBytes w;
    w.riff().fmt(1, 2, 44100, 16).text("data").u32(uint32_t(claimed * 4));
    for (int k = 0; k < 2 * held; ++k)
        w.u16(uint16_t(wave(k + 11)));
    return w.bytes;
}

// A file image with a chunk of non-zero bytes after its sample data.
std::string withTrailer(std::string bytes)
{
    WavBytes w;
    w.bytes = std::move(bytes);
    w.text("LIST").u32(8).u32(0x7f7f7f7f).u32(0x12345678);
    return w.bytes;
}

// Four tracks at 480 BPM (22050 frames a bar) with whole, trimmed, mono, missing and
// over-claiming clips, ranges past their file's frames, gaps, a loop with its crossfade, one
// from bar 0, one too short.
void buildSong(FourTrackRig& rig)
{
    rig.fourTrack->setTempo(480.0f);
    const std::string stereo = rig.writeClip("wave", pcm16(2, 44100, wave));
    const std::string mono = rig.writeClip("mono", pcm16(1, 22050, [](int k) { return wave(3 * k); }));
    const std::string shortFile = rig.writeClip("short", overClaiming(30000, 20000));
    rig.addClip(0, stereo, 0.0f, 1.0f);
    rig.fourTrack->addClip(rig.track(0), new Clip(rig.fourTrack->workingFolder(), stereo, 1.0f, 1.5f, 1000, 30000));
    rig.addClip(0, mono, 3.0f, 1.0f);
    rig.track(0)->loopStart->position = 0.5f;
    rig.track(0)->loopEnd->position = 3.5f;
    rig.track(0)->looped.store(true);
    const std::string monoTrailer =
        rig.writeClip("monotrailer", withTrailer(pcm16(1, 22050, [](int k) { return wave(5 * k + 1); })));
    rig.addClip(1, stereo, 0.0f, 2.0f);
    // Ranges past the frames the file holds: the last mono frame repeats its sample, then
    // silence; nothing after the sample data is read.
    rig.fourTrack->addClip(rig.track(1), new Clip(rig.fourTrack->workingFolder(), shortFile, 2.0f, 2.0f, 0, 30000));
    rig.fourTrack->addClip(rig.track(1), new Clip(rig.fourTrack->workingFolder(), monoTrailer, 4.0f, 2.0f, 0, 30000));
    rig.track(1)->pan.store(0.2f);
    rig.addClip(2, "/missing", 0.0f, 2.0f);
    rig.addClip(2, shortFile, 2.0f, 2.0f);
    rig.track(2)->loopStart->position = 0.0f;
    rig.track(2)->loopEnd->position = 3.0f;
    rig.track(2)->looped.store(true);
    rig.addClip(3, stereo, 0.0f, 4.0f);
    rig.track(3)->loopStart->position = 1.0f;
    rig.track(3)->loopEnd->position = 1.02f;  // shorter than 1/32 bar: not a loop
    rig.track(3)->looped.store(true);
    rig.fourTrack->armedTrack.store(2);
}

// The transport and the settings a musician changes between blocks.
void songEvent(FourTrackRig& rig, int block)
{
    FourTrack& f = *rig.fourTrack;
    switch (block) {
    case 0: f.onPlay(); break;
    case 40:
        rig.track(0)->pan.store(0.9f);
        f.soloTrack.store(1);
        break;
    case 80:
        f.soloTrack.store(-1);
        rig.track(2)->muted.store(true);
        break;
    case 120: f.onPause(); break;
    case 200: f.onPause(); break;  // resumes
    case 240:
        f.levelTarget.store(0.3f);
        rig.track(2)->muted.store(false);
        rig.track(1)->volume.store(0.5f);
        break;
    case 300:  // a loop that ends left of the playhead: the jump without a crossfade
        rig.track(3)->loopStart->position = 0.25f;
        rig.track(3)->loopEnd->position = 0.5f;
        break;
    case 400: f.stop(); break;
    case 450: f.onPlay(); break;
    default: break;
    }
}

struct SongRun {
    std::vector<float> out;
    std::vector<double> state;  // playheads, gains, meters, master fade, level, song position
    double loopsOfTrack0 = 0.0;
};

SongRun playSong(bool blocks)
{
    FourTrackRig rig;
    buildSong(rig);
    FourTrack& f = *rig.fourTrack;
    SongRun run;
    const int sizes[] = {128, 1, 37, 256, 5, 200, 64};
    std::vector<float> in(2 * 256), out(2 * 256);
    double lastPlayhead = 0.0;
    long long frame = 0;
    for (int b = 0; b < 1500; ++b) {
        songEvent(rig, b);
        f.updateTrackGains();
        const int n = sizes[b % 7];
        for (int k = 0; k < 2 * n; ++k)
            in[size_t(k)] = 0.001f * float((frame * 2 + k) % 97);
        if (blocks) {
            EXPECT_EQ(f.processBlock(out.data(), in.data(), n), n);
        } else {
            for (int k = 0; k < n; ++k) {
                referenceMixFrame(f, &out[size_t(2 * k)], &in[size_t(2 * k)]);
                out[size_t(2 * k)] *= f.level;
                out[size_t(2 * k + 1)] *= f.level;
            }
        }
        run.out.insert(run.out.end(), out.begin(), out.begin() + 2 * n);
        frame += n;
        if (rig.track(0)->playhead < lastPlayhead)
            run.loopsOfTrack0 += 1.0;
        lastPlayhead = rig.track(0)->playhead;
    }
    for (Track* t : f.tracks) {
        run.state.insert(run.state.end(), {t->playhead, t->gainLeft, t->gainRight, t->meterLeft, t->meterRight});
        const Clip* clip = t->currentClip;
        run.state.push_back(clip && clip->player() ? clip->player()->position : -1);
    }
    run.state.insert(run.state.end(), {masterGain, f.level, f.timeline->time()});
    return run;
}

// Index of the first sample that differs bit for bit, or -1.
long long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]))
            return (long long)i;
    return -1;
}

}  // namespace

TEST(FourTrackBlockPlayback, TheMixOfARunMatchesTheFrameByFrameMix)
{
    const SongRun reference = playSong(false);
    const SongRun block = playSong(true);
    // The song really sounds, loops and fades.
    float peak = 0.0f;
    for (float v : reference.out)
        peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 0.2f);
    ASSERT_GE(reference.loopsOfTrack0, 1.0);
    EXPECT_EQ(firstDifference(block.out, reference.out), -1) << "frame " << firstDifference(block.out, reference.out) / 2;
    ASSERT_EQ(block.state.size(), reference.state.size());
    for (size_t i = 0; i < block.state.size(); ++i)
        EXPECT_EQ(block.state[i], reference.state[i]) << "state value " << i;
}

TEST(FourTrackBlockPlayback, MixdownBatchesEndAtTheFramePastTheEndAsFrameByFrame)
{
    // Batches of 32 mix frames; the run ends at the first frame past the end, wherever it
    // falls in its batch.
    for (const float end : {0.3f, 0.5f, 1.013f}) {
        std::vector<float> batched, reference;
        for (const bool blocks : {true, false}) {
            FourTrackRig rig;
            buildSong(rig);
            FourTrack& f = *rig.fourTrack;
            f.state.store(Playing);
            masterGainTarget.store(1.0f);
            f.updateTrackGains();
            std::vector<float>& mix = blocks ? batched : reference;
            float frames[64];
            const float silence[2] = {0.0f, 0.0f};
            for (int batch = 0; batch < 100000 && f.timeline->time() <= end; ++batch) {
                int n = 0;
                if (blocks) {
                    n = f.mixBlock(frames, nullptr, 32, end);
                    EXPECT_TRUE(n == 32 || f.timeline->time() > end) << n;
                } else {
                    while (n < 32 && f.timeline->time() <= end) {
                        referenceMixFrame(f, &frames[2 * n], silence);
                        ++n;
                    }
                }
                mix.insert(mix.end(), frames, frames + 2 * n);
            }
        }
        ASSERT_EQ(batched.size(), reference.size()) << end;
        EXPECT_NEAR(double(batched.size() / 2), std::floor(double(end) * 22050.0) + 1.0, 1.0) << end;
        EXPECT_EQ(firstDifference(batched, reference), -1) << end;
    }
}

namespace {

// The four-track as the engine sees it, handing out at most `limit` frames per call (1: the
// engine then runs everything frame by frame), keeping what it records.
struct LimitedFourTrack : FourTrackEngine {
    FourTrack& fourTrack;
    int limit;
    std::vector<float> recorded;
    LimitedFourTrack(FourTrack& f, int maxFrames) : fourTrack(f), limit(maxFrames) {}
    void updateTrackGains() override { fourTrack.updateTrackGains(); }
    int processBlock(float* out, const float* in, int frames) override
    {
        return fourTrack.processBlock(out, in, std::min(frames, limit));
    }
    bool recordingTransport() const override { return fourTrack.recordingTransport(); }
    bool recordsAll() const override { return fourTrack.recordsAll(); }
    void recordBlock(const float* samples, int frames) override
    {
        recorded.insert(recorded.end(), samples, samples + 2 * frames);
    }
};

struct EngineRun {
    std::vector<float> out;
    std::vector<float> recorded;
    long long takeStart = -1;  // the first engine frame the take records
};

// The engine with a playing four-track whose armed track takes a "Record All" take after a
// count-in of `beats` beats.
EngineRun recordThroughEngine(int limit, int beats)
{
    FourTrackRig rig;
    buildSong(rig);
    FourTrack& f = *rig.fourTrack;
    // The take makes no file here: the engine's record buffer is what the test compares.
    ClipRecorder* const previousRecorder = mainClipRecorder;
    mainClipRecorder = nullptr;
    f.recordAll.store(true);
    rig.countIn.beatsBeforeStart = beats;
    rig.countIn.applyTempo(480.0f);
    Synth synth;
    LimitedFourTrack engineSide(f, limit);
    synth.setRecorders(nullptr, &engineSide, &rig.countIn);
    EngineRun run;
    f.onPlay();
    run.out = enginetest::renderBlocks(synth, 20);
    f.onRecord();
    const long long before = (long long)run.out.size() / 2;
    const long long toTake = rig.countIn.framesToListener();
    run.takeStart = before + (beats > 0 ? toTake : 0);
    const std::vector<float> more = enginetest::renderBlocks(synth, 300);
    run.out.insert(run.out.end(), more.begin(), more.end());
    run.recorded = engineSide.recorded;
    EXPECT_EQ(f.state.load(), Recording);
    f.stop();
    mainClipRecorder = previousRecorder;
    return run;
}

// The engine through a mix-down that ends inside a block while the count-in clicks for the
// looper: the click stops with the render's end, at its frame.
std::vector<float> mixdownThroughEngine(int limit)
{
    FourTrackRig rig;
    buildSong(rig);
    FourTrack& f = *rig.fourTrack;
    // Only a short clip: the render ends inside a block.
    while (!rig.track(0)->clips().empty())
        f.removeClip(rig.track(0), static_cast<Clip*>(rig.track(0)->clips().back()));
    for (int i = 1; i < FourTrack::kNumTracks; ++i)
        while (!rig.track(i)->clips().empty())
            f.removeClip(rig.track(i), static_cast<Clip*>(rig.track(i)->clips().back()));
    rig.addClip(0, "/wave", 0.0f, 0.3f);
    f.handOverMix = nullptr;
    Synth synth;
    LimitedFourTrack engineSide(f, limit);
    synth.setRecorders(nullptr, &engineSide, &rig.countIn);
    f.startMixdown();
    EXPECT_TRUE(f.rendering.load());
    rig.countIn.applyTempo(480.0f);
    rig.countIn.start(CountIn::kRecorder);
    std::vector<float> out;
    for (int b = 0; b < 60; ++b) {
        const std::vector<float> block = enginetest::renderBlocks(synth, 1);
        out.insert(out.end(), block.begin(), block.end());
    }
    EXPECT_FALSE(f.rendering.load());
    EXPECT_FALSE(rig.countIn.active());
    f.completeMixdown();
    return out;
}

}  // namespace

TEST(FourTrackBlockPlayback, TheEngineStartsTheTakeAtTheCountInsFrame)
{
    for (const int beats : {0, 1, 4}) {
        const EngineRun frameByFrame = recordThroughEngine(1, beats);
        const EngineRun runs = recordThroughEngine(INT_MAX, beats);
        const long long total = (long long)frameByFrame.out.size() / 2;
        // The take holds every frame from the one after the count-in's last beat.
        ASSERT_EQ((long long)frameByFrame.recorded.size() / 2, total - frameByFrame.takeStart) << beats;
        EXPECT_EQ(firstDifference(runs.recorded, frameByFrame.recorded), -1) << beats;
        EXPECT_EQ(firstDifference(runs.out, frameByFrame.out), -1) << beats;
        float peak = 0.0f;
        for (float v : runs.recorded)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f) << beats;  // "Record All" takes the playing tracks
    }
}

TEST(FourTrackBlockPlayback, AMixdownEndingInsideABlockStopsTheClickAtItsFrame)
{
    const std::vector<float> frameByFrame = mixdownThroughEngine(1);
    const std::vector<float> runs = mixdownThroughEngine(INT_MAX);
    EXPECT_EQ(firstDifference(runs, frameByFrame), -1) << "frame " << firstDifference(runs, frameByFrame) / 2;
    // The click sounded during the render.
    long long sounding = 0;
    for (float v : frameByFrame)
        sounding += v != 0.0f;
    EXPECT_GT(sounding, 100);
}
