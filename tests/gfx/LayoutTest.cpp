// The layout tables against the reference fixture, and the look-up rules.
#include "gfx/Layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// Fixture values keyed by (class, id), one map for each kind of entry.
struct Expected {
    std::map<std::pair<int, int>, LayoutRect> rects;
    std::map<std::pair<int, int>, Point> points;
    std::map<std::pair<int, int>, std::string> paths;
};

Expected readFixture()
{
    Expected e;
    std::ifstream in(std::string(TESSARO_TEST_DATA_DIR) + "/layout_fixture.txt");
    EXPECT_TRUE(in) << "tests/data/layout_fixture.txt missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int cls = 0, id = 0;
        std::string kind;
        s >> cls >> id >> kind;
        if (kind == "R") {
            LayoutRect r;
            s >> r.x >> r.y >> r.width >> r.height;
            e.rects[{cls, id}] = r;
        } else if (kind == "P") {
            Point p;
            s >> p.x >> p.y;
            e.points[{cls, id}] = p;
        } else if (kind == "I") {
            std::string path;
            s >> path;
            e.paths[{cls, id}] = path;
        } else {
            ADD_FAILURE() << "bad fixture line: " << line;
        }
    }
    return e;
}

}  // namespace

// For classes 0 and 1 and every id below kNumIds, each table must have an entry exactly where the
// fixture does, with equal values; fixture entries for other classes or ids are not checked.
TEST(Layout, TablesMatchTheReferenceFixtureExactly)
{
    const Expected e = readFixture();
    // More than 200 rectangles is required so that an empty or cut-short fixture cannot pass by
    // matching nothing.
    ASSERT_GT(e.rects.size(), 200u);
    for (int cls : {0, 1}) {
        for (int id = 0; id < Layout::kNumIds; ++id) {
            LayoutRect r;
            const bool hasRect = layoutTableRect(cls, id, r);
            auto rit = e.rects.find({cls, id});
            ASSERT_EQ(hasRect, rit != e.rects.end()) << "rect presence, class " << cls << " id " << id;
            if (hasRect) {
                EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height),
                          std::tie(rit->second.x, rit->second.y, rit->second.width, rit->second.height))
                    << "rect, class " << cls << " id " << id;
            }
            Point p;
            const bool hasPoint = layoutTablePoint(cls, id, p);
            auto pit = e.points.find({cls, id});
            ASSERT_EQ(hasPoint, pit != e.points.end()) << "pair presence, class " << cls << " id " << id;
            if (hasPoint) {
                EXPECT_EQ(p.x, pit->second.x) << "class " << cls << " id " << id;
                EXPECT_EQ(p.y, pit->second.y) << "class " << cls << " id " << id;
            }
            std::string path;
            const bool hasPath = layoutTablePath(cls, id, path);
            auto iit = e.paths.find({cls, id});
            ASSERT_EQ(hasPath, iit != e.paths.end()) << "path presence, class " << cls << " id " << id;
            if (hasPath) {
                EXPECT_EQ(path, iit->second) << "class " << cls << " id " << id;
            }
        }
    }
}

TEST(Layout, LookUpsAndEdgeCases)
{
    const Layout small(1), large(0), other(7);
    const LayoutRect r81 = small.rect(81);
    EXPECT_EQ(std::tie(r81.x, r81.y, r81.width, r81.height), std::make_tuple(29.0f, 563.0f, 895.0f, 190.0f));
    // For every class, id 220 and negative ids give zeros and an empty path.
    for (const Layout* l : {&small, &large, &other}) {
        const LayoutRect r = l->rect(220);
        EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height), std::make_tuple(0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(l->rect(-1).width, 0.0f);
        EXPECT_EQ(l->imagePath(220), "");
        EXPECT_EQ(l->pointX(-5), 0.0f);
    }
    EXPECT_EQ(small.imagePath(28), "graphics/UI/XYBackground.png");
    EXPECT_EQ(large.imagePath(28), "graphics/UI/Pro_XYBackground.png");
    EXPECT_EQ(small.imagePath(8), "");
    EXPECT_EQ(large.imagePath(130), "graphics/UI/ScalePage/ScaleOff.png");
    EXPECT_EQ(large.imagePath(185), "graphics/UI/SetupPage/Pro_MIDI/PanicButtonOn.png");
    // An origin-only rectangle and a pair on the same id.
    EXPECT_EQ(large.rectOrigin(101).x, 33.0f);
    EXPECT_EQ(large.pointY(101), -20.0f);
    EXPECT_EQ(small.rectHeight(1), 0.0f);
    // Any other class has nothing.
    EXPECT_EQ(other.rect(81).width, 0.0f);
    EXPECT_EQ(other.imagePath(28), "");
    EXPECT_EQ(std::make_pair(small.screenWidth(), small.screenHeight()), std::make_pair(1024, 768));
    EXPECT_EQ(std::make_pair(large.screenWidth(), large.screenHeight()), std::make_pair(1366, 1024));
}

// Class 0 scales by 836/628 across and 514/361 down, class 1 by exactly 1, and class 2 by 0.
TEST(Layout, PadScaleByClass)
{
    const Point big = Layout(0).padScale();
    EXPECT_FLOAT_EQ(big.x, 836.0f / 628.0f);
    EXPECT_FLOAT_EQ(big.y, 514.0f / 361.0f);
    EXPECT_EQ(Layout(1).padScale().x, 1.0f);
    EXPECT_EQ(Layout(1).padScale().y, 1.0f);
    EXPECT_EQ(Layout(2).padScale().x, 0.0f);
}

// The child inits the class if none is set, then calls init with the other class and exits 0 only
// if the first class is kept.
TEST(Layout, FirstInitWins)
{
    // Run in a child process: the one instance lives for the whole process and other tests
    // must keep whatever class they set up.
    EXPECT_EXIT(
        {
            if (Layout::instance() == nullptr) Layout::init(0);
            const DeviceClass first = Layout::instance()->deviceClass();
            Layout::init(first == 0 ? 1 : 0);
            std::exit(Layout::instance()->deviceClass() == first ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
