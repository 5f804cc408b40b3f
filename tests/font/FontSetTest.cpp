// The font set: size selection, the glyph packer, measuring and queuing text (GL recorded).
#include "support/UiFace.h"
#include "gfx/GfxTestSupport.h"

#include "font/BitmapFont.h"
#include "font/FTBitmapChar.h"
#include "font/FontAtlas.h"
#include "font/FontSet.h"
#include "font/GlyphPacker.h"
#include "font/ZebException.h"
#include "gfx/ResourcePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// The UI face: the bundle's copy when the bundle holds it, else the system's League Spartan.

}  // namespace

TEST(FontSet, SelectsTheLargestSizeNotAboveTheRequest)
{
    RecordedGl rec;
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    FontSet fonts(1.0f, face);
    const int cases[][2] = {{11, 12}, {12, 12}, {14, 12}, {15, 15}, {16, 15}, {29, 20}, {31, 30}, {100, 30}, {-3, 12}};
    for (const auto& c : cases) {
        fonts.selectSize(c[0]);
        EXPECT_EQ(fonts.currentSize(), c[1]) << c[0];
    }
}

TEST(FontSet, TextureStartsFromTheGlyphAreaAndGrowsInTurn)
{
    struct Case {
        long area;
        int w, h;
    } cases[] = {{0, 32, 32}, {1024, 32, 32}, {1025, 64, 32}, {2049, 64, 64}, {4097, 128, 64}, {1024 * 1024, 1024, 1024}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        bool widthNext = true;
        FontAtlas::startSize(c.area, w, h, widthNext);
        EXPECT_EQ(w, c.w) << c.area;
        EXPECT_EQ(h, c.h) << c.area;
    }
    int w = 0, h = 0;
    bool widthNext = true;
    try {
        FontAtlas::startSize(1024L * 1024L + 1, w, h, widthNext);
        FAIL() << "no exception";
    } catch (const ZebException& e) {
        EXPECT_STREQ(e.what(), "to many images to fit in one texture");
    }
}

TEST(FontSet, PackerSplitsLeavesAndPlacesAtTheTopLeft)
{
    Allocator::reserve(16);
    Allocator::resetUsed();
    PackNode* root = Allocator::New();
    *root = PackNode{0, 0, 10, 8, nullptr, nullptr};
    int x = -1, y = -1;
    EXPECT_TRUE(root->insert(0, 5, x, y));  // empty rectangle: no place, no node
    EXPECT_EQ(x, -1);
    EXPECT_EQ(Allocator::used(), 1u);
    EXPECT_FALSE(root->insert(11, 1, x, y));
    ASSERT_TRUE(root->insert(4, 8, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    // W - w = 6 is not below H - h = 0: left = below (empty), right = beside.
    EXPECT_EQ(root->left->height, 0);
    EXPECT_EQ(std::make_pair(root->right->x, root->right->width), std::make_pair(4, 6));
    ASSERT_TRUE(root->insert(6, 3, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(4, 0));
    ASSERT_TRUE(root->insert(6, 5, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(4, 3));
    EXPECT_FALSE(root->insert(1, 1, x, y));  // full
    Allocator::release();
    EXPECT_EQ(Allocator::capacity(), 0u);
}

TEST(FontSet, PacksEveryGlyphOfEverySizeWithoutOverlap)
{
    RecordedGl rec;
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    FontSet fonts(2.0f, face);
    const FontAtlas& atlas = *fonts.atlas();
    ASSERT_EQ(atlas.fonts().size(), 4u);
    const int tw = atlas.textureWidth(), th = atlas.textureHeight();
    EXPECT_LE(tw, 1024);
    EXPECT_LE(th, 1024);
    EXPECT_EQ(tw & (tw - 1), 0);
    EXPECT_EQ(th & (th - 1), 0);
    auto uploads = rec.api.callsNamed("texImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args, (std::vector<double>{GL_TEXTURE_2D, 0, GL_ALPHA, double(tw), double(th), 0, GL_ALPHA,
                                                    GL_UNSIGNED_BYTE, 1}));
    // The packer bound the glyph texture directly: the cache knows.
    EXPECT_EQ(boundTexture, int(atlas.textureName()));
    std::vector<const FTBitmapChar*> placed;
    for (const FTBitmapChar* g : atlas.glyphs()) {
        if (g->empty()) continue;
        EXPECT_GE(g->x, 0);
        EXPECT_GE(g->y, 0);
        EXPECT_LE(g->x + g->m_width, tw);
        EXPECT_LE(g->y + g->m_height, th);
        EXPECT_FLOAT_EQ(g->u, float(g->x) / float(tw));
        EXPECT_EQ(g->glyph, nullptr);  // FreeType glyphs released after packing
        placed.push_back(g);
    }
    EXPECT_GT(placed.size(), 4u * 90u);
    for (size_t i = 0; i < placed.size(); ++i) {
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const FTBitmapChar* a = placed[i];
            const FTBitmapChar* b = placed[j];
            const bool apart = a->x + a->m_width <= b->x || b->x + b->m_width <= a->x ||
                               a->y + a->m_height <= b->y || b->y + b->m_height <= a->y;
            ASSERT_TRUE(apart) << unsigned(a->character) << " and " << unsigned(b->character) << " overlap";
        }
    }
    // Larger sizes have taller lines.
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(atlas.fonts()[i]->lineHeight(), atlas.fonts()[i - 1]->lineHeight());
}

TEST(FontSet, MeasuresAndQueuesText)
{
    RecordedGl rec;
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    FontSet fonts(1.0f, face);
    fonts.selectSize(20);
    BitmapFont& font = *fonts.atlas()->fonts()[2];
    EXPECT_EQ(font.textWidth(""), 0);
    EXPECT_EQ(font.textWidth("ab\ncd"), font.textWidth("abcd"));
    EXPECT_GT(font.textWidth("W"), font.textWidth("i"));
    EXPECT_EQ(fonts.textWidth("Tempo"), font.textWidth("Tempo"));

    // A space queues no quad but moves the pen.
    Graphics& g = *rec.graphics;
    const int end = font.drawString(10, 50, "a b");
    ASSERT_EQ(g.images().size(), 2u);
    EXPECT_EQ(end, 10 + font.textWidth("a b"));
    EXPECT_GT(g.images()[1].x - g.images()[0].x, float(font.textWidth("a")));

    // Two lines: the pen returns to x and the result is the pen after the second line.
    EXPECT_EQ(font.drawString(10, 50, "ab\ncd"), 10 + font.textWidth("cd"));
    const DeferredImage& c = g.images()[4];
    EXPECT_GT(c.y, g.images()[2].y + 10);  // 20 points lower, less the glyphs' own offsets
    EXPECT_LT(c.x, g.images()[3].x);
}

TEST(FontSet, GlyphsLandOnWholePixelsUnderAFractionalTranslation)
{
    // The glyph texture is sampled without filtering: a quad starting between two pixels
    // loses a column of the glyph.
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    for (const float scale : {1.0f, 2.0f}) {
        RecordedGl rec;
        FontSet fonts(scale, face);
        fonts.selectSize(10);
        BitmapFont& font = *fonts.atlas()->fonts()[0];
        Graphics& g = *rec.graphics;
        g.translation() = Point{37.3f, 12.6f};
        font.drawString(4, 20, "ED#2");
        ASSERT_EQ(g.images().size(), 4u);
        for (const DeferredImage& im : g.images()) {
            EXPECT_FLOAT_EQ(im.x * scale, std::round(im.x * scale)) << "scale " << scale;
            EXPECT_FLOAT_EQ(im.y * scale, std::round(im.y * scale)) << "scale " << scale;
            EXPECT_NEAR(im.x, 41.3f, 8.0f * 4);  // still where the text was asked for
        }
    }
}

TEST(FontSet, GraphicsForwardsToTheMainFontSet)
{
    RecordedGl rec;
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    FontSet fonts(1.0f, face);
    TextFace* previous = mainFontSet;
    mainFontSet = &fonts;
    Graphics& g = *rec.graphics;
    g.setFontSize(30);
    EXPECT_EQ(fonts.currentSize(), 30);
    EXPECT_EQ(g.textWidth("Hello"), float(fonts.textWidth("Hello")));

    // Centred: moved left by half the widest line; both lines share that left edge.
    g.drawTextAligned(Point{200, 100}, "Hi\nHello", true, false);
    g.drawText(Point{200 - float(fonts.textWidth("Hello")) * 0.5f, 100}, "Hi\nHello");
    const auto& im = g.images();
    ASSERT_EQ(im.size(), 14u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(im[i].x, im[i + 7].x);
        EXPECT_EQ(im[i].y, im[i + 7].y);
    }
    // Middle: moved down by half the whole part of 0.65 x line height x lines.
    rec.graphics->flush();
    g.drawTextAligned(Point{0, 100}, "A", false, true);
    g.drawText(Point{0, 100 + float(int(0.65f * float(fonts.lineHeight()))) * 0.5f}, "A");
    ASSERT_EQ(g.images().size(), 2u);
    EXPECT_EQ(g.images()[0].y, g.images()[1].y);
    mainFontSet = previous;
}

TEST(FontSet, MissingFaceThrows)
{
    RecordedGl rec;
    try {
        FontSet fonts(1.0f, "/nonexistent/face.otf");
        FAIL() << "no exception";
    } catch (const ZebException& e) {
        EXPECT_EQ(std::string(e.what()), "no font: /nonexistent/face.otf");
    }
}

TEST(FontSet, MessageWithNumber)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(messageWithNumber("Error in glTexImage2D: ", 1281), "Error in glTexImage2D: 1281");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in glTexImage2D: 1281\n");
}
