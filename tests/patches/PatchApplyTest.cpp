// Applying a patch: the order the engine sees the changes, and the gated steps.
#include "PatchFixture.h"
#include "RecordingTarget.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(PatchApply, StepsRunInTheEngineOrder)
{
    RecordingTarget target;
    applyPatch(samplePatch(20), target);
    const std::vector<std::string> want = {
        "reset", "timbres Saw", "tempo 128", "vol 0.800000", "scl:correction 0.250000",
        "scl:glide 0.125000", "bend 6", "xy origin 20", "scl:mono 1.000000", "legato off",
        "scl:reset 0.000000", "scale 0 12..37", "env 0", "env 1", "env 2", "bpm:mlfo 1.000000",
        "kbtrig on", "mlfo:rate 0.330000", "mlfo:shape 0.660000", "matrix 0 lfo", "matrix 1 mod",
        "matrix 2 position-x", "matrix 3 off", "fil:hp 1.000000", "fil:cutoff 0.700000",
        "fil:res 0.300000", "fil:amt 0.600000", "fil:drive 0.200000", "bpm:path 1.000000",
        "pth:ping 2.000000", "pth:rate 0.450000", "bpm:orbit 0.000000", "lfo:rate 0.150000",
        "lfo:amtx 0.350000", "lfo:amty 0.550000", "amp:crush 0.950000", "amp:drive 0.400000",
        "uni:detune 0.120000", "uni:num 3.000000", "bpm:delay 1.000000", "del:time 0.375000",
        "del:feed 0.500000", "del:mix 0.300000", "load timbres", "trails", "ccs"};
    EXPECT_EQ(target.calls, want);
}

TEST(PatchApply, GatedStepsAreSkipped)
{
    Patch patch = samplePatch(3);
    patch.volume = -1.0f;   // missing in the file
    patch.legato = -1;      // missing: turns legato on
    patch.bpm.reset();      // not a finite number
    patch.vcfEnvValid = false;

    RecordingTarget locked;
    locked.locked = true;
    locked.bendOption = false;
    applyPatch(patch, locked);
    EXPECT_FALSE(locked.hasPrefix("vol "));
    EXPECT_FALSE(locked.hasPrefix("tempo"));
    EXPECT_FALSE(locked.hasPrefix("scale"));  // the scale lock keeps mask and key range
    EXPECT_FALSE(locked.hasPrefix("bend"));   // the option is off
    EXPECT_FALSE(locked.has("env 1"));
    EXPECT_TRUE(locked.has("env 0"));
    EXPECT_TRUE(locked.has("legato on"));

    // Key ranges: first >= 0 and first + 4 <= end <= key count - 1, else reset.
    struct Case {
        int first, end;
        bool valid;
    };
    const Case cases[] = {{0, 4, true}, {0, 60, true}, {0, 61, false}, {10, 13, false}, {-2, 10, false}};
    for (const Case& c : cases) {
        Patch p = samplePatch(0);
        p.keyboardFirst = c.first;
        p.keyboardEnd = c.end;
        RecordingTarget target;
        applyPatch(p, target);
        EXPECT_EQ(target.has("scale 0 reset"), !c.valid) << c.first << ".." << c.end;
    }

    // A file without a list of notes leaves the scale alone.
    Patch noNotes = samplePatch(0);
    noNotes.notesValid = false;
    RecordingTarget target;
    applyPatch(noNotes, target);
    EXPECT_FALSE(target.hasPrefix("scale"));
}

} // namespace
