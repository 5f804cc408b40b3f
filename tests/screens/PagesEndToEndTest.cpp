// The built interface driven as a user drives it, through the headless shell's touches: the tab
// bar shows every tab, a cutoff drag brightens the sound, a key plays a note, and storms of
// touches over every page leave the engine playing.
#include "App.h"
#include "screens/PagesRig.h"
#include "dsp/SmoothedParam.h"
#include "dsp/Synth.h"
#include "gfx/Layout.h"
#include "gfx/PngDecode.h"
#include "shell/HeadlessScript.h"
#include "platform/OfflineAudioDevice.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/HTabGroup.h"
#include "ui/Window.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

class PagesEndToEnd : public PagesRig {
protected:
    void touchStorm(int tab, unsigned seed);
};

TEST_P(PagesEndToEnd, TabBarTouchesShowEveryTab)
{
    for (int i : {1, 2, 3, 4, 5, 0}) {
        tap(tabCentre(i));
        EXPECT_EQ(tabBar->currentTab(), i);
    }
    // The seventh slot is inert.
    tap(tabCentre(6));
    EXPECT_EQ(tabBar->currentTab(), 0);
}

TEST_P(PagesEndToEnd, EveryTabShowsItsOwnPage)
{
    SKIP_PIXELS_AFTER_AN_EARLIER_LAUNCH();
    // A screenshot per tab; the page area (below the tab bar, left of the module panels) is
    // compared: the four built pages differ from each other and from the two kept places.
    TempDir dir;
    std::vector<std::vector<unsigned char>> pages;
    const View* page = tabBar->_children[0];
    const Point origin = page->absoluteOrigin();
    for (int i = 0; i < HTabGroup::kTabs; ++i) {
        tap(tabCentre(i));
        frames(3);
        const std::string path = dir.file("tab" + std::to_string(i) + ".png");
        std::string error;
        ASSERT_TRUE(rig.runner->screenshot(path, error)) << error;
        std::vector<unsigned char> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(loadPngRGBA(path, pixels, w, h));
        ASSERT_EQ(w, Layout::instance()->screenWidth());
        std::vector<unsigned char> area;
        for (int y = int(origin.y) + 10; y < int(origin.y + page->_frame.h) - 10; ++y) {
            const unsigned char* row = &pixels[(size_t(y) * size_t(w) + size_t(origin.x) + 10) * 4];
            area.insert(area.end(), row, row + size_t(page->_frame.w - 20) * 4);
        }
        pages.push_back(area);
    }
    auto differs = [&](int a, int b) {
        size_t changed = 0;
        for (size_t k = 0; k < pages[a].size(); ++k)
            changed += pages[a][k] != pages[b][k];
        return changed > pages[a].size() / 50; // more than a few pixels' worth
    };
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < HTabGroup::kTabs; ++b)
            EXPECT_TRUE(differs(a, b)) << "tabs " << a << " and " << b;
}

TEST_P(PagesEndToEnd, KeyTouchPlaysANote)
{
    const std::vector<float> silence = record(20);
    View* keyboard = mainWindow->findView("scl:top");
    ASSERT_NE(keyboard, nullptr);
    const Point key = centreOf(keyboard);
    touch(ScriptOp::TouchBegin, 0, key);
    const std::vector<float> note = record(30);
    touch(ScriptOp::TouchEnd, 0, key);
    EXPECT_LT(rms(silence), 1e-4);
    EXPECT_GT(rms(note), 0.01) << "a held key is heard";
}

TEST_P(PagesEndToEnd, CutoffDragMovesTheEngineAndBrightensTheSound)
{
    View* cutoff = mainWindow->findView("fil:cutoff");
    ASSERT_NE(cutoff, nullptr);
    ASSERT_TRUE(cutoff->isVisible() && cutoff->parent()->isVisible());
    const SmoothedParam* param = mainSynth->param("fil:cutoff");
    const float before = param->baseTarget();

    // The filter envelope's amount turned down to its centre (half the knob's 228-point
    // travel), so that only the cutoff opens the filter.
    View* amount = mainWindow->findView("fil:amt");
    const Point a = centreOf(amount);
    drag(a, {a.x, a.y + 114.0f}, 6);
    ASSERT_NEAR(amount->value(), 0.5f, 0.01f);

    const Point key = centreOf(mainWindow->findView("scl:top"));
    touch(ScriptOp::TouchBegin, 0, key);
    frames(20);
    const std::vector<float> dark = record(30);
    const Point c = centreOf(cutoff);
    drag(c, {c.x, c.y - 150.0f}, 10, 1); // upward turns it up
    EXPECT_GT(cutoff->value(), 0.5f);
    EXPECT_GT(param->baseTarget(), before);
    frames(10);
    const std::vector<float> bright = record(30);
    touch(ScriptOp::TouchEnd, 0, key);
    EXPECT_GT(brightness(bright), 1.5 * brightness(dark))
        << "dark " << brightness(dark) << " bright " << brightness(bright);
}

// A seeded storm of taps and drags over the page of `tab`; whatever it left open or switched,
// the instrument still plays on the first page. Each page is stormed in a test of its own, so
// that none takes long.
void PagesEndToEnd::touchStorm(int tab, unsigned seed)
{
    std::mt19937 random(seed);
    const float w = float(Layout::instance()->screenWidth());
    const float h = float(Layout::instance()->screenHeight());
    std::uniform_real_distribution<float> x(0.0f, w), y(0.0f, h), step(-60.0f, 60.0f);
    std::uniform_int_distribution<int> kind(0, 3);
    ASSERT_LT(tab, HTabGroup::kTabs);
    tap(tabCentre(tab));
    for (int i = 0; i < 25; ++i) {
        const Point p{x(random), y(random)};
        if (kind(random) == 0) {
            tap(p, i % 3);
        } else {
            drag(p, {p.x + step(random), p.y + step(random)}, 3, i % 3);
        }
    }
    // An alert the storm raised ("Nothing to paste") waits for its OK, as it does for a musician;
    // any other popup closes at the release on the tab bar.
    if (auto* alert = dynamic_cast<AlertPopup*>(mainWindow->modalPopup()); alert && alert->_ok)
        tap(centreOf(alert->_ok));
    tap(tabCentre(0));
    EXPECT_EQ(mainWindow->modalPopup(), nullptr);
    // The half second for the released voices to fall silent and the held key's half second
    // only let time and sound pass: undrawn, but the frame that takes the key down.
    mainSynth->setHold(false);
    rig.pause(30);
    const Point key = centreOf(mainWindow->findView("scl:top"));
    touch(ScriptOp::TouchBegin, 0, key);
    frames(1);
    captured.clear();
    capturing = true;
    rig.runSoundFrames(29);
    capturing = false;
    std::vector<float> note;
    for (size_t i = 0; i < captured.size(); i += 2)
        note.push_back(captured[i]);
    touch(ScriptOp::TouchEnd, 0, key);
    for (float v : note)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(rms(note), 0.001);
}

TEST_P(PagesEndToEnd, TouchStormOverTheXyPadPageEndsWithTheEnginePlaying)
{
    touchStorm(0, 1234);
}

TEST_P(PagesEndToEnd, TouchStormOverTheTablesPageEndsWithTheEnginePlaying)
{
    touchStorm(1, 1234);
}

TEST_P(PagesEndToEnd, TouchStormOverTheEnvModPageEndsWithTheEnginePlaying)
{
    touchStorm(2, 1234);
}

TEST_P(PagesEndToEnd, TouchStormOverTheKbScalePageEndsWithTheEnginePlaying)
{
    touchStorm(3, 1234);
}

TEST_P(PagesEndToEnd, TouchStormOverTheFourTrackPageEndsWithTheEnginePlaying)
{
    touchStorm(4, 1234);
}

TEST_P(PagesEndToEnd, TouchStormOverTheSetupPageEndsWithTheEnginePlaying)
{
    touchStorm(5, 1234);
}

INSTANTIATE_TEST_SUITE_P(BothScreens, PagesEndToEnd, ::testing::Values(1024, 1366),
                         [](const auto& info) { return info.param == 1366 ? "Large" : "Small"; });

} // namespace
