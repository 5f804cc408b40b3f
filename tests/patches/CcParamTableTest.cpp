// The CC parameter table: its fixed entries and the invariants of its bindings.
#include "patches/CcParamTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Every test starts from a freshly built, unbound table and leaves it so.
class CcTableEntries : public ::testing::Test {
protected:
    // Both the constructor and the destructor rebuild the shared global table, so bindings made in
    // one test never reach the next, whatever the run order.
    CcTableEntries() { ccParamTable.build(); }
    ~CcTableEntries() override { ccParamTable.build(); }
};

// Checks the binding map in both directions: each bound entry is what holder() returns for its
// number, and no number is held twice; each number 0..254 that has a holder points back to an
// entry carrying it. The number 255, which every entry of a fresh table carries, never has a
// holder.
void expectInvariants(const CcParamTable& t)
{
    std::set<int> used;
    for (int i = 0; i < t.count(); ++i) {
        const CcParam& e = t.at(i);
        ASSERT_GE(e.cc, 0);
        ASSERT_LE(e.cc, 255);
        if (e.cc != CcParamTable::kUnbound) {
            ASSERT_EQ(t.holder(e.cc), &e) << e.id;
            ASSERT_TRUE(used.insert(e.cc).second) << "cc " << e.cc << " held twice";
        }
    }
    ASSERT_EQ(t.holder(255), nullptr);
    for (int cc = 0; cc < 255; ++cc)
        if (const CcParam* holder = t.holder(cc)) {
            ASSERT_EQ(holder->cc, cc);
        }
}

TEST_F(CcTableEntries, HoldsTheFortyTwoControlsInFileOrderAndByIdInByteOrder)
{
    ASSERT_EQ(ccParamCount(), 42);
    struct Row {
        int index;
        const char* id;
        int kind;
        int steps;
        const char* caption;
    };
    // The rows sample the first, middle and last table positions and each kind.
    const Row rows[] = {
        {0, "fil:hp", kCcContinuous, 3, "Filter mode"},         {1, "fil:cutoff", kCcContinuous, 1, "Filter cutoff"},
        {13, "uni:num", kCcContinuous, 3, "Unison mode"},       {22, "bpm:mlfo", kCcOnOff, 1, "LFO sync"},
        {29, "amp:adsr:s", kCcSustain, 1, "amp:adsr"},          {38, "env:adsr:r", kCcRelease, 1, "env:adsr"},
        {39, "cc:ox", kCcOriginX, 1, "Origin X"},               {40, "cc:oy", kCcOriginY, 1, "Origin Y"},
        {41, "scl:hold", kCcOnOff, 1, "Ribbon hold"},
    };
    for (const Row& r : rows) {
        const CcParam& e = ccParamTable.at(r.index);
        EXPECT_EQ(e.id, r.id);
        EXPECT_EQ(ccParamId(r.index), r.id);
        EXPECT_EQ(e.kind, r.kind) << r.id;
        EXPECT_EQ(e.steps, r.steps) << r.id;
        EXPECT_EQ(e.caption, r.caption) << r.id;
        EXPECT_EQ(e.cc, 255) << r.id;
    }
    // Indexes outside 0..41 give an empty id rather than failing.
    EXPECT_EQ(ccParamId(42), "");
    EXPECT_EQ(ccParamId(-1), "");
    ASSERT_EQ(ccParamTable.byId().size(), 42u);
    std::string previous;
    // byId() must iterate in strictly increasing std::string order, which is byte order, and each
    // key must match its entry's id.
    for (const auto& [id, entry] : ccParamTable.byId()) {
        EXPECT_LT(previous, id);
        EXPECT_EQ(entry->id, id);
        previous = id;
    }
    // A known but unbound id reads 255; an unknown or empty id reads -1.
    EXPECT_EQ(ccForParam("fil:cutoff"), 255);
    EXPECT_EQ(ccForParam(""), -1);
    EXPECT_EQ(ccForParam("pad:xy"), -1);
}

TEST_F(CcTableEntries, BindingANumberTakesItFromItsOwnerAndKeepsTheInvariants)
{
    // Binding 20 to fil:res takes it from fil:cutoff, which falls back to 255.
    assignCc("fil:cutoff", 20);
    EXPECT_NE(assignCc("fil:res", 20), nullptr);
    EXPECT_EQ(ccForParam("fil:cutoff"), 255);
    EXPECT_EQ(ccForParam("fil:res"), 20);
    EXPECT_EQ(assignCc("no:such", 21), nullptr);
    EXPECT_EQ(ccParamTable.holder(21), nullptr);
    assignCc("fil:res", 255);
    EXPECT_EQ(ccParamTable.holder(20), nullptr);

    // Seed 7 makes the steps repeatable: with what drawn from 0..99, 1 in 100 steps resets, 19
    // unbind, 5 bind 0..255 and 75 bind 0..15.
    std::mt19937 random(7);
    for (int step = 0; step < 5000; ++step) {
        const int what = int(random() % 100);
        const std::string& id = ccParamId(int(random() % 42));
        if (what == 0)
            resetCcAssignments();
        else if (what < 20)
            assignCc(id, 255);
        else if (what < 25)
            assignCc(id, int(random() % 256)); // numbers up to 254 come from files
        else
            assignCc(id, int(random() % 16));  // few numbers: many take-overs
        expectInvariants(ccParamTable);
        // An ASSERT failure inside expectInvariants returns only from that helper, so the loop has
        // to stop here.
        if (HasFatalFailure())
            return;
    }
    resetCcAssignments();
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ(ccParamTable.at(i).cc, 255);
}

} // namespace
