// End-to-end check of the atlas: the loader's entry arithmetic applied to the generated table
// must land on the picture in the page, which is the loose 1x picture drawn at twice the size.
#include "tools/ArtworkSupport.h"

#include "gfx/AtlasPage.h"
#include "gfx/PngDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>

using namespace artwork_test;

namespace {

struct Picture {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    int alpha(int x, int y) const { return rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; }
};

Picture decode(const std::string& path)
{
    Picture p;
    EXPECT_TRUE(loadPngRGBA(path, p.rgba, p.w, p.h)) << path;
    return p;
}

// Mean absolute difference (0..255) between the loose picture's alpha and the 2x2 average of
// the page region's alpha.
double alphaDifference(const Picture& page, const AtlasEntry& e, const Picture& loose)
{
    const int x0 = int(std::lround(e.u * float(page.w)));
    const int y0 = int(std::lround(e.v * float(page.h)));
    double sum = 0;
    for (int y = 0; y < loose.h; ++y)
        for (int x = 0; x < loose.w; ++x) {
            const int a = page.alpha(x0 + 2 * x, y0 + 2 * y) + page.alpha(x0 + 2 * x + 1, y0 + 2 * y) +
                          page.alpha(x0 + 2 * x, y0 + 2 * y + 1) + page.alpha(x0 + 2 * x + 1, y0 + 2 * y + 1);
            sum += std::abs(a / 4.0 - loose.alpha(x, y));
        }
    return sum / (loose.w * loose.h);
}

}  // namespace

TEST(ArtworkPixels, LoaderArithmeticFindsEachPictureOnItsPage)
{
    std::vector<std::string> errors;
    const std::vector<AtlasTableRow> rows = readBundleTable(&errors);
    ASSERT_FALSE(rows.empty());
    // Pictures with distinctive shapes on the first page (one page keeps the test quick),
    // including the two glows the loader moves.
    const char* names[] = {"UI_BlackKeyGlow@2x", "UI_WhiteKeyGlow@2x", "UI_Battery_7@2x", "UI_PitchDown@2x",
                           "UI_KeyPositionHandle", "UI_4Track_FloatingWindows_LevelMeters_level15",
                           "UI_ModMatrix_MOD1@2x", "UI_TransportBar_PlayOn@2x"};
    for (const char* pageName : {"hd/ui0"}) {
        const Picture page = decode(bundleAssets() + "graphics/Atlas/" + pageName + ".png");
        ASSERT_EQ(page.w, page.h);
        AtlasPage atlas(pageName, nullptr, page.w, page.h);
        for (const AtlasTableRow& r : rows)
            if (r.page == pageName) atlas.addEntry(r.name, 0, r.x, r.y, r.w, r.h);
        for (const char* name : names) {
            const AtlasEntry* e = atlas.find(name);
            ASSERT_NE(e, nullptr) << name << " is not on " << pageName;
            std::string key = name;
            const bool hd = key.size() > 3 && key.compare(key.size() - 3, 3, "@2x") == 0;
            if (hd) key.resize(key.size() - 3);
            const Picture loose = decode(bundleAssets() + "graphics/Images/" + key + ".png");
            if (!hd) {
                // Plain entries hold the 1x picture itself.
                const int x0 = int(std::lround(e->u * float(page.w))), y0 = int(std::lround(e->v * float(page.h)));
                ASSERT_EQ(e->width, loose.w) << name;
                ASSERT_EQ(e->height, loose.h) << name;
                for (int y = 0; y < loose.h; ++y)
                    for (int x = 0; x < loose.w; ++x)
                        ASSERT_EQ(page.alpha(x0 + x, y0 + y), loose.alpha(x, y)) << name << " at " << x << "," << y;
                continue;
            }
            ASSERT_EQ(e->width, 2 * loose.w) << name;
            ASSERT_EQ(e->height, 2 * loose.h) << name;
            // Drawn twice as large, the 2x picture averages back to the 1x one within a few steps;
            // a region off by a row of pixels or flipped is far from it.
            EXPECT_LT(alphaDifference(page, *e, loose), 6.0) << name;
        }
    }
}
