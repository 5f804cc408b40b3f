// The random patch: draws in their fixed order from rand(), the timbre draw's skips and tries,
// and the random path's ranges.
#include "../app/HeadlessRig.h"

#include "App.h"
#include "dsp/Synth.h"
#include "patches/Randomizer.h"
#include "util/UserDefaults.h"
#include "ui/ModMatrix.h"
#include "ui/TableWithCategories.h"
#include "ui/XYPad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

namespace {

const char* const kControls[] = {
    "fil:hp",    "fil:cutoff", "fil:res",   "fil:amt",    "fil:drive",  "bpm:path",  "pth:ping",
    "pth:rate",  "bpm:orbit",  "lfo:rate",  "lfo:amtx",   "lfo:amty",   "amp:crush", "amp:drive",
    "uni:detune", "uni:num",   "bpm:delay", "del:time",   "del:feed",   "del:mix",   "bpm:mlfo",
    "mlfo:reset", "mlfo:rate", "mlfo:shape", "amp:adsr",  "fil:adsr",   "env:adsr"};

// Every control the randomiser sets, the matrix, the timbres, the LFO trigger, the origin and
// the path, as text.
std::string snapshot()
{
    std::ostringstream out;
    for (const char* name : kControls) {
        View* v = mainWindow->findView(name);
        out << name << '=' << (v ? v->value() : -99.0f) << '\n';
    }
    auto* matrix = dynamic_cast<ModMatrix*>(mainWindow->findView("matrix"));
    for (int row = 0; matrix && row < 4; ++row)
        out << matrix->cellText(row, 0) << ' ' << matrix->cell(row, 1)->value() << ' ' << matrix->cellText(row, 2)
            << ' ' << matrix->cell(row, 3)->value() << ' ' << matrix->cellText(row, 4) << '\n';
    for (int slot = 0; slot < 8; ++slot)
        out << mainSynth->timbreNames[slot] << '\n';
    out << "trigger " << mainSynth->lfoRestart.load() << '\n';
    auto* pad = dynamic_cast<XYPad*>(mainWindow->findView("pad:xy"));
    out << "origin " << pad->originX() << ',' << pad->originY() << '\n';
    for (int i = 0; i < mainSynth->pathSize(); ++i)
        out << mainSynth->path[i].x.load() << ',' << mainSynth->path[i].y.load() << ',' << mainSynth->path[i].z.load()
            << '\n';
    return out.str();
}

float value(const char* name)
{
    return mainWindow->findView(name)->value();
}

float fraction(long r)
{
    return float(r % 16384) / 16384.0f;
}

} // namespace

TEST(Randomizer, TheSameSeedGivesTheSamePatchInTheDrawOrder)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    std::srand(1);
    randomizePreset();
    const std::string first = snapshot();
    // glibc's first draws for seed 1, taken by the filter and the path in that order.
    EXPECT_EQ(value("fil:hp"), float(1804289383L % 3));
    EXPECT_EQ(value("fil:cutoff"), fraction(846930886L));
    EXPECT_EQ(value("fil:res"), fraction(1681692777L));
    EXPECT_EQ(value("fil:amt"), fraction(1714636915L));
    EXPECT_EQ(value("fil:drive"), fraction(1957747793L));
    EXPECT_EQ(value("bpm:path"), float(424238335L % 2));
    EXPECT_EQ(value("pth:ping"), float(719885386L % 3));
    EXPECT_EQ(value("pth:rate"), fraction(1649760492L));

    // What else the patch must hold.
    auto* list = dynamic_cast<TableWithCategories*>(mainWindow->findView("pad:tab"));
    ASSERT_NE(list, nullptr);
    std::set<std::string> timbres;
    for (auto* category : list->_categories)
        for (auto* row : category->children)
            timbres.insert(row->name);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_TRUE(timbres.count(mainSynth->timbreNames[slot])) << mainSynth->timbreNames[slot];
    auto* matrix = dynamic_cast<ModMatrix*>(mainWindow->findView("matrix"));
    for (int row = 0; row < 4; ++row)
        for (int column : {0, 2, 4})
            EXPECT_FALSE(matrix->cellText(row, column).empty()) << row << ',' << column;
    auto* pad = dynamic_cast<XYPad*>(mainWindow->findView("pad:xy"));
    EXPECT_EQ(pad->originX(), 314.0f);
    EXPECT_EQ(pad->originY(), 180.0f);
    EXPECT_EQ(value("mlfo:reset"), mainSynth->lfoRestart.load() ? 1.0f : 0.0f);

    // Another seed, another patch; the first seed again, the first patch.
    std::srand(2);
    randomizePreset();
    EXPECT_NE(snapshot(), first);
    std::srand(1);
    randomizePreset();
    EXPECT_EQ(snapshot(), first);
}

TEST(Randomizer, PathsHaveUpToFourteenPointsWithWidthsUpToTwoAndCrushIsMostlyOff)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    std::srand(5);
    int crushed = 0, emptyPaths = 0, wideWidths = 0;
    const int runs = 200;
    for (int run = 0; run < runs; ++run) {
        randomizePreset();
        const int n = mainSynth->pathSize();
        EXPECT_LE(n, 14);
        emptyPaths += n == 0;
        for (int i = 0; i < n; ++i) {
            const float x = mainSynth->path[i].x.load(), y = mainSynth->path[i].y.load(), z = mainSynth->path[i].z.load();
            EXPECT_TRUE(x >= -300.0f && x < 300.0f) << x;
            EXPECT_TRUE(y >= -200.0f && y < 200.0f) << y;
            EXPECT_TRUE(z >= 0.0f && z < 2.0f) << z;
            wideWidths += z > 1.0f;
        }
        crushed += value("amp:crush") != 1.0f;
    }
    EXPECT_GT(emptyPaths, 0);
    EXPECT_GT(wideWidths, 0);
    EXPECT_GT(crushed, runs / 8);
    EXPECT_LT(crushed, runs / 2);
}

TEST(Randomizer, SlotsKeepTheirTimbresWhenEveryCategoryIsSkippedOrThereAreNone)
{
    HeadlessRig rig;
    LAUNCH_OR_SKIP(rig);
    auto* list = dynamic_cast<TableWithCategories*>(mainWindow->findView("pad:tab"));
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->_categories.empty());
    UserDefaultsStore store(rig.dir.file("defaults"));
    setUserDefaultsStore(&store);
    struct Uninstall {
        ~Uninstall() { setUserDefaultsStore(nullptr); }
    } uninstall;
    std::string before[8];
    for (int slot = 0; slot < 8; ++slot)
        before[slot] = mainSynth->timbreNames[slot] = "kept " + std::to_string(slot);

    for (auto* category : list->_categories)
        writeUserDefault(category->name, "true", "Skips");
    std::srand(3);
    randomizePreset();
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(mainSynth->timbreNames[slot], before[slot]);
    const float skippedRate = value("mlfo:rate");
    for (auto* category : list->_categories)
        writeUserDefault(category->name, "false", "Skips");

    std::vector<TableWithCategories::Row*> categories;
    categories.swap(list->_categories);
    std::srand(3);
    randomizePreset();
    categories.swap(list->_categories);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(mainSynth->timbreNames[slot], before[slot]);
    const float noCategoryRate = value("mlfo:rate");

    // The LFO rate's draw counted by hand: 12 draws for the filter, path and orbit, the crush
    // test (and its fraction one time in four), 3 more for the thick, 4 for the delay; then the
    // timbres (1000 failed category draws per slot when all are skipped, none without
    // categories), the LFO sync and the key trigger.
    auto rateAfter = [](int timbreDraws) {
        std::srand(3);
        for (int i = 0; i < 12; ++i)
            std::rand();
        if (std::rand() % 100 <= 24)
            std::rand();
        for (int i = 0; i < 3 + 4 + timbreDraws + 2; ++i)
            std::rand();
        return fraction(std::rand());
    };
    EXPECT_EQ(skippedRate, rateAfter(8 * 1000));
    EXPECT_EQ(noCategoryRate, rateAfter(0));
}
