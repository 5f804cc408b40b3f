// The keyboard's key list and key names.
#include "ui/KeyList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

TEST(KeyList, ListsTheNotesOfTheMask)
{
    struct Case {
        const char* what;
        std::initializer_list<int> pitchClasses;
        int count;
        int firstNote, lastNote;
    };
    // Notes 24 to 95 are six octaves, 72 notes. An empty mask means every note. Only C gives 24,
    // 36, …, 84, which is 6 notes; only B gives 35 to 95.
    const Case cases[] = {
        {"empty mask: every note", {}, 72, 24, 95},
        {"only C", {0}, 6, 24, 84},
        {"only B", {11}, 6, 35, 95},
        {"C and G", {0, 7}, 12, 24, 91},
        {"all twelve", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 72, 24, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyList keys;
        for (int p : c.pitchClasses)
            keys.inScale[p] = 1;
        keys.rebuild();
        ASSERT_EQ(keys.count, c.count);
        EXPECT_EQ(keys.notes[0], c.firstNote);
        EXPECT_EQ(keys.notes[keys.count - 1], c.lastNote);
        for (int i = 0; i < keys.count; ++i) {
            if (i > 0) {
                EXPECT_LT(keys.notes[i - 1], keys.notes[i]);
            }
            EXPECT_EQ(keys.names[i], keyNoteName(keys.notes[i]));
            if (c.pitchClasses.size() > 0) {
                // Note 24 is C, so (note - 24) % 12 is the pitch class: 28 gives 4, which is E.
                EXPECT_TRUE(keys.inScale[(keys.notes[i] - 24) % 12]) << keys.notes[i];
            }
        }
        // Counts the mask's set entries, so an empty mask gives 0 even though all 72 notes are
        // listed.
        EXPECT_EQ(keys.pitchClassCount(), int(c.pitchClasses.size()));
    }
}

TEST(KeyList, RebuildReplacesTheWholeList)
{
    KeyList keys;
    keys.inScale[0] = 1;
    keys.rebuild();
    // If anything from the first build were left over, C would still be listed, but the list now
    // starts at E0 (28).
    keys.inScale[0] = 0;
    keys.inScale[4] = 1;
    keys.rebuild();
    ASSERT_EQ(keys.count, 6);
    EXPECT_EQ(keys.notes[0], 28);
    EXPECT_EQ(keys.names[0], "E0");
}

TEST(KeyList, NoteNames)
{
    // The octave is note / 12 - 2: 60 gives 3, and 12 gives -1.
    const std::pair<int, const char*> cases[] = {
        {24, "C0"}, {25, "C#0"}, {35, "B0"}, {60, "C3"}, {61, "C#3"}, {69, "A3"}, {95, "B5"}, {12, "C-1"},
    };
    for (const auto& [note, name] : cases)
        EXPECT_EQ(keyNoteName(note), name) << note;
}

} // namespace
