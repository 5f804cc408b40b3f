// The engine's frame loop allocates nothing: a heap allocation made while the engine is
// inside its per-frame loop fails the test. The test program's allocation counter counts only
// allocations on a thread that is inside the loop, so the rest of the suite is unaffected.
#include "EngineTestSupport.h"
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

TEST(EngineAllocation, FrameLoopNeverAllocates)
{
    resetAudioRatesToDefaults();
    const auto table = makeSineTable();
    Synth synth;
    synth.timbreTable = table.data();
    synth.mono = false;
    synth.legato = false;
    setPlainPatch(synth);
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
