// CC mapping files: their exact text, loading in file order, and files that change nothing.
#include "../app/HeadlessRig.h"

#include "App.h"
#include "patches/MappingFile.h"
#include "screens/CCPopup.h"
#include "screens/CcMapping.h"
#include "screens/CcParams.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/Label.h"
#include "ui/ListItems.h"
#include "ui/Window.h"
#include "util/FileSystem.h"
#include "ui/Button.h"
#include "ui/SimpleTextBox.h"
#include "ui/Table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// A HeadlessRig whose destructor clears every CC binding, so no test's assignments reach the next;
// file() puts a name under documentsDir's "mappings" folder with a ".mapping" suffix, and write
// and read go through binary streams so the text compared is byte for byte what is on disk.
struct MappingRig : HeadlessRig {
    ~MappingRig() { resetCcAssignments(); }
    std::string file(const std::string& name) const { return documentsDir + "mappings/" + name + ".mapping"; }
    void write(const std::string& name, const std::string& text) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before any load that follows reads it.
        std::ofstream(file(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

} // namespace

TEST(MappingFile, SavedInTableOrderEveryEntryEndingInACommaAndNoneAsAnEmptyTable)
{
    MappingRig rig;
    LAUNCH_OR_SKIP(rig);
    // Clears whatever the launch left bound, so "none" is saved with no binding at all.
    resetCcAssignments();
    ASSERT_TRUE(saveMapping("none"));
    EXPECT_EQ(rig.read("none"), "CCs = {}\n");
    // Assigned out of table order; written in it.
    assignCc("del:mix", 12);
    assignCc("fil:cutoff", 74);
    ASSERT_TRUE(saveMapping("Two"));
    const std::string text = rig.read("Two");
    EXPECT_EQ(text, mappingText());
    // Each entry is written as "{'id', cc}, " with a trailing comma and space, the last one
    // included.
    const size_t cutoff = text.find("{'fil:cutoff', 74}, ");
    const size_t mix = text.find("{'del:mix', 12}, ");
    ASSERT_NE(cutoff, std::string::npos) << text;
    ASSERT_NE(mix, std::string::npos) << text;
    int cutoffRow = -1, mixRow = -1;
    // The row of each id in the parameter table, to check that the written order follows the table
    // and not the order of assignment.
    for (int i = 0; i < ccParamCount(); ++i) {
        if (ccParamId(i) == "fil:cutoff") cutoffRow = i;
        if (ccParamId(i) == "del:mix") mixRow = i;
    }
    EXPECT_EQ(cutoff < mix, cutoffRow < mixRow);
    // Worked size: "CCs = {" is 7 bytes, "{'fil:cutoff', 74}, " is 20, "{'del:mix', 12}, " is 17,
    // and "}\n" is 2, so 46 bytes means the file holds these two entries and nothing more.
    EXPECT_EQ(text.size(), std::string("CCs = {").size() + 20 + 17 + 2);

    // Loading the empty one unbinds everything.
    ASSERT_TRUE(loadMapping("none"));
    // 255 is the value for a parameter with no CC.
    EXPECT_EQ(ccForParam("fil:cutoff"), 255);
    EXPECT_EQ(ccForParam("del:mix"), 255);

    // Names that are not one document name are refused; nothing is written.
    for (const char* bad : {"", "../x", "a/b", ".hidden"})
        EXPECT_FALSE(saveMapping(bad)) << bad;
}

TEST(MappingFile, LoadingReplacesTheBindingsInFileOrder)
{
    MappingRig rig;
    LAUNCH_OR_SKIP(rig);
    assignCc("del:mix", 12);
    // Besides plain entries, this file holds a CC out of range, a 255, an unknown id, an entry
    // whose id is a number, and two ids sharing CC 74.
    rig.write("m", "CCs = {{'fil:cutoff', 74}, {'fil:res', 74}, {'lfo:rate', 256}, "
                   "{'amp:drive', 255}, {'no:such', 5}, {3, 6}, {'del:feed', 300}, }\n");
    ASSERT_TRUE(loadMapping("m"));
    EXPECT_EQ(ccForParam("fil:res"), 74);     // the later entry keeps the number
    EXPECT_EQ(ccForParam("fil:cutoff"), 255);
    // 256 and 300 come back as 0 and 44, the remainder after dividing by 256 (300 - 256 = 44).
    EXPECT_EQ(ccForParam("lfo:rate"), 0);     // 256 -> 0
    EXPECT_EQ(ccForParam("amp:drive"), 255);  // 255 leaves it unbound
    EXPECT_EQ(ccForParam("del:feed"), 44);    // 300 -> 44
    EXPECT_EQ(ccForParam("del:mix"), 255);    // the old bindings are gone
    EXPECT_EQ(ccParamCount(), 42);            // an unknown id adds nothing
}

TEST(MappingFile, AMissingOrFailingFileChangesNothing)
{
    MappingRig rig;
    LAUNCH_OR_SKIP(rig);
    // The interpreter holds another `CCs` from an earlier file: a failing mapping must not
    // apply it.
    rig.write("good", "CCs = {{'lfo:rate', 9}, }\n");
    // Loading this also leaves a `CCs` table in the interpreter, the one each failing file below
    // must not fall back on.
    ASSERT_TRUE(loadMapping("good"));
    assignCc("fil:cutoff", 74);
    const char* failing[] = {
        "CCs = {{'fil:res', 71}, ",              // cut short
        "CCs = {{'fil:res', 71}}\nerror()",      // fails while running
        "x = 1\n",                               // no CCs table of its own
        "CCs = 5\n",
    };
    // After every failing file, the three bindings are exactly as before: the one assigned by
    // hand, the one loaded, and the one the bad file tried to add.
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        rig.write("bad", text);
        EXPECT_FALSE(loadMapping("bad"));
        EXPECT_EQ(ccForParam("fil:cutoff"), 74);
        EXPECT_EQ(ccForParam("lfo:rate"), 9);
        EXPECT_EQ(ccForParam("fil:res"), 255);
    }
    EXPECT_FALSE(loadMapping("missing"));
    // A name that climbs out of the mappings folder is refused like a missing file.
    EXPECT_FALSE(loadMapping("../global"));
    EXPECT_EQ(ccForParam("fil:cutoff"), 74);
}

TEST(MappingFile, TheChooserAndItsPromptSaveAndLoadByName)
{
    MappingRig rig;
    LAUNCH_OR_SKIP(rig);
    ASSERT_NE(sharedCcPopup, nullptr);
    ASSERT_NE(sharedAlertPopup, nullptr);
    assignCc("fil:cutoff", 74);
    // Opens the CC popup; its save button then opens the shared alert as a name prompt.
    mappingChooserCallback(nullptr, "");
    sharedCcPopup->_save->_callback(sharedCcPopup->_save, "");
    ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
    sharedAlertPopup->_textBox->_text = "My Keys";
    sharedAlertPopup->_ok->_callback(sharedAlertPopup->_ok, "");
    EXPECT_EQ(rig.read("My Keys"), "CCs = {{'fil:cutoff', 74}, }\n");

    // Another binding, then the saved map chosen and loaded: it replaces the bindings, and the
    // settings file keeps them.
    resetCcAssignments();
    assignCc("fil:res", 71);
    mappingChooserCallback(nullptr, "");
    ASSERT_GE(selectItemByText(sharedCcPopup->_list, "My Keys"), 0);
    sharedCcPopup->_load->_callback(sharedCcPopup->_load, "");
    EXPECT_EQ(ccForParam("fil:cutoff"), 74);
    EXPECT_EQ(ccForParam("fil:res"), 255);
    // Loading a mapping also writes the new bindings into the settings file.
    std::ifstream in(documentsDir + "global.config");
    const std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(config.find("CCs = {{'fil:cutoff', 74}, }\n"), std::string::npos) << config;
}

TEST(MappingFile, ARefusedNameIsSaidInTheAlertAndNothingIsWritten)
{
    MappingRig rig;
    LAUNCH_OR_SKIP(rig);
    const auto mappings = [] { return listDirectoryAtPath(documentsDir + "mappings", false); };
    const std::vector<std::string> before = mappings();
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case c : {Case{"", "A name cannot be empty."}, Case{".keys", "A name cannot start with a dot."},
                         Case{"my/keys", "A name cannot hold a slash (/)."}}) {
        SCOPED_TRACE(c.reason);
        mappingChooserCallback(nullptr, "");
        sharedCcPopup->_save->_callback(sharedCcPopup->_save, "");
        ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
        sharedAlertPopup->_textBox->_text = c.name;
        sharedAlertPopup->_ok->_callback(sharedAlertPopup->_ok, "");
        // On a refused name the prompt stays open and shows the reason in place of the text box.
        ASSERT_EQ(mainWindow->modalPopup(), sharedAlertPopup);
        EXPECT_EQ(sharedAlertPopup->_title->_text, "MAPPING NOT SAVED");
        EXPECT_EQ(sharedAlertPopup->_message->shownText(), c.reason);
        // Closes the alert, so the next case opens the chooser from a clean state.
        togglePopup(sharedAlertPopup);
    }
    // The mappings folder lists the same entries as before: no case wrote a file.
    EXPECT_EQ(mappings(), before);
}
