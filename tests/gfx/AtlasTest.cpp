// Pictures, the UI atlas and render targets at CPU level, on a small atlas generated here.
#include "GfxTestSupport.h"

#include "gfx/AtlasPage.h"
#include "gfx/AtlasTable.h"
#include "gfx/Image.h"
#include "gfx/ResourcePath.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A bundle with five small square pages and a table of a few entries; selected as the bundle
// root for the lifetime of the object. ui pages are 64 x 64, the knob page 32 x 32.
class TestBundle {
public:
    // Remembers the current bundle root and points it at a scratch folder. It clears any atlas
    // from earlier tests, then writes four solid white 64x64 ui pages and a 32x32 knobs page.
    TestBundle()
    {
        _previousRoot = gfxBundleRoot();
        root = dir.path + "/";
        setGfxBundleRoot(root);
        resetAtlasForTests();
        for (const char* page : {"hd/ui0", "hd/ui1", "hd/ui2", "hd/ui3"}) {
            writeSolidPng(asset(std::string("graphics/Atlas/") + page + ".png"), 64, 64, 255, 255, 255, 255);
        }
        writeSolidPng(asset("graphics/Atlas/hd/knobs.png"), 32, 32, 255, 255, 255, 255);
        // Tab-separated rows of name, page, x, y, w, h. "Twice" is registered twice to show that
        // the later row wins. The tab-less last line shows that a malformed row does not stop the
        // atlas from being built.
        writeTable("# name\tpage\tx\ty\tw\th\n"
                   "Misc_Dot\thd/ui0\t0\t48\t16\t16\n"
                   "UI_Modules_Path_PathGroup@2x\thd/ui1\t10\t20\t30\t10\n"
                   "UI_4Track_NowPointer@2x\thd/ui1\t0\t0\t8\t40\n"
                   "UI_BlackKeyGlow@2x\thd/ui0\t20\t10\t4\t4\n"
                   "UI_WhiteKeyGlow@2x\thd/ui0\t30\t10\t4\t4\n"
                   "UI_Pro_XYBackground@2x\thd/ui2\t0\t0\t64\t64\n"
                   "UI_SetupPage_Pro_ConfigSetupBackground@2x\thd/ui3\t0\t0\t32\t32\n"
                   "Dial_Dial0@2x\thd/knobs\t0\t16\t16\t16\n"
                   "Twice\thd/ui0\t0\t0\t2\t2\n"
                   "Twice\thd/ui0\t4\t4\t6\t6\n"
                   "broken line without tabs\n");
    }
    // Clears the atlas before restoring the old root, so the next test starts with no pages.
    ~TestBundle()
    {
        resetAtlasForTests();
        setGfxBundleRoot(_previousRoot);
    }
    // Every asset sits under root/assets/.
    std::string asset(const std::string& relative) const { return root + "assets/" + relative; }
    void writeTable(const std::string& text) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the table is
        // on disk before any build reads it.
        std::ofstream(asset(kAtlasTablePath)) << text;
    }

    ScratchDir dir;
    std::string root;

private:
    std::string _previousRoot;
};

// Searches the pages in order and returns the first entry with that name. Its page index goes out
// through pageIndex when one is given, and the result is null when no page has it.
const AtlasEntry* findEntry(const std::string& name, int* pageIndex = nullptr)
{
    for (size_t i = 0; i < atlasPages.size(); ++i) {
        if (const AtlasEntry* e = atlasPages[i]->find(name)) {
            if (pageIndex) *pageIndex = int(i);
            return e;
        }
    }
    return nullptr;
}

}  // namespace

// A key drops graphics/ and the extension and joins the remaining path parts with underscores. The
// loose path is that key as a png under graphics/Images.
TEST(Atlas, KeysAndLoosePathsFollowTheFlatteningRules)
{
    EXPECT_EQ(atlasKeyForPath("graphics/UI/Modules/Path/PathGroup.png"), "UI_Modules_Path_PathGroup");
    EXPECT_EQ(atlasKeyForPath("graphics/Misc/Dot.png"), "Misc_Dot");
    EXPECT_EQ(loosePicturePath("graphics/UI/Modules/Path/PathGroup.png"),
              "graphics/Images/UI_Modules_Path_PathGroup.png");
}

// Device class 0 loads all five pages in the order checked below, so knobs is page 4. v counts
// from the bottom of the page: (32 - y - h) / 32 is 0 for the dial at y 16.
TEST(Atlas, PagesAndIndicesOnTheLargeScreen)
{
    RecordedGl rec;
    TestBundle bundle;
    buildAtlasForDeviceClass(0);
    ASSERT_EQ(atlasPages.size(), 5u);
    const char* names[] = {"hd/ui0", "hd/ui1", "hd/ui2", "hd/ui3", "hd/knobs"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(atlasPages[i]->name(), names[i]);
    int page = -1;
    const AtlasEntry* knob = findEntry("Dial_Dial0@2x", &page);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(page, 4);
    EXPECT_EQ(knob->page, 4);
    EXPECT_FLOAT_EQ(knob->v, 0.0f);  // (32 - 16 - 16) / 32
    ASSERT_NE(findEntry("UI_Pro_XYBackground@2x"), nullptr);
    ASSERT_NE(findEntry("UI_SetupPage_Pro_ConfigSetupBackground@2x", &page), nullptr);
    EXPECT_EQ(page, 3);
}

// Device class 1 loads only three pages, so knobs becomes page 2. Entries from ui2 and ui3 cannot
// be found.
TEST(Atlas, SmallScreenSkipsTheLargeScreenPages)
{
    RecordedGl rec;
    TestBundle bundle;
    buildAtlasForDeviceClass(1);
    ASSERT_EQ(atlasPages.size(), 3u);
    int page = -1;
    ASSERT_NE(findEntry("Dial_Dial0@2x", &page), nullptr);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(findEntry("UI_Pro_XYBackground@2x"), nullptr);
    EXPECT_EQ(findEntry("UI_SetupPage_Pro_ConfigSetupBackground@2x"), nullptr);
}

// u is x over the page width, du is w over the width and dv is h over the height. v is (64 - y -
// h) / 64, so PathGroup at y 20, h 10 gives 34 / 64.
TEST(Atlas, EntriesAreNormalisedWithTheFixedAdjustments)
{
    RecordedGl rec;
    TestBundle bundle;
    buildAtlasForDeviceClass(0);
    struct Case {
        const char* name;
        float u, v, du, dv;
        int w, h;
    } cases[] = {
        {"Misc_Dot", 0, 0, 0.25f, 0.25f, 16, 16},
        {"UI_Modules_Path_PathGroup@2x", 10 / 64.0f, 34 / 64.0f, 30 / 64.0f, 10 / 64.0f, 30, 10},
        {"UI_4Track_NowPointer@2x", 0, (64 - 17 - 23) / 64.0f, 8 / 64.0f, 23 / 64.0f, 8, 23},  // y + 17, h - 17
        {"UI_BlackKeyGlow@2x", 20 / 64.0f, (64 - 8 - 4) / 64.0f, 4 / 64.0f, 4 / 64.0f, 4, 4},  // y - 2
        {"UI_WhiteKeyGlow@2x", 30 / 64.0f, (64 - 9 - 4) / 64.0f, 4 / 64.0f, 4 / 64.0f, 4, 4},  // y - 1
        {"Twice", 4 / 64.0f, 54 / 64.0f, 6 / 64.0f, 6 / 64.0f, 6, 6},  // the later registration wins
    };
    for (const Case& c : cases) {
        const AtlasEntry* e = findEntry(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_FLOAT_EQ(e->u, c.u) << c.name;
        EXPECT_FLOAT_EQ(e->v, c.v) << c.name;
        EXPECT_FLOAT_EQ(e->du, c.du) << c.name;
        EXPECT_FLOAT_EQ(e->dv, c.dv) << c.name;
        EXPECT_EQ(e->width, c.w) << c.name;
        EXPECT_EQ(e->height, c.h) << c.name;
    }
}

// On a 2x screen, the plain key Misc_Dot keeps its table size of 16x16, while the @2x PathGroup of
// 30x10 halves to 15x5. Both use their page's texture and own none.
TEST(Atlas, PicturesResolvePlainKeysAtFullSizeAndRetinaKeysAtHalf)
{
    RecordedGl rec;
    TestBundle bundle;
    screenScale = 2.0f;
    buildAtlasForDeviceClass(0);
    Image dot("graphics/Misc/Dot.png");
    EXPECT_EQ(dot.width(), 16);
    EXPECT_EQ(dot.height(), 16);
    EXPECT_FALSE(dot.ownsTexture());
    EXPECT_EQ(dot.texture(), atlasPages[0]->texture());
    Image group("graphics/UI/Modules/Path/PathGroup.png");
    EXPECT_EQ(group.width(), 15);
    EXPECT_EQ(group.height(), 5);
    EXPECT_FLOAT_EQ(group.v(), 34 / 64.0f);
    // Deleting a sub-image leaves its page alone.
    rec.api.reset();
    { Image gone("graphics/Misc/Dot.png"); }
    // Destroying a sub-image deletes no texture, because the page keeps it.
    EXPECT_EQ(rec.api.countNamed("deleteTextures"), 0u);
    // One recorded image, drawn from page 1's texture, where PathGroup sits.
    group.draw(Point{1, 2});
    ASSERT_EQ(rec.graphics->images().size(), 1u);
    EXPECT_EQ(rec.graphics->images()[0].texture, atlasPages[1]->texture());
}

// A picture found neither in the atlas nor as a loose file ends the process with status 1 on
// construction.
TEST(AtlasDeathTest, MissingPictureEndsWithStatusOne)
{
    RecordedGl rec;
    TestBundle bundle;
    screenScale = 2.0f;
    buildAtlasForDeviceClass(0);
    EXPECT_EXIT({ Image missing("graphics/UI/Nope.png"); }, testing::ExitedWithCode(1),
                "");
}

TEST(AtlasDeathTest, UndecodablePageIsAMissingPicture)
{
    RecordedGl rec;
    TestBundle bundle;
    // Page ui1 is overwritten with bytes that are not PNG, and building the atlas then exits with
    // status 1.
    std::ofstream(bundle.asset("graphics/Atlas/hd/ui1.png")) << "not a png";
    EXPECT_EXIT(buildAtlasForDeviceClass(0), testing::ExitedWithCode(1), "");
}

TEST(AtlasDeathTest, UndecodableLoosePictureEndsWithStatusOne)
{
    RecordedGl rec;
    TestBundle bundle;
    // At scale 1 the loose file under graphics/Images is used. Since this one does not decode,
    // construction exits with status 1.
    screenScale = 1.0f;
    std::filesystem::create_directories(bundle.asset("graphics/Images"));
    std::ofstream(bundle.asset("graphics/Images/UI_Broken.png")) << "garbage";
    EXPECT_EXIT({ Image broken("graphics/UI/Broken.png"); }, testing::ExitedWithCode(1), "");
}

// On a 1x screen the picture loads its loose png under the flattened key. It takes the file's
// size, owns its texture and covers all of it (du 1).
TEST(Atlas, LoosePictureMakesItsOwnTexture)
{
    RecordedGl rec;
    TestBundle bundle;
    screenScale = 1.0f;
    ASSERT_TRUE(writeSolidPng(bundle.asset("graphics/Images/UI_Modules_Path_PathGroup.png"), 12, 7, 1, 2, 3, 4));
    Image im("graphics/UI/Modules/Path/PathGroup.png");
    EXPECT_EQ(im.width(), 12);
    EXPECT_EQ(im.height(), 7);
    EXPECT_TRUE(im.ownsTexture());
    EXPECT_EQ(im.du(), 1.0f);
    EXPECT_FALSE(atlasBuilt());  // never built on a 1x screen
}

TEST(Atlas, LoosePictureIsDecodedWhenFirstDrawn)
{
    RecordedGl rec;
    TestBundle bundle;
    screenScale = 1.0f;
    ASSERT_TRUE(writeSolidPng(bundle.asset("graphics/Images/UI_Modules_Path_PathGroup.png"), 12, 7, 1, 2, 3, 4));
    Image im("graphics/UI/Modules/Path/PathGroup.png");
    // The size comes from the file's header; no pixels reach GL before the picture is drawn.
    EXPECT_EQ(im.width(), 12);
    EXPECT_EQ(im.height(), 7);
    EXPECT_EQ(rec.api.countNamed("texImage2D"), 0u);
    im.draw(Point{0.0f, 0.0f});
    // Arguments 3 and 4 of texImage2D are the width and height; a second draw uploads nothing
    // more.
    auto uploads = rec.api.callsNamed("texImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[3], 12.0);
    EXPECT_EQ(uploads[0].args[4], 7.0);
    ASSERT_EQ(rec.graphics->images().size(), 1u);
    EXPECT_EQ(rec.graphics->images()[0].texture, im.texture());
    im.draw(Point{0.0f, 0.0f});
    EXPECT_EQ(rec.api.countNamed("texImage2D"), 1u);
}

TEST(AtlasDeathTest, LoosePictureWhoseBodyDoesNotDecodeEndsWhenFirstDrawn)
{
    RecordedGl rec;
    TestBundle bundle;
    screenScale = 1.0f;
    const std::string file = bundle.asset("graphics/Images/UI_Cut.png");
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_TRUE(writeSolidPng(file, 12, 7, 1, 2, 3, 4));
    // Construction reads only the header and succeeds; asking for the texture decodes the body,
    // which fails and exits.
    std::filesystem::resize_file(file, 40);  // the header is whole, the pixels are not
    EXPECT_EXIT(
        {
            Image cut("graphics/UI/Cut.png");
            cut.texture();
        },
        testing::ExitedWithCode(1), "");
}

TEST(AtlasTable, ParsesRowsAndReportsMalformedLines)
{
    std::vector<std::string> errors;
    const auto rows = parseAtlasTable("# comment\n\nA\thd/ui0\t1\t2\t3\t4\r\n"
                                      "B\thd/knobs\t0\t0\t0\t0\n"
                                      "C\thd/ui0\t1\t2\t3\n"
                                      "D\thd/ui0\t-1\t2\t3\t4\n"
                                      "E\thd/ui0\t1\t2\t3\t99999\n"
                                      "F\thd/ui0\tx\t2\t3\t4\n"
                                      "\thd/ui0\t1\t2\t3\t4\n"
                                      "G\thd/ui1\t4096\t0\t1\t1",
                                      &errors);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "A");
    EXPECT_EQ(rows[0].page, "hd/ui0");
    EXPECT_EQ(std::vector<int>({rows[0].x, rows[0].y, rows[0].w, rows[0].h}), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(rows[1].name, "B");
    EXPECT_EQ(rows[2].name, "G");
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0].rfind("line 5:", 0), 0u) << errors[0];
}

// A width of 1 is raised to 4 and a height of 5000 is cut to 2048. Both targets share a single
// framebuffer, created once.
TEST(RenderTarget, SidesAreClampedAndShareOneFramebuffer)
{
    RecordedGl rec;
    // Zeroed so this test creates the shared framebuffer itself, which makes the genFramebuffers
    // count exactly 1.
    sharedFramebuffer = 0;
    Image a(1, 5000);
    EXPECT_EQ(a.width(), 4);
    EXPECT_EQ(a.height(), 2048);
    Image b(100, 50);
    EXPECT_EQ(b.width(), 100);
    EXPECT_EQ(rec.api.countNamed("genFramebuffers"), 1u);
    EXPECT_NE(sharedFramebuffer, 0u);
}

// A canvas destroyed unused makes and deletes no texture. Painting another one uploads a 64x32
// texture and attaches it to the framebuffer.
TEST(RenderTarget, CanvasMakesItsTextureOnlyWhenPaintedOrDrawn)
{
    RecordedGl rec;
    {
        Image unused(64, 32);
    }
    EXPECT_EQ(rec.api.countNamed("genTextures"), 0u);
    EXPECT_EQ(rec.api.countNamed("deleteTextures"), 0u);
    Image painted(64, 32);
    ASSERT_TRUE(painted.beginRender(true));
    painted.endRender();
    auto uploads = rec.api.callsNamed("texImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[3], 64.0);
    EXPECT_EQ(uploads[0].args[4], 32.0);
    EXPECT_EQ(rec.api.callsNamed("framebufferTexture2D")[0].args[3], painted.texture()->name());
}

TEST(RenderTarget, BeginRenderAttachesClearsAndEndRenderRestores)
{
    RecordedGl rec;
    Image target(64, 32);
    target.setLineWidth(3);
    target.setClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    gl().bindFramebuffer(GL_FRAMEBUFFER_OES, 7);  // the screen's framebuffer
    rec.api.reset();
    ASSERT_TRUE(target.beginRender(true));
    EXPECT_EQ(target.lineWidth(), 0.0f);
    // beginRender remembers the bound screen framebuffer 7 so that endRender can bind it again.
    EXPECT_EQ(savedFramebuffer, 7);
    auto attach = rec.api.callsNamed("framebufferTexture2D");
    ASSERT_EQ(attach.size(), 1u);
    EXPECT_EQ(attach[0].args[3], target.texture()->name());
    EXPECT_EQ(rec.api.callsNamed("viewport")[0].args, (std::vector<double>{0, 0, 64, 32}));
    EXPECT_EQ(rec.api.callsNamed("clearColor")[0].args[2], double(0.3f));
    EXPECT_EQ(rec.api.countNamed("clear"), 1u);
    // y = 0 is the first texture row: the projection maps 0 .. 32 upwards.
    EXPECT_FLOAT_EQ(rec.graphics->projection()[5], 2.0f / 32.0f);
    rec.api.reset();
    target.endRender();
    auto binds = rec.api.callsNamed("bindFramebuffer");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].args[1], 7);
    // Back to the screen projection: its y scale of -2/768 runs downwards over 768 units.
    EXPECT_FLOAT_EQ(rec.graphics->projection()[5], -2.0f / 768.0f);
}

TEST(RenderTarget, SubImageOfASharedPageRefusesToRender)
{
    RecordedGl rec;
    Texture* page = new Texture(64, 64, nullptr);
    // A sub-image of a page it does not own (second argument false). Rendering into it is refused,
    // and endRender afterwards makes no GL calls.
    Image sub(page, false, 8, 8, 0, 0, 0.125f, 0.125f);
    rec.api.reset();
    EXPECT_FALSE(sub.beginRender(true));
    sub.endRender();
    EXPECT_EQ(rec.api.countNamed("bindFramebuffer"), 0u);
    EXPECT_EQ(rec.api.countNamed("clear"), 0u);
    EXPECT_EQ(rec.api.countNamed("viewport"), 0u);
    // The test made the page, so it deletes it after the sub-image has been shown not to touch it.
    delete page;
}

namespace {
// The fan of fillRoundedRect is the last draw: its 36 outline points.
std::vector<float> fanPoints(const RecordingGlApi& api)
{
    // Walks back from the newest call, so the last triangle fan is returned; the result is empty
    // when there is none.
    for (auto it = api.calls.rbegin(); it != api.calls.rend(); ++it) {
        if (it->name == "drawArrays" && it->args[0] == GL_TRIANGLE_FAN) return it->positions;
    }
    return {};
}
}  // namespace

TEST(RenderTarget, DotIsAnInsetRoundedSquare)
{
    RecordedGl rec;
    Image target(64, 64);
    target.setFillColor(1, 0, 0, 1);
    rec.api.reset();
    target.drawDot(Point{20, 30}, 4);  // side 7, radius 2, inset 1: spans 5 units
    const auto p = fanPoints(rec.api);
    // 36 points of two coordinates each. With side 7 and inset 1 around (20, 30), x spans 17..22
    // and y spans 27..32.
    ASSERT_EQ(p.size(), 72u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t i = 0; i < p.size(); i += 2) {
        minX = std::min(minX, p[i]);
        maxX = std::max(maxX, p[i]);
        minY = std::min(minY, p[i + 1]);
        maxY = std::max(maxY, p[i + 1]);
    }
    EXPECT_NEAR(minX, 17, 1e-4);
    EXPECT_NEAR(maxX, 22, 1e-4);
    EXPECT_NEAR(minY, 27, 1e-4);
    EXPECT_NEAR(maxY, 32, 1e-4);
    // The soft edge comes first: a textured strip of two vertices per outline point.
    auto draws = rec.api.callsNamed("drawArrays");
    // A textured soft-edge strip is drawn first, then the fan in the fill colour.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], GL_TRIANGLE_STRIP);
    EXPECT_EQ(draws[0].args[2], 72);
    EXPECT_EQ(draws[1].colors[0], VertexBuffer::packColor(1, 0, 0, 1));
}

TEST(RenderTarget, ZeroRadiusGivesNineRepeatsOfEachInsetCorner)
{
    RecordedGl rec;
    Image target(64, 64);
    target.fillRoundedRect(Point{10, 10}, 20, 10, 0);
    const auto p = fanPoints(rec.api);
    // With radius 0, each corner's 9 arc points fall on one spot, inset 1 from the rect (10,
    // 10)-(30, 20).
    ASSERT_EQ(p.size(), 72u);
    const float corners[4][2] = {{11, 11}, {29, 11}, {29, 19}, {11, 19}};
    for (int c = 0; c < 4; ++c) {
        for (int j = 0; j < 9; ++j) {
            EXPECT_NEAR(p[size_t(2 * (c * 9 + j))], corners[c][0], 1e-4);
            EXPECT_NEAR(p[size_t(2 * (c * 9 + j) + 1)], corners[c][1], 1e-4);
        }
    }
}

TEST(RenderTarget, LineCurveAndVerticalBar)
{
    RecordedGl rec;
    Image target(64, 64);
    ASSERT_TRUE(target.beginRender(false));
    target.setStrokeColor(0, 1, 0, 0.5f);
    target.setLineWidth(2);
    rec.api.reset();
    target.drawLine(Point{10, 10}, Point{20, 10});
    target.drawCurve(Point{0, 0}, Point{16, 32});
    target.drawVerticalLine(Point{5, 5}, Point{5, 25});
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 3u);
    // Each straight segment is 8 vertices. With width 2 and direction (1, 0), the first x is 10 -
    // 2 + 0 = 8.
    EXPECT_EQ(draws[0].args[2], 8);
    EXPECT_EQ(draws[0].positions[0], 8);  // P - w d + w n with d = (1, 0)
    EXPECT_EQ(draws[0].colors[0], VertexBuffer::packColor(0, 1, 0, 0.5f));
    // 17 curve points: 6 + 2 x 15 + 2 end-cap vertices, ending just past Q.
    EXPECT_EQ(draws[1].args[2], 38);
    const auto& c = draws[1].positions;
    // The two end-cap vertices average to Q moved about one unit along x.
    EXPECT_NEAR((c[c.size() - 4] + c[c.size() - 2]) / 2, 16 + 2 * 1.0f, 0.2f);
    EXPECT_NEAR((c[c.size() - 3] + c[c.size() - 1]) / 2, 32, 0.2f);
    EXPECT_EQ(draws[2].args[0], GL_TRIANGLES);
    EXPECT_TRUE(draws[2].texCoords.empty());
    EXPECT_TRUE(draws[2].colors.empty());
    // The vertical bar is two untextured, uncoloured triangles covering x 5..6 and y 5..25.
    EXPECT_EQ(draws[2].positions, (std::vector<float>{5, 5, 6, 5, 6, 25, 5, 5, 6, 25, 5, 25}));
    target.endRender();
}
