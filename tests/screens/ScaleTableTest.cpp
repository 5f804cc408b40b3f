// The scale table: the fixed scales, their masks on a root, and note names.
#include "screens/ScaleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds the set of pitch classes whose inScale flag is set in the selected scale, so a comparison
// ignores note order: IONIAN on 2 ends its notes with 1 and still matches.
std::set<int> maskOf(const ScaleTable& table)
{
    std::set<int> set;
    for (int p = 0; p < 12; ++p)
        if (table.selectedScale().inScale[p])
            set.insert(p);
    return set;
}

// Finds a scale by name with a linear search and returns -1 when no name matches; selectScale
// ignores -1, so a misspelt name leaves the table on its default scale.
int indexOf(const ScaleTable& table, const std::string& name)
{
    for (std::size_t i = 0; i < table.scales.size(); ++i)
        if (table.scales[i].name == name)
            return int(i);
    return -1;
}

TEST(ScaleTable, HoldsTheTwentyTwoScalesInChooserOrder)
{
    const ScaleTable table;
    const std::vector<std::string> names = {
        "CHROMATIC", "IONIAN",    "DORIAN",    "PHRYGIAN",  "LYDIAN",   "MIXOLYDIAN", "AEOLIAN", "LOCRIAN",
        "MAJ BLUES", "MIN BLUES", "DIMINISH",  "MAJ PENTA", "MIN PENTA", "SPANISH",   "GYPSY",   "ARABIAN",
        "EGYPTIAN",  "RYUKYU",    "WHOLETONE", "MAJ 3RD",   "MIN 3RD",   "5TH",
    };
    ASSERT_EQ(table.scales.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(table.scales[i].name, names[i]);
    EXPECT_EQ(table.selected, 0);
    EXPECT_EQ(table.root, 0);
    for (const Scale& s : table.scales)
        EXPECT_EQ(std::count(s.inScale, s.inScale + 12, 0), 12) << s.name; // masks clear until chosen
}

TEST(ScaleTable, MasksOnARoot)
{
    struct Case {
        const char* scale;
        int root;
        std::set<int> pitchClasses;
    };
    // Each expected set is the scale's intervals shifted up by the root, modulo 12: IONIAN on 2
    // turns 0,2,4,5,7,9,11 into 2,4,6,7,9,11 and 13, which wraps to 1.
    const Case cases[] = {
        {"IONIAN", 0, {0, 2, 4, 5, 7, 9, 11}},
        {"IONIAN", 2, {2, 4, 6, 7, 9, 11, 1}},
        {"5TH", 11, {11, 6}},
        {"CHROMATIC", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"CHROMATIC", 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"MIN BLUES", 0, {0, 3, 5, 6, 7, 10}},
        {"LYDIAN", 5, {5, 7, 9, 11, 0, 2, 4}},
        {"WHOLETONE", 1, {1, 3, 5, 7, 9, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " on " + std::to_string(c.root));
        ScaleTable table;
        table.selectScale(indexOf(table, c.scale));
        table.setRoot(c.root);
        EXPECT_EQ(maskOf(table), c.pitchClasses);
        // The same in the other order.
        ScaleTable other;
        // Setting the root before choosing the scale checks that the mask comes out the same
        // whichever call comes last.
        other.setRoot(c.root);
        other.selectScale(indexOf(other, c.scale));
        EXPECT_EQ(maskOf(other), c.pitchClasses);
    }
}

TEST(ScaleTable, StepsFollowTheNoteStrings)
{
    const ScaleTable table;
    // Steps are the gaps between consecutive notes: MIN BLUES 0,3,5,6,7,10 gives 3,2,1,1,3, and
    // the gap back to the octave is not listed, so CHROMATIC's twelve notes give eleven steps.
    EXPECT_EQ(table.scales[indexOf(table, "MIN BLUES")].steps, (std::vector<int>{3, 2, 1, 1, 3}));
    EXPECT_EQ(table.scales[indexOf(table, "IONIAN")].steps, (std::vector<int>{2, 2, 1, 2, 2, 2}));
    EXPECT_EQ(table.scales[indexOf(table, "5TH")].steps, (std::vector<int>{7}));
    EXPECT_EQ(table.scales[0].steps.size(), 11u);
}

TEST(ScaleTable, ChoicesOutsideTheTableAreIgnored)
{
    ScaleTable table;
    table.selectScale(1);
    table.setRoot(2);
    const std::set<int> before = maskOf(table);
    // 22 is one past the last of the 22 scales, and 12 one past the highest pitch class.
    for (int bad : {-1, 22, 1000})
        table.selectScale(bad);
    for (int bad : {-1, 12})
        table.setRoot(bad);
    EXPECT_EQ(table.selected, 1);
    EXPECT_EQ(table.root, 2);
    EXPECT_EQ(maskOf(table), before);
}

TEST(ScaleTable, NoteNamesToPitchClasses)
{
    // Only a lower-case letter a to g, optionally followed by # or b, is accepted; upper case,
    // other letters, an empty name or a trailing space give -1.
    const std::pair<const char*, int> cases[] = {
        {"c", 0}, {"c#", 1}, {"db", 1}, {"a#", 10}, {"bb", 10}, {"b", 11}, {"gb", 6}, {"f#", 6},
        {"C", -1}, {"h", -1}, {"", -1}, {"c ", -1}, {"Db", -1},
    };
    for (const auto& [name, pc] : cases)
        EXPECT_EQ(noteNameToPitchClass(name), pc) << '"' << name << '"';
}

} // namespace
