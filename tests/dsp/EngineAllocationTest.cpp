// The engine's frame loop allocates nothing: a heap allocation made while the engine is
// inside its per-frame loop fails the test. The test program's allocation counter counts only
// allocations on a thread that is inside the loop, so the rest of the suite is unaffected.
#include "EngineTestSupport.h"
#include "dsp/PhraseRecorder.h"
#include "fourtrack/FourTrackFixture.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
int g_frameLoopAllocations = 0;

void frameLoopFlag(bool inside)
{
    if (inside) {
        alloccount::start("the engine's frame loop");
    } else {
        alloccount::stop();
        g_frameLoopAllocations = static_cast<int>(alloccount::count());
    }
}
}  // namespace

namespace {

using namespace enginetest;

// A polyphonic engine with a plain patch over a sine table (the table outlives the engine).
void preparePolySynth(Synth& synth, const std::vector<std::int16_t>& table)
{
    resetAudioRatesToDefaults();
    synth.timbreTable = table.data();
    synth.mono = false;
    synth.legato = false;
    setPlainPatch(synth);
}

TEST(EngineAllocation, FrameLoopNeverAllocates)
{
    const auto table = makeSineTable();
    Synth synth;
    preparePolySynth(synth, table);
    FakeMatrix matrix;
    FakePad pad;
    EngineBinding binding;
    binding.matrix = &matrix;
    binding.pad = &pad;
    synth.bind(binding);

    Synth::frameLoopHook = &frameLoopFlag;
    alloccount::reset();
    g_frameLoopAllocations = 0;
    std::vector<float> out(2 * NStep);
    unsigned seed = 12345;
    for (int block = 0; block < 400; ++block) {
        seed = seed * 1103515245u + 12345u;
        // Notes (with steals once four are held), releases, parameter moves and switches.
        auto* on = new SynthEventNoteOn;
        on->noteId = 1 + static_cast<int>(seed >> 20) % 12;
        on->note = 40 + static_cast<int>(seed >> 8) % 40;
        on->velocity = 0.8f;
        synth.postEvent(on);
        if (block % 3 == 0) {
            auto* off = new SynthEventNoteOff;
            off->noteId = 1 + static_cast<int>(seed >> 12) % 12;
            synth.postEvent(off);
        }
        synth.setParamFromControl("fil:cutoff", (seed >> 16) % 100 / 100.0f);
        synth.setParamFromControl("uni:detune", (seed >> 10) % 100 / 100.0f);
        synth.unisonLanes = (block / 50) % 2 ? 4 : 2;
        if (block == 200)
            synth.setMono(true);
        if (block == 300)
            synth.setHold(true);
        synth.param("fil:res")->addModulation(block % 4, 0.3f);
        synth.render(out.data(), NStep);
    }
    Synth::frameLoopHook = nullptr;
    EXPECT_EQ(g_frameLoopAllocations, 0);
}

TEST(EngineAllocation, LoopingTracksAndAnOverdubbingRecorderAllocateNothing)
{
    fourtracktest::FourTrackRig rig;
    const std::string name = rig.writeClip("c", fourtracktest::pcm16(2, 88200, [](int k) { return int16_t(k % 2000); }));
    for (int t = 0; t < FourTrack::kNumTracks; ++t) {
        // Clips on both sides of the loop start, so the crossfade reader changes clips.
        rig.addClip(t, name, 0.0f, 0.5f);
        rig.addClip(t, name, 0.5f, 0.5f);
        rig.track(t)->looped.store(true);
        rig.track(t)->loopStart->position = 0.5f;
        rig.track(t)->loopEnd->position = 0.75f + 0.05f * float(t);
    }
    rig.fourTrack->onPlay();
    PhraseRecorder recorder;
    recorder.beatsBeforeRecording = 0;
    recorder.toggleRecord();
    const auto table = makeSineTable();
    Synth synth;
    synth.timbreTable = table.data();
    setPlainPatch(synth);
    synth.setRecorders(&recorder, rig.fourTrack.get(), &rig.countIn);
    rig.countIn.start(CountIn::kRecorder);
    synth.noteOn(note(1, 60));

    Synth::frameLoopHook = &frameLoopFlag;
    alloccount::reset();
    g_frameLoopAllocations = 0;
    std::vector<float> out(2 * NStep);
    for (int block = 0; block < 2000; ++block) {
        if (block == 200)
            recorder.toggleRecord();  // the recording loops, overdubbing
        synth.render(out.data(), NStep);
    }
    Synth::frameLoopHook = nullptr;
    EXPECT_EQ(g_frameLoopAllocations, 0);
    EXPECT_EQ(recorder.state(), PhraseRecorder::kPlaying);
    EXPECT_TRUE(recorder.overdub());
}

}  // namespace

namespace {
int* g_probe = nullptr;

void allocateInsideTheLoop()
{
    frameLoopFlag(true);
    g_probe = new int(3);
    frameLoopFlag(false);
}

TEST(EngineAllocation, DetectorCatchesAnAllocationInsideTheLoop)
{
    EXPECT_NONFATAL_FAILURE(allocateInsideTheLoop(), "inside the engine's frame loop");
    delete g_probe;
    g_frameLoopAllocations = 0;
}
}  // namespace

#include "ui/ModMatrix.h"
#include "ui/MultiBox.h"
#include "ui/XYPad.h"

#include <memory>

namespace {

using namespace enginetest;

// The whole block (events, the locked preamble with the pad's modulation and the matrix rows,
// and the frame loop) with the real widgets bound: a 255-point path, orbit and path running,
// every matrix row routed.
TEST(EngineAllocation, WholeBlockWithThePadAndTheMatrixNeverAllocates)
{
    const auto table = makeSineTable();
    Synth synth;
    preparePolySynth(synth, table);

    XYPad pad(ViewRect{0, 0, 400, 400});
    std::atomic<float> orbitSync{0.0f}, pathSync{1.0f};
    pad.bindEngine(&synth, &orbitSync, &pathSync, nullptr, Point{10, 10});
    for (int i = 0; i < Synth::kMaxPathPoints; ++i)
        synth.appendPathPoint(std::sin(float(i)) * 100.0f, std::cos(float(i)) * 100.0f, float(i % 10) / 10.0f);
    synth.setParamFromControl("lfo:rate", 0.3f);
    synth.setParamFromControl("lfo:amtx", 0.5f);
    synth.setParamFromControl("lfo:amty", 0.5f);
    synth.setParamFromControl("pth:rate", 0.6f);

    ModMatrix matrix(ViewRect{0, 0, 384, 225});
    std::vector<std::unique_ptr<View>> cells;
    const std::vector<std::string> items[3] = {
        {"off", "lfo", "mod", "position-x"}, {"off", "pressure", "velocity"}, {"off", "filter-frequency", "path-rate"}};
    for (int r = 0; r < ModMatrix::kRows; ++r) {
        for (int k = 0; k < 3; ++k) {
            auto box = std::make_unique<MultiBox>(ViewRect{0, 0, 10, 10});
            box->_items = items[k];
            box->storeValue(float(1 + (r + k) % 2));
            matrix.setCell(r, 2 * k, box.get());
            cells.push_back(std::move(box));
        }
        for (int column : {1, 3}) {
            auto knob = std::make_unique<View>(ViewRect{0, 0, 10, 10});
            knob->storeValue(0.8f);
            matrix.setCell(r, column, knob.get());
            cells.push_back(std::move(knob));
        }
    }

    EngineBinding binding;
    binding.matrix = &matrix;
    binding.pad = &pad;
    synth.bind(binding);

    std::vector<float> out(2 * NStep);
    long allocations = 0;
    for (int block = 0; block < 300; ++block) {
        if (block % 7 == 0) {
            auto* on = new SynthEventNoteOn;
            on->noteId = 1 + block % 9;
            on->note = 40 + block % 30;
            on->velocity = 0.8f;
            synth.postEvent(on);
        }
        if (block % 11 == 0) {
            auto* off = new SynthEventNoteOff;
            off->noteId = 1 + block % 9;
            synth.postEvent(off);
        }
        cells[0]->storeValue(float(block % 4));  // a chooser being dragged
        alloccount::reset();
        alloccount::start("an engine block");
        synth.render(out.data(), NStep);
        alloccount::stop();
        allocations += alloccount::count();
    }
    EXPECT_EQ(allocations, 0);
    int trailPoints = 0;  // the pad really ran: its trails filled
    for (int v = 0; v < XYPad::kVoices; ++v)
        trailPoints += pad.trail(v).size();
    EXPECT_GT(trailPoints, 0);
}

}  // namespace

TEST(EngineAllocation, PostingEventsAllocatesNothingWhileTheQueueHasRoom)
{
    // The events are made first; posting them must not grow any storage under the engine lock.
    Synth synth;
    std::vector<MidiEvent*> events;
    for (std::size_t i = 0; i < EventRing::kCapacity; ++i) {
        auto* off = new SynthEventNoteOff;
        off->noteId = static_cast<int>(i);
        events.push_back(off);
    }
    const long allocations = allocationsDuring([&] {
        for (MidiEvent* e : events)
            synth.postEvent(e);
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(synth.eventQueue.full());
}
