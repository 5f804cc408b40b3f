// The engine's binding to the interface: what each named view gives the engine, nothing when
// views are missing or of another kind, and the tempo handed on when the audio format changes.
#include "HeadlessRig.h"
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include "AppEngineUi.h"
#include "EngineBinder.h"
#include "dsp/Synth.h"
#include "ui/BPMButton.h"
#include "ui/Wheels.h"

namespace {

TEST(EngineBinder, ResolvesEachViewOnce)
{
    WidgetHarness h;
    auto* tempo = h.add<BPMButton>(ViewRect{0, 0, 100, 40}, "pad:bpm");
    auto* delay = h.add<View>(ViewRect{0, 50, 10, 10}, "bpm:delay");
    auto* lfo = h.add<View>(ViewRect{0, 70, 10, 10}, "bpm:mlfo");
    auto* pitch = h.add<PitchWheel>(ViewRect{0, 100, 40, 200}, "pit");
    auto* mod = h.add<ModWheel>(ViewRect{50, 100, 40, 200}, "mod");
    AppEngineUi sink;
    const EngineViews views = bindEngine(h.synth(), h.window(), &sink);
    const EngineBinding& b = h.synth().binding();
    EXPECT_EQ(b.tempo, tempo->tempoPointer());
    EXPECT_EQ(b.delaySync, delay->valuePointer());
    EXPECT_EQ(b.lfoSync, lfo->valuePointer());
    EXPECT_EQ(b.pitchWheel, pitch->targetPointer());
    EXPECT_EQ(b.pitchWheelJumps, pitch->jumpPointer());
    EXPECT_EQ(b.modWheel, mod->targetPointer());
    EXPECT_EQ(b.modWheelJumps, mod->jumpPointer());
    EXPECT_EQ(b.ui, &sink);
    EXPECT_EQ(views.tempo, tempo);

    // The engine takes the tempo from the button (clamped there already).
    tempo->setTempo(87.0f);
    EXPECT_FLOAT_EQ(h.synth().tempo(), 87.0f);
}

TEST(EngineBinder, MissingOrForeignViewsLeaveTheDefaults)
{
    WidgetHarness h;
    // Views of those names but not of the kinds the engine reads through.
    h.add<View>(ViewRect{0, 0, 100, 40}, "pad:bpm");
    h.add<View>(ViewRect{0, 100, 40, 200}, "pit");
    AppEngineUi sink;
    const EngineViews views = bindEngine(h.synth(), h.window(), &sink);
    const EngineBinding& b = h.synth().binding();
    EXPECT_EQ(b.tempo, nullptr);
    EXPECT_EQ(b.pitchWheel, nullptr);
    EXPECT_EQ(b.modWheel, nullptr);
    EXPECT_EQ(b.lfoSync, nullptr);
    EXPECT_EQ(b.delaySync, nullptr);
    EXPECT_FLOAT_EQ(h.synth().tempo(), 120.0f);
    // The sink forwards to nothing and does not crash.
    sink.setViews(views);
    sink.clockTick(1.0);
    sink.clockStart();
    sink.clockStop();
    sink.showWheelValues(1.0f, -1.0f);
}

TEST(EngineBinder, AudioFormatChangeHandsTheTempoOn)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    ASSERT_NE(mainWindow, nullptr);
    // The main page's tempo button.
    auto* tempo = dynamic_cast<BPMButton*>(mainWindow->findView("pad:bpm"));
    ASSERT_NE(tempo, nullptr);
    tempo->setTempo(93.0f);
    EXPECT_FLOAT_EQ(tempo->appliedTempo(), 120.0f);
    appAudioFormatChanged();
    EXPECT_FLOAT_EQ(tempo->appliedTempo(), 93.0f);
}

} // namespace
