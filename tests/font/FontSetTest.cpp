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

#include <algorithm>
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
    } cases[] = {{0, 32, 32},          {1024, 32, 32},        {1025, 64, 32},
                 {2049, 64, 64},       {4097, 128, 64},       {1024 * 1024, 1024, 1024},
                 {1024 * 1024 + 1, 2048, 1024}, {2048 * 2048, 2048, 2048}};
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
        FontAtlas::startSize(2048L * 2048L + 1, w, h, widthNext);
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
    EXPECT_LE(tw, FontAtlas::kMaxTextureSide);
    EXPECT_LE(th, FontAtlas::kMaxTextureSide);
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
    EXPECT_GT(placed.size(), 4u * 300u); // ASCII, Latin-1 and Latin Extended-A at each size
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

namespace {

// The quads one drawString queued (texture rectangle and place), and its result.
struct Drawn {
    std::vector<DeferredImage> quads;
    int end = 0;
};
Drawn drawn(Graphics& g, BitmapFont& font, const std::string& text, float x = 10.0f)
{
    const size_t before = g.images().size();
    Drawn d;
    d.end = font.drawString(x, 50, text);
    d.quads.assign(g.images().begin() + long(before), g.images().end());
    return d;
}
bool sameQuads(const Drawn& a, const Drawn& b)
{
    if (a.quads.size() != b.quads.size()) return false;
    for (size_t i = 0; i < a.quads.size(); ++i) {
        const DeferredImage& p = a.quads[i];
        const DeferredImage& q = b.quads[i];
        if (p.x != q.x || p.y != q.y || p.width != q.width || p.height != q.height || p.u != q.u || p.v != q.v) return false;
    }
    return true;
}

}  // namespace

// Text is UTF-8: a letter of two bytes is one glyph; what the face lacks is a hex box (a frame
// of four quads and a quad per digit); the pen moves exactly as textWidth measures.
TEST(FontSet, DrawsUtf8TextAsItMeasures)
{
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    struct Case {
        const char* what;
        std::string text;
        size_t quads;
    } const cases[] = {
        {"Latin-1 letters", "Caf\xC3\xA9", 4},
        {"Latin-1 and its capitals", "\xC3\x9Cn\xC3\xAF\x63\xC3\xB6\x64\xC3\xA9", 7},
        {"Latin Extended-A", "\xC5\x81\xC3\xB3\x64\xC5\xBA \xC5\x92uvre", 9},
        {"typographic punctuation", "Rock\xE2\x80\x99n\xE2\x80\x99Roll \xE2\x80\x93 \xE2\x82\xAC" "5", 14},
        {"an invalid byte", "a\xFF" "b", 2 + 4 + 2},
        {"a cut-off character", "x\xE2\x82", 1 + 2 * (4 + 2)},
        {"Cyrillic", "\xD0\x96\xD1\x83\xD0\xBA", 3 * (4 + 4)},
        {"past the basic plane", "\xF0\x9F\x8E\xB9", 4 + 5},
        {"a control character", "a\tb", 2 + 4 + 4},
    };
    for (const float scale : {1.0f, 2.0f}) {
        RecordedGl rec;
        FontSet fonts(scale, face);
        for (size_t size = 0; size < 4; ++size) {
            BitmapFont& font = *fonts.atlas()->fonts()[size];
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", scale " + std::to_string(scale) + ", size " + std::to_string(size));
                rec.graphics->flush();
                const Drawn d = drawn(*rec.graphics, font, c.text);
                EXPECT_EQ(d.quads.size(), c.quads);
                EXPECT_EQ(d.end, 10 + font.textWidth(c.text));
                EXPECT_EQ(font.drawnForm(c.text).empty(), c.text.empty());
                // Nothing drawn left of the pen's start or past its end.
                for (const DeferredImage& q : d.quads) {
                    EXPECT_GE(q.x, 10.0f);
                    EXPECT_LE(q.x + q.width, float(d.end) + 1.0f);
                }
            }
        }
    }
}

// Two texts that differ only in characters the face lacks, or in a byte that is not UTF-8,
// still draw differently: the box shows the code, four or more hex digits for a character and
// two for a byte, on whole pixels with its foot on the baseline.
TEST(FontSet, HexBoxesTellApartWhatTheFaceLacks)
{
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    for (const float scale : {1.0f, 2.0f}) {
        RecordedGl rec;
        FontSet fonts(scale, face);
        const FontAtlas& atlas = *fonts.atlas();
        BitmapFont& font = *atlas.fonts()[1];
        Graphics& g = *rec.graphics;
        g.translation() = Point{3.3f, 7.6f};
        // A box stands within its line at every size: its foot on the baseline, its top below
        // the line's top.
        for (const BitmapFont* f : atlas.fonts())
            EXPECT_LE(f->boxPixel() * (BitmapFont::kBoxDigitHeight + 4), f->lineHeight()) << f->lineHeight();

        // Texts that read alike were the boxes left out: pairwise different in quads and form.
        const std::vector<std::string> texts = {
            "Port \xD0\x96\xD1\x83\xD0\xBA", "Port \xD0\x9B\xD1\x83\xD0\xBA",  // Cyrillic words
            "Port \xC3\x83", "Port \xC3",                                        // U+00C3, a byte C3
            "Port \xC2\x80", "Port \x80",                                        // U+0080, a byte 80
            "Port e\xCC\x81", "Port \xC3\xA9",                                   // e + accent, e-acute
            "Port ",
        };
        std::vector<Drawn> all;
        for (const std::string& t : texts) all.push_back(drawn(g, font, t));
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(sameQuads(all[i], all[j])) << i << " and " << j << " draw alike at scale " << scale;
                EXPECT_NE(font.drawnForm(texts[i]), font.drawnForm(texts[j])) << i << " and " << j;
            }
        }

        // U+0416 in a box beside an H: the digits 0 4 1 6 in order, inside the frame, whose foot
        // is the H's foot (the baseline); every quad on whole pixels.
        g.flush();
        const Drawn d = drawn(g, font, "H\xD0\x96");
        ASSERT_EQ(d.quads.size(), 1u + 4u + 4u);
        const DeferredImage& h = d.quads[0];
        const DeferredImage& frameTop = d.quads[1];
        const DeferredImage& frameBottom = d.quads[2];
        EXPECT_FLOAT_EQ(frameBottom.y + frameBottom.height, h.y + h.height);
        const int digits[] = {0, 4, 1, 6};
        for (int i = 0; i < 4; ++i) {
            const DeferredImage& q = d.quads[5 + size_t(i)];
            const FTBitmapChar* digit = atlas.boxDigit(digits[i]);
            EXPECT_FLOAT_EQ(q.u, digit->u) << i;
            EXPECT_FLOAT_EQ(q.v, digit->v) << i;
            EXPECT_GT(q.x, frameTop.x);
            EXPECT_LT(q.x + q.width, frameTop.x + frameTop.width);
            EXPECT_GT(q.y, frameTop.y + frameTop.height - 0.01f);
            EXPECT_LT(q.y + q.height, frameBottom.y + 0.01f);
            if (i > 0) {
                EXPECT_GT(q.x, d.quads[4 + size_t(i)].x + d.quads[4 + size_t(i)].width);
            }
        }
        for (const DeferredImage& q : d.quads) {
            // The image list holds screen places (the translation added).
            EXPECT_FLOAT_EQ(q.x * scale, std::round(q.x * scale));
            EXPECT_FLOAT_EQ(q.y * scale, std::round(q.y * scale));
        }
        g.translation() = Point{0, 0};
    }
}

namespace {

// The pixels (coverage, 0 or more) one drawn hex box covers at scale 1, from its quads: the
// frame's quads sample the solid block, each digit's quad the coverage its piece was packed
// with. Row after row, `width` a row, from the box's top-left corner.
struct BoxBitmap {
    int width = 0, height = 0;
    std::vector<int> pixels;
    int at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
BoxBitmap boxBitmap(const FontAtlas& atlas, const Drawn& d)
{
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const DeferredImage& q : d.quads) {
        left = std::min(left, q.x), top = std::min(top, q.y);
        right = std::max(right, q.x + q.width), bottom = std::max(bottom, q.y + q.height);
    }
    BoxBitmap b;
    b.width = int(std::lround(right - left));
    b.height = int(std::lround(bottom - top));
    b.pixels.assign(size_t(b.width) * size_t(b.height), 0);
    for (const DeferredImage& q : d.quads) {
        const FTBitmapChar* piece = nullptr;
        for (int digit = 0; digit < 16; ++digit)
            if (q.u == atlas.boxDigit(digit)->u && q.v == atlas.boxDigit(digit)->v) piece = atlas.boxDigit(digit);
        const int x0 = int(std::lround(q.x - left)), y0 = int(std::lround(q.y - top));
        const int w = int(std::lround(q.width)), h = int(std::lround(q.height));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int value = 255;
                if (piece != nullptr) {
                    const int px = x * piece->m_width / w, py = y * piece->m_height / h;
                    value = piece->coverage.at(size_t(py) * size_t(piece->m_width) + size_t(px));
                }
                b.pixels[size_t(y0 + y) * size_t(b.width) + size_t(x0 + x)] = value;
            }
        }
    }
    return b;
}

}  // namespace

// At scale 1, one pixel a square, the digits in a box read apart: each is 7 pixels tall, and B
// and 8, D and 0 (which a smaller pattern tells apart by a corner pixel or two) differ in a good
// part of their pixels. Every two digits differ in at least 4 pixels.
TEST(FontSet, BoxDigitsReadApartAtScaleOne)
{
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    RecordedGl rec;
    FontSet fonts(1.0f, face);
    const FontAtlas& atlas = *fonts.atlas();
    Graphics& g = *rec.graphics;
    struct Pair {
        const char* what;
        const char* a;
        const char* b;
    };
    const Pair pairs[] = {
        {"U+BBBB and U+8888", "\xEB\xAE\xBB", "\xE8\xA2\x88"},
        {"U+D0D0 and U+0D0D", "\xED\x83\x90", "\xE0\xB4\x8D"},
    };
    int sizesAtOnePixel = 0;
    for (BitmapFont* font : atlas.fonts()) {
        if (font->boxPixel() != 1) continue;
        ++sizesAtOnePixel;
        for (const Pair& p : pairs) {
            SCOPED_TRACE(std::string(p.what) + " at line height " + std::to_string(font->lineHeight()));
            g.flush();
            const Drawn da = drawn(g, *font, p.a);
            const Drawn db = drawn(g, *font, p.b);
            ASSERT_EQ(da.quads.size(), 4u + 4u);
            const BoxBitmap a = boxBitmap(atlas, da), b = boxBitmap(atlas, db);
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            for (int i = 0; i < 4; ++i) {
                const DeferredImage& digit = da.quads[4 + size_t(i)];
                EXPECT_GE(digit.height, 7.0f);
                // The digit's cell inside the box: frame and room (2 pixels), then one digit and
                // a gap of one pixel each.
                const int x0 = 2 + i * BitmapFont::kBoxDigitStep;
                int differ = 0;
                for (int y = 2; y < 2 + BitmapFont::kBoxDigitHeight; ++y)
                    for (int x = x0; x < x0 + BitmapFont::kBoxDigitWidth; ++x)
                        differ += (a.at(x, y) > 127) != (b.at(x, y) > 127) ? 1 : 0;
                EXPECT_GE(differ, 6) << "digit " << i;
            }
        }
    }
    EXPECT_GT(sizesAtOnePixel, 0);
    for (int x = 0; x < 16; ++x) {
        for (int y = x + 1; y < 16; ++y) {
            const std::vector<unsigned char>& a = atlas.boxDigit(x)->coverage;
            const std::vector<unsigned char>& b = atlas.boxDigit(y)->coverage;
            ASSERT_EQ(a.size(), b.size());
            int differ = 0;
            for (size_t i = 0; i < a.size(); ++i) differ += (a[i] > 127) != (b[i] > 127) ? 1 : 0;
            EXPECT_GE(differ, 4) << std::hex << x << " and " << y;
        }
    }
}

// Characters the face draws with the same glyph have one drawn form; any other two differ.
TEST(FontSet, DrawnFormsAreEqualExactlyForTextsDrawnAlike)
{
    RecordedGl rec;
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    FontSet fonts(1.0f, face);
    fonts.selectSize(15);
    EXPECT_EQ(fonts.drawnForm("Caf\xC3\xA9").size(), 4u);
    EXPECT_EQ(fonts.drawnForm("a b"), fonts.drawnForm("a\xC2\xA0" "b"));          // no-break space
    EXPECT_EQ(fonts.drawnForm("\xC3\x90" "ok"), fonts.drawnForm("\xC4\x90" "ok"));  // eth, D with stroke
    EXPECT_NE(fonts.drawnForm("Caf\xC3\xA9"), fonts.drawnForm("Cafe"));
    EXPECT_NE(fonts.drawnForm("\xC3\x83"), fonts.drawnForm("\xC3"));
    EXPECT_EQ(fonts.drawnForm("one\ntwo").size(), 7u);
}

// "character doesn't exist in font: ..." says once which character (or byte) shows as a box,
// however often it is drawn; the bundled face has every printable ASCII character, so a start
// says nothing.
TEST(FontSet, ACharacterTheFaceLacksIsReportedOnce)
{
    RecordedGl rec;
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    testing::internal::CaptureStdout();
    FontSet fonts(1.0f, face);
    const std::string atStart = testing::internal::GetCapturedStdout();
    EXPECT_EQ(atStart, "");
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 3; ++frame) {
        for (int size : FontSet::kSizes) {
            fonts.selectSize(size);
            fonts.drawText(Point{0, 40}, "\xD0\x96\xD0\x96 x\xFF");
            fonts.textWidth("\xD0\x96 \x01");
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "character doesn't exist in font: \xD0\x96 (U+0416)\n"
              "character doesn't exist in font: byte 0xFF (not UTF-8)\n"
              "character doesn't exist in font: (U+0001)\n");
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
