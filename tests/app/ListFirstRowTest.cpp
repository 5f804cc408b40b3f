// Every list of the running app answers a tap anywhere on its first row, and a tap that ends
// above the list selects item 0: the preset panel's presets and categories, the timbre list,
// the setup page's port lists and random categories, the mapping chooser and the file browser.
// Taps go through the headless script's touch lines, so the window's routing is the real one:
// a view over the top of a list (a heading whose frame reaches into the first row) would take
// them and the list would not answer.
#include "HeadlessRig.h"

#include "patches/PresetBrowser.h"
#include "screens/CCPopup.h"
#include "screens/CcMapping.h"
#include "screens/SetupCallbacks.h"
#include "ui/Button.h"
#include "ui/FilePopup.h"
#include "ui/Table.h"
#include "ui/TableRandomCategories.h"
#include "ui/TableWithCategories.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace {

std::string at(float x, float y)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", double(x), double(y));
    return text;
}

// One list: how to bring it on screen, its rows, how to make a tap on row 0 show, and what
// that tap does.
struct ListCase {
    const char* name;
    std::function<void(HeadlessRig&)> show;
    std::function<View*()> list;
    std::function<float()> rowHeight;
    std::function<void()> before; // makes the tap's effect visible (clears the selection)
    std::function<bool()> answered;
};

Table* tableNamed(const char* name) { return dynamic_cast<Table*>(mainWindow->findView(name)); }

void tapView(HeadlessRig& rig, View* view)
{
    ASSERT_NE(view, nullptr);
    rig.tap(windowCentre(view));
    rig.pause(5);
}

void showTab(HeadlessRig& rig, int index)
{
    HTabGroup* bar = rigTabBar();
    ASSERT_NE(bar, nullptr);
    if (mainWindow->modalPopup())
        togglePopup(mainWindow->modalPopup());
    if (bar->currentTab() == index)
        return;
    rig.tap(rigTabCentre(bar, index));
    rig.pause(3);
    ASSERT_EQ(bar->currentTab(), index);
}

void showSetupSubPage(HeadlessRig& rig, int k)
{
    showTab(rig, 5);
    tapView(rig, setupTabButtons[k]);
    ASSERT_TRUE(setupSubPages[k]->isVisible());
}

// A Table whose tap on row 0 selects row 0 (after the selection was cleared).
ListCase tableCase(const char* name, std::function<void(HeadlessRig&)> show, std::function<Table*()> table)
{
    return {name,
            std::move(show),
            [table] { return table(); },
            [table] { return table()->rowHeight(); },
            [table] {
                table()->_scroll.offset = 0.0f;
                table()->storeValue(-1.0f);
            },
            [table] { return int(table()->value()) == 0; }};
}

// The lists, in the order of the cases below (the test's name, the case's): one test for each
// list on each screen, so that a launch taps one list (a launch costs a small part of the
// taps' drawn frames).
struct ListName {
    const char* test;
    const char* list;
};
const ListName kLists[] = {
    {"BassPresets", "presets of basses"},
    {"PresetCategories", "categories"},
    {"Timbres", "timbres"},
    {"MidiInputPorts", "MIDI input ports"},
    {"MidiOutputPorts", "MIDI output ports"},
    {"RandomCategories", "random categories"},
    {"MappingChooser", "mapping chooser"},
    {"FileBrowserProjects", "file browser's projects"},
    {"FileBrowserSounds", "file browser's sounds"},
};
constexpr int kNumLists = int(sizeof kLists / sizeof kLists[0]);

} // namespace

class ListFirstRow : public ::testing::TestWithParam<std::tuple<RigScreen, int>> {};

TEST_P(ListFirstRow, EveryListAnswersATapAnywhereOnItsFirstRowAndAboveIt)
{
    const auto [screen, listIndex] = GetParam();
    HeadlessRig rig;
    // A project with a sound for the file browser, and two mappings for the chooser.
    rig.dir.write("documents/projects/First/take.wav", "RIFF");
    rig.dir.write("documents/projects/Second/take.wav", "RIFF");
    rig.dir.write("documents/mappings/Keys.mapping", "CCs = {}\n");
    rig.dir.write("documents/mappings/Pads.mapping", "CCs = {}\n");
    LAUNCH_ON_SCREEN_OR_SKIP(rig, screen);

    Table* presets = tableNamed("pad:presets");
    Table* cats = tableNamed("pad:cats");
    ASSERT_TRUE(presets && cats);
    auto* timbres = dynamic_cast<TableWithCategories*>(mainWindow->findView("pad:tab"));
    auto* random = dynamic_cast<TableRandomCategories*>(mainWindow->findView("prst:rndlist"));
    ASSERT_TRUE(timbres && random);
    ASSERT_TRUE(sharedCcPopup && sharedFilePopup);

    const auto showPresetPanel = [](HeadlessRig& r) {
        if (mainWindow->modalPopup() != mainWindow->findView("pad:root"))
            tapView(r, mainWindow->findView("pad:name")); // its left part: the panel
        ASSERT_EQ(mainWindow->modalPopup(), mainWindow->findView("pad:root"));
    };

    std::vector<ListCase> cases;
    cases.push_back(tableCase(
        "presets of basses",
        [&](HeadlessRig& r) {
            showPresetPanel(r);
            const int basses = cats->selectByText("basses");
            ASSERT_GE(basses, 0);
            cats->setValue(float(basses)); // the category's callback fills the presets
            ASSERT_GT(presets->itemCount(), 0);
        },
        [=] { return presets; }));
    // The first preset is loaded as well: its name shows.
    cases.back().answered = [=] { return int(presets->value()) == 0 && shownPresetName() == presets->_items[0]; };
    cases.back().before = [=] {
        presets->_scroll.offset = 0.0f;
        presets->storeValue(-1.0f);
        loadPreset(presets->_items.back());
    };
    cases.push_back(tableCase("categories", showPresetPanel, [=] { return cats; }));
    cases.back().before = [=] {
        cats->_scroll.offset = 0.0f;
        cats->setValue(1.0f); // another category
    };
    cases.back().answered = [=] { return int(cats->value()) == 0 && presets->_items != std::vector<std::string>{}; };
    cases.push_back({"timbres", [](HeadlessRig& r) { showTab(r, 1); }, [=] { return timbres; },
                     [=] { return timbres->rowHeight(); },
                     [=] {
                         timbres->_scroll.offset = 0.0f;
                         timbres->_scroll.velocity = 0.0f;
                     },
                     nullptr});
    // The first row is a category: a tap folds it when open and opens it when folded.
    {
        auto folded = std::make_shared<bool>(false);
        cases.back().before = [=] {
            timbres->_scroll.offset = 0.0f;
            ASSERT_FALSE(timbres->_categories.empty());
            *folded = timbres->_categories[0]->collapsed;
        };
        cases.back().answered = [=] { return timbres->_categories[0]->collapsed != *folded; };
    }
    cases.push_back(tableCase("MIDI input ports", [](HeadlessRig& r) { showSetupSubPage(r, 0); },
                              [] { return tableNamed("midi:in"); }));
    cases.push_back(tableCase("MIDI output ports", [](HeadlessRig& r) { showSetupSubPage(r, 0); },
                              [] { return tableNamed("midi:out"); }));
    {
        auto was = std::make_shared<bool>(false);
        cases.push_back({"random categories",
                         [=](HeadlessRig& r) {
                             showSetupSubPage(r, 1);
                             ASSERT_GE(random->itemCount(), 2); // a toggle of row 0 alone stays on
                             random->setEnabled(1, true);
                         },
                         [=] { return random; }, [=] { return random->rowHeight(); },
                         [=] {
                             random->_scroll.offset = 0.0f;
                             *was = random->isItemEnabled(0);
                         },
                         [=] { return random->isItemEnabled(0) != *was; }});
    }
    cases.push_back(tableCase(
        "mapping chooser",
        [](HeadlessRig& r) {
            showSetupSubPage(r, 0);
            openCcMappingChooser(sharedCcPopup, nullptr, nullptr);
            r.runScript("frames 2\n");
            ASSERT_EQ(sharedCcPopup->_list->itemCount(), 2);
        },
        [] { return sharedCcPopup->_list; }));
    cases.push_back(tableCase(
        "file browser's projects",
        [](HeadlessRig& r) {
            FilePopup::show(sharedFilePopup, 0, "", "Projects", "Load", nullptr);
            r.runScript("frames 2\n");
            ASSERT_EQ(sharedFilePopup->_projects->itemCount(), 2);
        },
        [] { return sharedFilePopup->_projects; }));
    cases.back().answered = [] {
        return int(sharedFilePopup->_projects->value()) == 0 && FilePopup::currentProject == "First";
    };
    cases.push_back(tableCase(
        "file browser's sounds",
        [](HeadlessRig& r) {
            FilePopup::show(sharedFilePopup, 0, "", "Projects", "Load", nullptr);
            sharedFilePopup->_projects->setValue(0.0f);
            r.runScript("frames 2\n");
            ASSERT_EQ(sharedFilePopup->_samples->itemCount(), 1);
        },
        [] { return sharedFilePopup->_samples; }));
    cases.back().answered = [] {
        return int(sharedFilePopup->_samples->value()) == 0 && FilePopup::currentSample == "take.wav";
    };

    ASSERT_EQ(int(cases.size()), kNumLists);
    {
        const ListCase& c = cases[size_t(listIndex)];
        ASSERT_STREQ(c.name, kLists[listIndex].list);
        SCOPED_TRACE(c.name);
        c.show(rig);
        if (HasFatalFailure())
            return;
        View* list = c.list();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        const Point o = list->absoluteOrigin();
        const float row = c.rowHeight();
        ASSERT_GT(row, 4.0f);
        struct Tap {
            const char* where;
            float beginY, endY; // local to the list
        };
        const Tap taps[] = {
            {"top of the first row", 1.0f, 1.0f},
            {"middle of the first row", row * 0.5f, row * 0.5f},
            {"bottom of the first row", row - 1.0f, row - 1.0f},
            {"above the first row", 0.5f, -2.0f}, // from the list's top edge to 2 points above it
        };
        // Across the row: the heading of a list lies over part of its width only.
        for (const float across : {0.3f, 0.5f}) {
            for (const Tap& t : taps) {
                SCOPED_TRACE(std::string(t.where) + " at " + std::to_string(across) + " of the width");
                c.before();
                const float x = o.x + list->_frame.w * across;
                rig.runScript("frames 1\ntouch begin 0 " + at(x, o.y + t.beginY) + "\nframes 1\n");
                {
                    View* took = mainWindow->touchSlot(0);
                    EXPECT_EQ(took, list) << (took ? took->_name + " " + typeid(*took).name() + " at " +
                                                         std::to_string(took->absoluteOrigin().x) + "," +
                                                         std::to_string(took->absoluteOrigin().y) + " " +
                                                         std::to_string(took->_frame.w) + "x" +
                                                         std::to_string(took->_frame.h) + " list at " +
                                                         std::to_string(o.y)
                                                   : std::string("nothing"));
                }
                rig.runScript("touch end 0 " + at(x, o.y + t.endY) + "\nframes 1\n");
                EXPECT_TRUE(c.answered());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, ListFirstRow,
                         ::testing::Combine(::testing::Values(kSmallScreen, kLargeScreen),
                                            ::testing::Range(0, kNumLists)),
                         [](const ::testing::TestParamInfo<std::tuple<RigScreen, int>>& info) {
                             return rigScreenName(std::get<0>(info.param)) + "_" + kLists[std::get<1>(info.param)].test;
                         });
