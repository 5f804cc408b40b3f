// Binding by hand: the CC number prompt that learn mode opens on a double tap, and the mapping
// chooser with its listing of the "mappings" folder.
#include "support/TempDir.h"
#include "support/WidgetHarness.h"

#include "gfx/Layout.h"
#include "screens/CCPopup.h"
#include "screens/CcMapping.h"
#include "screens/CcParams.h"
#include "ui/AlertPopup.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/SimpleTextBox.h"
#include "ui/Table.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// Records every name the load hook receives; the fixture constructor clears it so each test starts
// empty.
std::vector<std::string> loadedMappings;
bool recordLoad(const std::string& name)
{
    loadedMappings.push_back(name);
    return true;
}

class CcMapping : public ::testing::Test {
protected:
    // Installs shared state: the layout scale, a rebuilt CC table, a transparent alert used as the
    // shared prompt, and window hooks. It also saves mappingFileHooks so the destructor can
    // restore it.
    CcMapping()
    {
        Layout::init(1);
        ccParamTable.build();
        alert = h.add<AlertPopup>(ViewRect{0, 0, 1024, 768}, "alert");
        alert->setAlpha(0.0f);
        sharedAlertPopup = alert;
        h.window()._hooks.ccForParam = [](const std::string& id) { return ccForParam(id); };
        h.window()._hooks.openCcPrompt = &openCcPrompt;
        savedHooks = mappingFileHooks;
        loadedMappings.clear();
    }
    // Undoes the shared state so bindings, popups and hooks do not carry over into the next test.
    ~CcMapping() override
    {
        sharedAlertPopup = nullptr;
        sharedCcPopup = nullptr;
        mappingFileHooks = savedHooks;
        ccParamTable.build();
    }
    void press(View* view)
    {
        // Taps the centre of the view, using its absolute origin so views inside panels are hit
        // too.
        const Point o = view->absoluteOrigin();
        h.tap({o.x + view->_frame.w / 2, o.y + view->_frame.h / 2});
    }

    WidgetHarness h;
    AlertPopup* alert = nullptr;
    MappingFileHooks savedHooks;
};

TEST_F(CcMapping, PromptNumbers)
{
    struct Case {
        const char* text;
        bool number;
        int cc;
    };
    // Out-of-range values clamp to 0..127, even when they are too large for an int; a leading
    // space and trailing letters are accepted; text without digits is not a number.
    const Case cases[] = {
        {"42", true, 42},          {"300", true, 127}, {"-5", true, 0},  {"99999999999", true, 127},
        {"-99999999999999999999", true, 0}, {" 7x", true, 7}, {"abc", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        int cc = -1;
        EXPECT_EQ(parseCcPromptNumber(c.text, cc), c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(cc, c.cc) << c.text;
        }
    }
}

TEST_F(CcMapping, DoubleTapInLearnModeOpensThePromptAndOkBinds)
{
    h.add<View>(ViewRect{600, 600, 40, 40}, "fil:cutoff");
    h.add<View>(ViewRect{700, 600, 40, 40}, "fil:res");
    // fil:res already holds CC 30, so the first case shows a CC being moved away from another
    // parameter.
    assignCc("fil:res", 30);
    h.window().toggleMidiLearn();

    struct Case {
        const char* text;
        int cc; // the binding after OK
    };
    // In sequence on "fil:cutoff": each case starts from the previous one's binding.
    const Case cases[] = {
        {"30", 30},          // taken from "fil:res"
        {"abc", 30},         // no number: the binding stays
        {"300", 127},
        {"99999999999", 127},
        {"", 255},           // empty: unbound
    };
    for (const Case& c : cases) {
        // A double tap (count 2) at the centre of the fil:cutoff view.
        h.tap({620, 620}, 2);
        ASSERT_EQ(h.window().modalPopup(), alert);
        EXPECT_EQ(alert->_title->_text, "MIDI CC MAPPING");
        EXPECT_EQ(alert->_ok->_text, "SAVE");
        EXPECT_EQ(ccPromptId(), "fil:cutoff");
        const int before = ccForParam("fil:cutoff");
        // The text box opens with the current binding, or empty when the binding is 255, the
        // unbound value.
        EXPECT_EQ(alert->_textBox->_text, before == 255 ? "" : std::to_string(before));
        alert->_textBox->_text = c.text;
        press(alert->_ok);
        EXPECT_EQ(h.window().modalPopup(), nullptr) << c.text;
        EXPECT_EQ(ccForParam("fil:cutoff"), c.cc) << c.text;
    }
    // After the run, fil:res has lost CC 30, and the unbound value 255 has no holder.
    EXPECT_EQ(ccForParam("fil:res"), 255);
    EXPECT_EQ(ccParamTable.holder(255), nullptr);

    // A double tap on a view outside the table opens nothing.
    h.add<View>(ViewRect{800, 600, 40, 40}, "not:mapped");
    h.tap({820, 620}, 2);
    EXPECT_EQ(h.window().modalPopup(), nullptr);
}

TEST_F(CcMapping, MappingNamesAreTheEntriesEndingInMapping)
{
    // Kept in input order: names ending in ".mapping" lose that suffix, a bare "mapping" is kept
    // as it is, and "x.map", "notes.txt" and "mapping.bak" are dropped.
    const std::vector<std::string> entries = {"a.b.mapping", "x.map", "mapping", "live.mapping", "notes.txt", "mapping.bak"};
    EXPECT_EQ(mappingNamesIn(entries), (std::vector<std::string>{"a.b", "mapping", "live"}));
}

TEST_F(CcMapping, ChooserListsTheFolderAndLoadsOnlyAChosenRow)
{
    TempDir docs;
    mkdir(docs.file("mappings").c_str(), 0755);
    for (const char* name : {"a.b.mapping", "keys.mapping", "x.map"})
        std::ofstream(docs.file(std::string("mappings/") + name)) << "CCs = {}\n";
    // All three roots point to the temporary folder, so the chooser lists docs/mappings.
    FileSystem fs(docs.path() + "/", docs.path() + "/", docs.path() + "/");
    mappingFileHooks.load = &recordLoad;

    // addCcPopup registers the popup as sharedCcPopup and leaves it hidden, with one panel whose
    // children come in this order.
    CCPopup* popup = addCcPopup(&h.window(), ViewRect{0, 0, 1024, 768});
    ASSERT_EQ(sharedCcPopup, popup);
    EXPECT_FALSE(popup->isVisible());
    ASSERT_EQ(popup->_children.size(), 1u);
    const std::vector<View*> parts = {popup->_list, popup->_cancel, popup->_save, popup->_load, popup->_title};
    EXPECT_EQ(popup->_panel->_children, parts);
    EXPECT_EQ(popup->_load->_frame.x, 249.0f);
    EXPECT_EQ(popup->_title->_text, "Save/Load Mapping?");

    // Opening the chooser shows it as the modal at half alpha with 9 visible rows; "x.map" is left
    // out of the list.
    openCcMappingChooser(popup, &loadMappingCallback, &askSaveMappingCallback, &fs);
    EXPECT_EQ(h.window().modalPopup(), popup);
    EXPECT_FLOAT_EQ(popup->alpha(), 0.5f);
    EXPECT_EQ(popup->_list->_scroll.visibleRows, 9);
    std::vector<std::string> items = popup->_list->_items;
    std::sort(items.begin(), items.end()); // the folder's own order
    EXPECT_EQ(items, (std::vector<std::string>{"a.b", "keys"}));

    // Pressing LOAD with no row selected closes the popup and loads nothing.
    press(popup->_load); // no row chosen yet: nothing loads
    EXPECT_TRUE(loadedMappings.empty());
    EXPECT_EQ(h.window().modalPopup(), nullptr);

    openCcMappingChooser(popup, &loadMappingCallback, &askSaveMappingCallback, &fs);
    // storeValue picks the row by index, here the second listed name.
    popup->_list->storeValue(1.0f);
    const std::string chosen = popup->_list->_items[1];
    press(popup->_load);
    EXPECT_EQ(loadedMappings, std::vector<std::string>{chosen});

    // A row left over from a longer list is no choice.
    openCcMappingChooser(popup, &loadMappingCallback, &askSaveMappingCallback, &fs);
    // Index 5 is past the two listed rows, so LOAD must not call the hook again.
    popup->_list->storeValue(5.0f);
    press(popup->_load);
    EXPECT_EQ(loadedMappings.size(), 1u);

    // SAVE asks for a name with the shared prompt.
    openCcMappingChooser(popup, &loadMappingCallback, &askSaveMappingCallback, &fs);
    // SAVE hands over to the shared alert prompt, which asks for a name.
    press(popup->_save);
    EXPECT_EQ(h.window().modalPopup(), alert);
    EXPECT_EQ(alert->_title->_text, "SAVE MAPPING AS?");
}

} // namespace
