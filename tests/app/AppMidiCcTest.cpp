// Incoming Control Change in the running app: a script's `midi` line reaches the engine on the
// audio side, is handed to the main thread and moves the bound control there; in learn mode a
// touched control takes the number first. The MIDI-in light follows.
#include "App.h"
#include "HeadlessRig.h"
#include "shell/HeadlessScript.h"
#include "screens/CcParams.h"
#include "screens/MidiLights.h"
#include "ui/Label.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

// The page's control of that name, else one added at frame.
View* control(const std::string& name, ViewRect frame)
{
    if (View* v = mainWindow->findView(name))
        return v;
    View* v = new View(frame);
    v->_name = name;
    mainWindow->addChild(v);
    return v;
}

TEST(AppMidiCc, ScriptMidiLinesBindInLearnModeAndThenMoveTheControl)
{
    struct UnbindAfter {
        ~UnbindAfter() { resetCcAssignments(); }
    } unbindAfter;
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    ASSERT_EQ(ccParamCount(), 42); // built at start-up
    // The FILTER panel's knob and the setup page's light (plain views where the pages are
    // missing).
    View* cutoff = control("fil:cutoff", ViewRect{500, 300, 60, 60});
    const float startValue = cutoff->value();
    const Point origin = cutoff->absoluteOrigin();
    const std::string centre =
        std::to_string(origin.x + cutoff->_frame.w / 2) + " " + std::to_string(origin.y + cutoff->_frame.h / 2);
    View* light = control("lab:in", ViewRect{0, 0, 10, 10});
    rig.runScript("frames 30\n");
    EXPECT_FLOAT_EQ(light->alpha(), 0.2f); // dark, but never invisible

    rig.runScript("midi B0 14 7F\nframes 3\n"); // CC 20, bound to nothing yet
    EXPECT_EQ(cutoff->value(), startValue);
    EXPECT_GT(light->alpha(), 0.2f);

    mainWindow->toggleMidiLearn();
    rig.runScript("touch begin 0 " + centre + "\ntouch end 0 " + centre + "\nframes 1\n");
    ASSERT_EQ(mainWindow->focusedView(), cutoff);
    rig.runScript("midi B0 14 40\nframes 3\n");
    EXPECT_EQ(ccForParam("fil:cutoff"), 20);
    EXPECT_NEAR(cutoff->value(), 64.0f / 127.0f, 1e-6);

    mainWindow->toggleMidiLearn();
    rig.runScript("midi B0 14 7F\nframes 3\n");
    EXPECT_FLOAT_EQ(cutoff->value(), 1.0f);
    rig.runScript("midi B0 15 00\nframes 3\n"); // another number: the control stays
    EXPECT_FLOAT_EQ(cutoff->value(), 1.0f);
}

} // namespace
