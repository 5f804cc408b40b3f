// The setup page as App start-up builds it on both screens: its sub-pages and tab buttons, the
// choice lists and pictures, the start values, the tab callback, and the page driven from a
// headless script (the tab bar's sixth slot, the four tab buttons, screenshots); and the
// manual and Bluetooth buttons reaching the shell.
#include "App.h"
#include "AppInterface.h"
#include "app/HeadlessRig.h"
#include "dsp/MidiEvent.h"
#include "dsp/SmoothedParam.h"
#include "dsp/Synth.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "shell/HeadlessScript.h"
#include "screens/CcParams.h"
#include "screens/SetupCallbacks.h"
#include "screens/SetupPage.h"
#include "support/WidgetHarness.h"
#include "ui/HTabGroup.h"
#include "ui/MultiBox.h"
#include "ui/Switch.h"
#include "ui/Table.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The shell as the setup page's buttons see it: what they asked for, in order.
struct RecordingShell : ShellDelegate {
    void openManual() override { calls.push_back("openManual"); }
    void enableTextField(View*) override {}
    void enableNumericTextField(View*) override {}
    void disableTextField() override {}
    void showSoundCloud() override {}
    void showMediaPicker() override {}
    void resetAudio() override { calls.push_back("resetAudio"); }
    void configureBluetoothMidi() override { calls.push_back("configureBluetoothMidi"); }
    void showAudioCopy(const std::string&) override {}
    void showAudioPaste(int) override {}
    void setTriggerState(int, int) override {}
    std::vector<std::string> calls;
};

// Puts the recording shell in place of the running one for the life of the object.
struct ShellSwap {
    ShellSwap() : previous(sharedAppDelegate()) { setSharedAppDelegate(&shell); }
    ~ShellSwap() { setSharedAppDelegate(previous); }
    RecordingShell shell;
    ShellDelegate* previous;
};

class SetupPage : public ::testing::TestWithParam<RigScreen> {
protected:
    void SetUp() override
    {
        LAUNCH_ON_SCREEN_OR_SKIP(rig, GetParam());
        window = mainWindow;
    }

    View* find(const char* name) { return window->findView(name); }

    // Runs script lines through the headless runner, as a script file would.
    void script(const std::string& text) { rig.runScript(text); }

    void tap(Point p)
    {
        char lines[128];
        std::snprintf(lines, sizeof lines, "touch begin 0 %g %g\ntouch end 0 %g %g\nframes 2\n", double(p.x),
                      double(p.y), double(p.x), double(p.y));
        script(lines);
    }

    HTabGroup* tabBar()
    {
        View* page = setupSubPages[0]->_parent;
        return dynamic_cast<HTabGroup*>(page->_parent);
    }

    // The tab bar's sixth slot, in the band of the tabs.
    Point setupTabOnBar()
    {
        const HTabGroup* bar = tabBar();
        const float slot = (bar->_frame.w + 20.0f) / float(HTabGroup::kSlots);
        return {bar->_frame.x + 5.5f * slot, bar->_frame.y + bar->band() * 0.5f};
    }

    int visibleSubPage()
    {
        int shown = -1;
        for (int k = 0; k < kSetupSubPages; ++k) {
            if (setupSubPages[k]->alpha() != 0.0f) {
                EXPECT_EQ(shown, -1) << "two sub-pages shown: " << shown << " and " << k;
                shown = k;
            }
        }
        return shown;
    }

    HeadlessRig rig;
    Window* window = nullptr;
};

TEST_P(SetupPage, SubPagesThenTabButtonsSpacedByTheScreensPitch)
{
    View* page = setupSubPages[0]->_parent;
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->_children.size(), 8u);
    EXPECT_FALSE(page->_drawSelf);
    const LayoutRect first = Layout::instance()->rect(163);
    const float pitch = GetParam().deviceClass == 1 ? 92.0f : 137.0f;
    EXPECT_EQ(setupTabPitch(), pitch);
    for (int k = 0; k < kSetupSubPages; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(page->_children[std::size_t(k)], setupSubPages[k]);
        EXPECT_EQ(page->_children[std::size_t(4 + k)], setupTabButtons[k]);
        EXPECT_FALSE(setupSubPages[k]->_drawSelf);
        EXPECT_EQ(setupSubPages[k]->alpha(), k == 0 ? 1.0f : 0.0f);
        const View* button = setupTabButtons[k];
        EXPECT_FALSE(button->_drawSelf); // a touch area over the page picture's tab
        EXPECT_EQ(button->_callback, setupTabCallback);
        EXPECT_FLOAT_EQ(button->_frame.x, first.x);
        EXPECT_FLOAT_EQ(button->_frame.y, first.y + float(k) * pitch);
        EXPECT_FLOAT_EQ(button->_frame.w, first.width);
        EXPECT_FLOAT_EQ(button->_frame.h, first.height);
    }
}

TEST_P(SetupPage, ChoiceBoxesHoldTheirItems)
{
    struct Case {
        const char* name;
        std::vector<std::string> items;
        float start;
    };
    const Case cases[] = {
        {"chanIn", {"Omni", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "MPE"}, 0},
        {"chanOut", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}, 0},
        {"setup:bend", {"Off", "2", "3", "4", "5", "7", "12", "24", "48", "96"}, 0},
        {"audio:samplerate", {"44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz"}, 0},
        {"audio:buffersize", {"128", "256", "512", "1024"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = dynamic_cast<MultiBox*>(find(c.name));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->_items, c.items);
        EXPECT_EQ(box->_rowHeight, 28);
        EXPECT_FLOAT_EQ(box->_backgroundColor.g, 0.25f);
        EXPECT_EQ(box->value(), c.start);
    }
}

TEST_P(SetupPage, SwitchesShowTheirPicturePairAndStartValues)
{
    // Each switch of the page, in sub-page order: its sub-page, its picture element, whether it
    // is momentary (shows "on" only while held), and its start value.
    struct Case {
        int subPage;
        int element;
        bool momentary;
        float start;
    };
    const Case cases[] = {
        {0, 169, true, 0}, {0, 171, true, 0}, {0, 181, false, 0}, {0, 173, false, 0},  {0, 183, true, 0},
        {0, 185, true, 0}, {0, 175, false, 0}, {0, 177, false, 0}, {0, 179, false, 1}, {1, 196, true, 0},
        {1, 198, true, 0}, {1, 200, true, 0}, {2, 204, false, 0}, {2, 206, false, 1},  {2, 208, false, 0},
        {2, 210, false, 0}, {3, 217, true, 0},
    };
    const Layout& layout = *Layout::instance();
    std::vector<Switch*> switches[kSetupSubPages];
    for (int k = 0; k < kSetupSubPages; ++k)
        for (View* child : setupSubPages[k]->_children)
            if (auto* s = dynamic_cast<Switch*>(child))
                switches[k].push_back(s);
    std::size_t next[kSetupSubPages] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ASSERT_LT(next[c.subPage], switches[c.subPage].size());
        const Switch* s = switches[c.subPage][next[c.subPage]++];
        const Point at = layout.point(c.element);
        EXPECT_FLOAT_EQ(s->_frame.x, at.x);
        EXPECT_FLOAT_EQ(s->_frame.y, at.y);
        ASSERT_NE(s->_onImage, nullptr);
        ASSERT_NE(s->_offImage, nullptr);
        EXPECT_NE(s->_onImage, s->_offImage);
        // Sized by the on picture, which is element N's; the off picture, N + 1's, matches it.
        EXPECT_EQ(Image(layout.imagePath(c.element)).width(), s->_onImage->width());
        EXPECT_EQ(Image(layout.imagePath(c.element + 1)).height(), s->_offImage->height());
        EXPECT_FLOAT_EQ(s->_frame.w, float(s->_onImage->width()));
        EXPECT_FLOAT_EQ(s->_frame.h, float(s->_onImage->height()));
        EXPECT_TRUE(s->_toggleOnRelease);
        EXPECT_EQ(s->_pressSetsOne, c.momentary);
        EXPECT_EQ(s->value(), c.start);
    }
    for (int k = 0; k < kSetupSubPages; ++k)
        EXPECT_EQ(next[k], switches[k].size()) << "sub-page " << k << " has more switches";
}

TEST_P(SetupPage, ListsLabelsAndTexts)
{
    const int rows = GetParam().deviceClass == 0 ? 6 : 4;
    for (const char* name : {"midi:in", "midi:out"}) {
        auto* list = dynamic_cast<Table*>(find(name));
        ASSERT_NE(list, nullptr) << name;
        EXPECT_EQ(list->_scroll.visibleRows, rows) << name;
        ASSERT_FALSE(list->_items.empty()) << name;
        EXPECT_EQ(list->_items[0], "Off") << name;
    }
    auto* categories = dynamic_cast<Table*>(find("prst:rndlist"));
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->_scroll.visibleRows, GetParam().deviceClass == 0 ? 14 : 6);
    EXPECT_GT(categories->itemCount(), 0); // the factory timbre categories
    for (const char* name : {"lab:in", "lab:out"}) {
        ASSERT_NE(find(name), nullptr) << name;
        EXPECT_EQ(find(name)->_text, "*") << name;
        EXPECT_EQ(find(name)->_fontSize, 20.0f) << name;
    }
    ASSERT_NE(find("version"), nullptr);
    EXPECT_EQ(find("version")->_text, shellVersionText());
    ASSERT_NE(find("audio:info"), nullptr);
    EXPECT_EQ(find("audio:info")->_fontSize, 12.0f);
}

TEST_P(SetupPage, TabCallbackShowsExactlyTheCallersSubPage)
{
    for (int k : {2, 0, 3, 3, 1}) {
        setupTabCallback(setupTabButtons[k], "");
        EXPECT_EQ(visibleSubPage(), k);
    }
}

TEST_P(SetupPage, TouchesOnTheTabBarAndTheTabButtonsShowEachSubPage)
{
    SKIP_PIXELS_AFTER_AN_EARLIER_LAUNCH();
    HTabGroup* bar = tabBar();
    ASSERT_NE(bar, nullptr);
    View* page = setupSubPages[0]->_parent;
    ASSERT_EQ(bar->_children.size(), 6u);
    EXPECT_EQ(bar->_children[5], page);
    script("frames 2\n");
    EXPECT_EQ(page->alpha(), 0.0f);

    tap(setupTabOnBar());
    EXPECT_EQ(bar->currentTab(), 5);
    EXPECT_EQ(page->alpha(), 1.0f);
    EXPECT_EQ(visibleSubPage(), 0);

    std::vector<std::vector<unsigned char>> shots;
    for (int k : {1, 2, 3, 0}) {
        SCOPED_TRACE(k);
        tap(windowCentre(setupTabButtons[k]));
        EXPECT_EQ(visibleSubPage(), k);
        const std::string path = rig.dir.file("setup" + std::to_string(k) + ".png");
        std::string error;
        ASSERT_TRUE(rig.runner->screenshot(path, error)) << error;
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        image.format = PNG_FORMAT_GRAY;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        EXPECT_EQ(image.width, unsigned(Layout::instance()->screenWidth() * 1)); // scale 1
        // Only the sub-page area: the rest of the screen is the same on every shot.
        const ViewRect area = setupSubPages[k]->_frame;
        const Point origin = windowCentre(setupSubPages[k]);
        const int x0 = int(origin.x - area.w * 0.5f), y0 = int(origin.y - area.h * 0.5f);
        std::vector<unsigned char> crop;
        for (int y = y0; y < y0 + int(area.h) && y < int(image.height); ++y)
            for (int x = x0; x < x0 + int(area.w) && x < int(image.width); ++x)
                crop.push_back(pixels[std::size_t(y) * image.width + std::size_t(x)]);
        shots.push_back(std::move(crop));
    }
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_NE(shots[i], shots[j]) << "sub-pages " << i << " and " << j << " look the same";
}

TEST_P(SetupPage, ManualAndBluetoothButtonsReachTheShell)
{
    setupTabCallback(setupTabButtons[0], "");
    script("frames 1\n");
    tap(setupTabOnBar());
    ShellSwap swap;
    View* bluetooth = setupSubPages[0]->_children[1];
    tap(windowCentre(bluetooth));
    EXPECT_EQ(bluetooth->value(), 0.0f); // momentary: back to off once lifted
    setupTabCallback(setupTabButtons[3], "");
    tap(windowCentre(setupSubPages[3]->_children[1]));
    EXPECT_EQ(swap.shell.calls, (std::vector<std::string>{"configureBluetoothMidi", "openManual"}));
}

// Learn mode from the page: MAP CCS on, a touch on the cutoff knob, and the next controller
// that arrives on the MIDI input is bound to it; once learn mode is off that controller moves
// the knob and the engine's cutoff.
TEST_P(SetupPage, MapCcsTouchesThenAControllerBindsTheTouchedKnob)
{
    tap(setupTabOnBar());
    View* mapCcs = setupSubPages[0]->_children[6];
    ASSERT_EQ(mapCcs->_callback, mapCcsCallback);
    tap(windowCentre(mapCcs));
    ASSERT_TRUE(window->midiLearn());
    View* cutoff = find("fil:cutoff");
    ASSERT_NE(cutoff, nullptr);
    tap(windowCentre(cutoff));
    script("midi B0 14 40\nframes 2\n");
    EXPECT_EQ(ccForParam("fil:cutoff"), 20);

    tap(windowCentre(mapCcs));
    ASSERT_FALSE(window->midiLearn());
    const SmoothedParam* param = mainSynth->param("fil:cutoff");
    ASSERT_NE(param, nullptr);
    script("midi B0 14 7F\nframes 2\n");
    EXPECT_FLOAT_EQ(cutoff->value(), 1.0f);
    EXPECT_FLOAT_EQ(param->baseTarget(), param->maximum());
    script("midi B0 14 00\nframes 2\n");
    EXPECT_FLOAT_EQ(cutoff->value(), 0.0f);
    EXPECT_FLOAT_EQ(param->baseTarget(), param->minimum());
}

// A bend range sent by RPN shows "RPN" in the bend box until a range is chosen there, which
// also gives the box's range back to the engine; the next RPN range shows it again.
TEST_P(SetupPage, BendBoxShowsRpnUntilARangeIsChosen)
{
    auto* bend = dynamic_cast<MultiBox*>(find("setup:bend"));
    ASSERT_NE(bend, nullptr);
    const std::string rpnTwelve = "midi B0 65 00\nmidi B0 64 00\nmidi B0 06 0C\nframes 2\n";
    script("frames 1\n");
    EXPECT_EQ(bend->_caption, "");
    script(rpnTwelve);
    EXPECT_EQ(bend->_caption, "RPN");
    EXPECT_FLOAT_EQ(mainSynth->rpnBendRange.load(), 12.0f);
    bend->setValue(6.0f); // "12" chosen in the box
    EXPECT_EQ(bend->_caption, "");
    EXPECT_FLOAT_EQ(mainSynth->rpnBendRange.load(), 0.0f);
    EXPECT_EQ(mainSynth->bendRangeIndex.load(), 6);
    script(rpnTwelve);
    EXPECT_EQ(bend->_caption, "RPN");
}

INSTANTIATE_TEST_SUITE_P(BothScreens, SetupPage, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const auto& info) { return rigScreenName(info.param); });

// The manual button lets go of every sounding note before the manual opens.
TEST(SetupPageManual, ReleasesTheVoicesBeforeOpeningTheManual)
{
    WidgetHarness h;
    ShellSwap swap;
    NoteStart note;
    note.noteId = 1;
    note.note = 60;
    note.velocity = 1.0f;
    h.synth().noteOn(note);
    auto sounding = [&] {
        int n = 0;
        for (const Voice& v : h.synth().voices)
            n += v.amp.gate ? 1 : 0;
        return n;
    };
    ASSERT_EQ(sounding(), 1);
    viewManualCallback(nullptr, "");
    EXPECT_EQ(swap.shell.calls, std::vector<std::string>{"openManual"});
    for (auto& event : h.takeEvents())
        event->execute(h.synth());
    EXPECT_EQ(sounding(), 0);
}

} // namespace
