// Checks the generated UI atlas: the table against the manifest, square pages that hold their
// entries, zero-padded dial names, and a loose 1x picture for every entry.
#include "tools/ArtworkSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace artwork_test;

namespace {

const std::map<std::string, int> kPageSizes{
    {"hd/ui0", 4096}, {"hd/ui1", 4096}, {"hd/ui2", 4096}, {"hd/ui3", 4096}, {"hd/knobs", 2048}};

std::map<std::string, AtlasTableRow> tableByName()
{
    std::vector<std::string> errors;
    std::map<std::string, AtlasTableRow> out;
    for (const AtlasTableRow& r : readBundleTable(&errors)) out[r.name] = r;
    EXPECT_TRUE(errors.empty()) << errors.front();
    return out;
}

}  // namespace

TEST(ArtworkAtlas, TableListsEveryManifestNameOnItsPage)
{
    const std::vector<ManifestRow> manifest = readManifest();
    ASSERT_EQ(manifest.size(), 562u);
    std::map<std::string, int> perPage;
    for (const ManifestRow& m : manifest) ++perPage[m.page];
    EXPECT_EQ(perPage["hd/ui0"], 171);
    EXPECT_EQ(perPage["hd/ui1"], 140);
    EXPECT_EQ(perPage["hd/ui2"], 40);
    EXPECT_EQ(perPage["hd/ui3"], 3);
    EXPECT_EQ(perPage["hd/knobs"], 208);

    std::vector<std::string> errors;
    const std::vector<AtlasTableRow> rows = readBundleTable(&errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(rows.size(), manifest.size()) << "one table line per manifest name";
    const std::map<std::string, AtlasTableRow> table = tableByName();
    ASSERT_EQ(table.size(), rows.size()) << "a name appears twice in the table";
    for (const ManifestRow& m : manifest) {
        auto it = table.find(m.name);
        ASSERT_NE(it, table.end()) << m.name;
        EXPECT_EQ(it->second.page, m.page) << m.name;
    }
}

TEST(ArtworkAtlas, PagesAreSquareAndHoldTheirEntriesWithoutOverlap)
{
    for (const auto& [page, size] : kPageSizes) {
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(bundleAssets() + "graphics/Atlas/" + page + ".png", w, h)) << page;
        EXPECT_EQ(w, size) << page;
        EXPECT_EQ(h, size) << page;
    }
    std::map<std::string, std::vector<AtlasTableRow>> byPage;
    for (auto [name, r] : tableByName()) {
        // What the loader keeps after its fixed adjustments must be inside the page.
        loaderAdjust(name, r.y, r.h);
        const int size = kPageSizes.at(r.page);
        EXPECT_GT(r.w, 0) << name;
        EXPECT_GT(r.h, 0) << name;
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.x + r.w, size) << name;
        EXPECT_LE(r.y + r.h, size) << name;
        byPage[r.page].push_back(r);
    }
    for (const auto& [page, rows] : byPage)
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = i + 1; j < rows.size(); ++j) {
                const AtlasTableRow& a = rows[i];
                const AtlasTableRow& b = rows[j];
                const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << a.name << " overlaps " << b.name << " on " << page;
            }
}

TEST(ArtworkAtlas, LargeScreenPagesHoldOnlyLargeScreenPictures)
{
    // ui2 and ui3 are loaded on the 1366 x 1024 screen only.
    for (const auto& [name, r] : tableByName()) {
        if (r.page == "hd/ui2" || r.page == "hd/ui3") {
            EXPECT_NE(name.find("Pro_"), std::string::npos) << name;
        }
    }
}

TEST(ArtworkAtlas, FixedAdjustmentsArePreCompensated)
{
    // The stored rectangles differ from the pictures exactly by the loader's adjustments, so the
    // adjusted rectangle is the picture: its size is the same as the other glows / pointers.
    const auto table = tableByName();
    const AtlasTableRow& pointer = table.at("UI_4Track_NowPointer@2x");
    const AtlasTableRow& proPointer = table.at("UI_4Track_Pro_NowPointer@2x");
    EXPECT_EQ(pointer.h - 17, proPointer.h);
    EXPECT_EQ(pointer.w, proPointer.w);
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(bundleAssets() + "graphics/Images/UI_4Track_NowPointer.png", w, h));
    EXPECT_EQ(pointer.h - 17, 2 * h);
}

TEST(ArtworkAtlas, DialFramesCarryZeroPaddedNumbers)
{
    const auto table = tableByName();
    for (int i = 0; i <= 116; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Dial_Dial%04d@2x", i);
        ASSERT_TRUE(table.count(name)) << name;
        EXPECT_EQ(table.at(name).w, table.at(name).h) << name;
    }
    for (int i = 0; i <= 90; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "SoftDial_SoftDial%04d@2x", i);
        ASSERT_TRUE(table.count(name)) << name;
    }
    EXPECT_FALSE(table.count("Dial_Dial0@2x"));
}

TEST(ArtworkAtlas, EveryEntryHasItsLoosePictureAtHalfOrEqualSize)
{
    // Pictures the program places differently at 2x carry that difference (points, 1x) in their
    // 2x versions: the scale-editor notes 6 left and 5 up, the loop flags 8 less on the left.
    const std::map<std::string, std::pair<int, int>> shifted{
        {"UI_ScalePage_ScaleOn", {6, 5}},       {"UI_ScalePage_ScaleOff", {6, 5}},
        {"UI_ScalePage_Pro_ScaleOn", {6, 5}},   {"UI_4Track_StartFlag", {-8, 0}},
        {"UI_4Track_EndFlag", {-8, 0}},         {"UI_4Track_RecordStartFlag", {-8, 0}},
        {"UI_4Track_RecordEndFlag", {-8, 0}},   {"UI_4Track_Pro_StartFlag", {-8, 0}},
        {"UI_4Track_Pro_EndFlag", {-8, 0}}};
    for (auto [name, r] : tableByName()) {
        loaderAdjust(name, r.y, r.h);
        const bool hd = name.size() > 3 && name.compare(name.size() - 3, 3, "@2x") == 0;
        const std::string key = hd ? name.substr(0, name.size() - 3) : name;
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(bundleAssets() + "graphics/Images/" + key + ".png", w, h)) << key;
        if (!hd) {
            EXPECT_EQ(r.w, w) << name;
            EXPECT_EQ(r.h, h) << name;
            continue;
        }
        const auto s = shifted.find(key);
        const int dw = s == shifted.end() ? 0 : s->second.first;
        const int dh = s == shifted.end() ? 0 : s->second.second;
        EXPECT_EQ(r.w, 2 * (w + dw)) << name;
        EXPECT_EQ(r.h, 2 * (h + dh)) << name;
    }
}

TEST(ArtworkAtlas, WindowAndTouchSizesThatTheLayoutDependsOn)
{
    // Sizes that change behaviour: the window takes the body's size, the keyboard's key pitch
    // follows the white key's width, the key-range slider the handle's, the XY pad's margin the
    // path point's, and the line drawing needs the 16 x 16 dot.
    struct Want {
        const char* key;
        int w, h;
    };
    const Want wants[] = {{"UI_Terrane_Body", 1024, 768}, {"UI_Pro_Terrane_Body", 1366, 1024},
                          {"Misc_Dot", 16, 16},           {"UI_PathPoint", 16, 16},
                          {"UI_KeyPositionHandle", 22, 26}, {"Misc_PathPointSolid", 34, 32}};
    for (const Want& want : wants) {
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(bundleAssets() + "graphics/Images/" + want.key + ".png", w, h)) << want.key;
        EXPECT_EQ(w, want.w) << want.key;
        EXPECT_EQ(h, want.h) << want.key;
    }
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(bundleAssets() + "graphics/Images/UI_WhiteKey.png", w, h));
    EXPECT_EQ(w, 26);
    // Mono and legato start 96 points apart on both screens; the hold switch sits 84 points left
    // of the volume knob.
    ASSERT_TRUE(pngSize(bundleAssets() + "graphics/Images/UI_ScalePage_MonoOn.png", w, h));
    EXPECT_LE(w, 96);
    ASSERT_TRUE(pngSize(bundleAssets() + "graphics/Images/UI_HoldOn.png", w, h));
    EXPECT_LE(w, 84);
}
