// The whole interface as App start-up builds it, on both screens: the tree against its golden
// listing, the engine holding every start value, the state right after start-up, and the
// engine's binding to the views.
#include "App.h"
#include "app/HeadlessRig.h"
#include "dsp/SmoothedParam.h"
#include "dsp/Synth.h"
#include "dsp/Voice.h"
#include "shell/HeadlessScript.h"
#include "gfx/Layout.h"
#include "screens/CCPopup.h"
#include "screens/Callbacks.h"
#include "screens/SetupCallbacks.h"
#include "screens/ModulePanels.h"
#include "dsp/CountIn.h"
#include "dsp/PhraseRecorder.h"
#include "ui/Toggle.h"
#include "screens/ParamCallback.h"
#include "support/TreeSnapshot.h"
#include "ui/AlertPopup.h"
#include "ui/FilePopup.h"
#include "ui/ModMatrix.h"
#include "ui/TableWithCategories.h"
#include "ui/XYPad.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

class PagesBuild : public ::testing::TestWithParam<RigScreen> {
protected:
    void SetUp() override
    {
        rig.factoryPresets = false; // the builders' own start values
        LAUNCH_ON_SCREEN_OR_SKIP(rig, GetParam());
        window = mainWindow;
    }

    View* find(const char* name) { return window->findView(name); }

    void forEachView(View* view, const std::function<void(View*)>& f)
    {
        f(view);
        for (View* child : view->_children)
            forEachView(child, f);
    }

    HeadlessRig rig;
    Window* window = nullptr;
};

float expectedTarget(const SmoothedParam& p, float value)
{
    const float v = std::clamp(value, 0.0f, 1.0f);
    const float u = p.bipolar() ? 2.0f * v - 1.0f : v;
    const float c = p.cubic() ? u * u * u : u;
    return p.minimum() + (p.maximum() - p.minimum()) * c;
}

TEST_P(PagesBuild, TreeEqualsItsGoldenListing)
{
    const std::string name = GetParam().deviceClass == 0 ? "pages_tree_large.txt" : "pages_tree_small.txt";
    const std::string difference = compareWithGolden(name, treeSnapshot(window));
    EXPECT_EQ(difference, "");
}

TEST_P(PagesBuild, EngineHoldsEveryStartValue)
{
    int bound = 0;
    forEachView(window, [&](View* view) {
        if (view->_callback != paramCallback)
            return;
        SmoothedParam* p = boundParam(view);
        ASSERT_NE(p, nullptr) << view->name();
        EXPECT_EQ(p, mainSynth->param(view->name())) << view->name();
        EXPECT_NEAR(p->baseTarget(), expectedTarget(*p, view->value()), 1e-5f) << view->name();
        ++bound;
    });
    EXPECT_GE(bound, 15); // the main page and the panels alone hold 15
    // The drive knob's follower.
    const SmoothedParam* feed = mainSynth->param("amp:feed");
    EXPECT_NEAR(feed->baseTarget(), expectedTarget(*feed, find("amp:drive")->value()), 1e-6f);
    // Some start values by hand: the knobs' own, through their mapping.
    EXPECT_NEAR(mainSynth->param("fil:cutoff")->baseTarget(), 0.001f, 1e-6f);
    EXPECT_NEAR(mainSynth->param("vol")->baseTarget(), 1.0f, 1e-6f);
    EXPECT_NEAR(mainSynth->param("del:feed")->baseTarget(), 0.25f, 1e-6f);
    EXPECT_EQ(mainSynth->unisonLanes.load(), 1);
    EXPECT_EQ(mainSynth->filterMode.load(), 0);
}

TEST_P(PagesBuild, StartUpState)
{
    EXPECT_TRUE(mainSynth->mono.load());
    EXPECT_TRUE(mainSynth->legato.load());
    EXPECT_TRUE(mainSynth->phaseReset.load());
    for (const char* name : {"pit", "mod", "mod:strips", "pad:root"}) {
        ASSERT_NE(find(name), nullptr) << name;
        EXPECT_EQ(find(name)->alpha(), 0.0f) << name;
    }
    const LayoutRect r81 = Layout::instance()->rect(81);
    EXPECT_FLOAT_EQ(find("scl:top")->_frame.y, r81.y);
    EXPECT_FLOAT_EQ(find("scl:top")->_frame.w, r81.width);
    EXPECT_EQ(find("pad:name")->_text, "Untitled"); // neither "Default" nor the init patch exists
    ASSERT_NE(sharedAlertPopup, nullptr);
    ASSERT_NE(sharedFilePopup, nullptr);
    // The shared popups cover the screen, so that their panels can be answered.
    EXPECT_FLOAT_EQ(sharedAlertPopup->_frame.w, float(Layout::instance()->screenWidth()));
    EXPECT_FLOAT_EQ(sharedFilePopup->_frame.h, float(Layout::instance()->screenHeight()));
    ASSERT_NE(sharedCcPopup, nullptr);
    EXPECT_EQ(sharedCcPopup, window->_children.back()); // the last of the main page's children
    EXPECT_FLOAT_EQ(sharedCcPopup->_frame.w, float(Layout::instance()->screenWidth()));
    EXPECT_EQ(sharedCcPopup->alpha(), 0.0f);
}

TEST_P(PagesBuild, ModStripsToggleTwiceRestores)
{
    View* keyboard = find("scl:top");
    const ViewRect before = keyboard->_frame;
    toggleModStrips(nullptr, "");
    const LayoutRect r82 = Layout::instance()->rect(82);
    EXPECT_FLOAT_EQ(keyboard->_frame.x, r82.x);
    EXPECT_FLOAT_EQ(keyboard->_frame.w, r82.width);
    for (const char* name : {"pit", "mod", "mod:strips"})
        EXPECT_EQ(find(name)->alpha(), 1.0f) << name;
    toggleModStrips(nullptr, "");
    for (const char* name : {"pit", "mod", "mod:strips"})
        EXPECT_EQ(find(name)->alpha(), 0.0f) << name;
    EXPECT_FLOAT_EQ(keyboard->_frame.x, before.x);
    EXPECT_FLOAT_EQ(keyboard->_frame.w, before.w);
    EXPECT_FLOAT_EQ(keyboard->_frame.h, before.h);
}

TEST_P(PagesBuild, EngineIsBoundToItsViews)
{
    const EngineBinding& b = mainSynth->binding();
    EXPECT_NE(b.tempo, nullptr);
    EXPECT_EQ(b.delaySync, find("bpm:delay")->valuePointer());
    EXPECT_EQ(b.lfoSync, find("bpm:mlfo")->valuePointer());
    EXPECT_NE(b.pitchWheel, nullptr);
    EXPECT_NE(b.modWheel, nullptr);
    EXPECT_EQ(b.matrix, dynamic_cast<ModMatrixRows*>(find("matrix")));
    EXPECT_EQ(b.pad, dynamic_cast<XyPadModulator*>(find("pad:xy")));
    EXPECT_NE(b.matrix, nullptr);
    EXPECT_NE(b.pad, nullptr);
    EXPECT_NE(b.ui, nullptr);
    EXPECT_EQ(mainSynth->timbreFinder, dynamic_cast<TimbreFinder*>(find("pad:tab")));
    EXPECT_NE(mainSynth->timbreFinder, nullptr);
}

TEST_P(PagesBuild, AMidiNoteInTheFirstAudioBlockSounds)
{
    // The start values' mode switches (mono, legato, hold) release every voice; they must not
    // wait for the first block and cut the note arriving in it.
    ScriptCommand note;
    note.op = ScriptOp::Midi;
    note.bytes = {0x90, 0x45, 0x7f};
    std::string error;
    ASSERT_TRUE(rig.runner->execute(note, error)) << error;
    rig.runner->runFrames(2);
    int sounding = 0;
    for (const Voice& v : mainSynth->voices)
        sounding += v.amp.gate && v.noteId == 0x45;
    EXPECT_EQ(sounding, 1);
}

TEST_P(PagesBuild, HoldSwitchAndEngineFollowEachOther)
{
    View* hold = find("scl:hold");
    ASSERT_NE(hold, nullptr);
    // The switch's callback holds the engine (queued, run by the audio between two blocks).
    hold->setValue(1.0f);
    rig.runner->runFrames(2);
    EXPECT_TRUE(mainSynth->hold.load());
    // The host's hold trigger reaches the engine, and the switch shows it without calling back.
    appSetHold(false);
    rig.runner->runFrames(2);
    EXPECT_FALSE(mainSynth->hold.load());
    EXPECT_EQ(hold->value(), 0.0f);
}

TEST_P(PagesBuild, RecordPanelDrivesTheRecorderAndClearStopsIt)
{
    ASSERT_NE(recorderToggles.play, nullptr);
    EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kStopped) << "no transport started by the build";
    EXPECT_FALSE(mainCountIn->active());
    View* clear = recorderToggles.overdub->parent()->_children.back();
    ASSERT_EQ(clear->_callback, recorderClearCallback);
    struct Case {
        Toggle* toggle;
        int state; // after the toggle is turned on
    };
    for (const Case& c : {Case{recorderToggles.play, PhraseRecorder::kPlaying},
                          Case{recorderToggles.record, PhraseRecorder::kArmed}}) {
        c.toggle->setValue(1.0f);
        EXPECT_EQ(mainPhraseRecorder->state(), c.state);
        clear->_callback(clear, "");
        EXPECT_EQ(mainPhraseRecorder->state(), PhraseRecorder::kStopped);
        EXPECT_FALSE(mainCountIn->active());
        EXPECT_EQ(recorderToggles.play->value(), 0.0f);
        EXPECT_EQ(recorderToggles.record->value(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, PagesBuild, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return rigScreenName(info.param); });

} // namespace
