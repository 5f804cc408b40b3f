// The dedicated callbacks: value tests, queued mode switches and the values they ignore.
#include "screens/Callbacks.h"

#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "screens/ScaleTable.h"
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the mode switches the callbacks queued, as the audio thread does between two blocks.
void applyQueued(WidgetHarness& h)
{
    for (auto& event : h.takeEvents())
        event->execute(h.synth());
}

} // namespace

TEST(Callbacks, ModeSwitchesTestTheirValuesAsStated)
{
    // mono: != 0; legato, phase reset and LFO key trigger: > 0. -1 (a fallback) tells them apart.
    struct Case {
        float value;
        bool mono, legato, reset;
    };
    const Case cases[] = {
        {1.0f, true, true, true}, {0.0f, false, false, false}, {-1.0f, true, false, false}, {0.5f, true, true, true},
    };
    for (const Case& c : cases) {
        WidgetHarness h;
        View* mono = h.add<View>(ViewRect{}, "scl:mono");
        View* legato = h.add<View>(ViewRect{}, "scl:legato");
        View* reset = h.add<View>(ViewRect{}, "scl:reset");
        View* trigger = h.add<View>(ViewRect{}, "mlfo:reset");
        mono->_callback = monoCallback;
        legato->_callback = legatoCallback;
        reset->_callback = phaseResetCallback;
        trigger->_callback = lfoKeyTriggerCallback;
        // From the opposite state, so that every case shows a change or its absence.
        h.synth().mono.store(!c.mono);
        h.synth().legato.store(!c.legato);
        for (View* v : {mono, legato, reset, trigger})
            v->setValue(c.value);
        // Mono and legato are queued: the engine flags change only when the audio thread runs them.
        EXPECT_EQ(h.synth().mono.load(), !c.mono) << c.value;
        applyQueued(h);
        EXPECT_EQ(h.synth().mono.load(), c.mono) << c.value;
        EXPECT_EQ(h.synth().legato.load(), c.legato) << c.value;
        EXPECT_EQ(h.synth().phaseReset.load(), c.reset) << c.value;
        EXPECT_EQ(h.synth().lfoRestart.load(), c.reset) << c.value;
    }
}

TEST(Callbacks, UnisonTakesOnlyItsThreeSteps)
{
    WidgetHarness h;
    View* knob = h.add<View>(ViewRect{}, "uni:num");
    knob->_callback = unisonCallback;
    struct Case {
        float value;
        int lanes;
    };
    // Each case starts from the lanes of the one before.
    const Case cases[] = {
        {1.0f, 2}, {3.0f, 2}, {2.0f, 4}, {-1.0f, 4}, {2.9f, 4}, {0.0f, 1}, {NAN, 1}, {1.5f, 2}, {-0.5f, 1},
    };
    for (const Case& c : cases) {
        knob->setValue(c.value);
        EXPECT_EQ(h.synth().unisonLanes.load(), c.lanes) << c.value;
    }
}

TEST(Callbacks, FilterModeTruncatesAndPathClearEmptiesThePath)
{
    WidgetHarness h;
    View* mode = h.add<View>(ViewRect{}, "fil:hp");
    mode->_callback = filterModeCallback;
    mode->setValue(1.9f);
    EXPECT_EQ(h.synth().filterMode.load(), 1);
    mode->setValue(2.0f);
    EXPECT_EQ(h.synth().filterMode.load(), 2);

    ASSERT_TRUE(h.synth().appendPathPoint(10.0f, 20.0f, 0.5f));
    ASSERT_TRUE(h.synth().appendPathPoint(11.0f, 21.0f, 0.5f));
    View* clear = h.add<View>(ViewRect{}, "");
    clear->_callback = pathClearCallback;
    clear->setValue(0.0f);
    EXPECT_EQ(h.synth().pathSize(), 0);
    EXPECT_EQ(h.synth().path[0].x.load(), 0.0f);
}

TEST(Callbacks, ScaleChoosersSelectInTheScaleTable)
{
    WidgetHarness h;
    ScaleTable table;
    ScaleTable* previous = mainScaleTable;
    mainScaleTable = &table;
    View* scale = h.add<View>(ViewRect{}, "scl:scale");
    View* root = h.add<View>(ViewRect{}, "scl:root");
    scale->_callback = scaleSelectCallback;
    root->_callback = scaleRootCallback;
    scale->setValue(3.0f);
    root->setValue(7.0f);
    EXPECT_EQ(table.selected, 3);
    EXPECT_EQ(table.root, 7);
    mainScaleTable = previous;
}
