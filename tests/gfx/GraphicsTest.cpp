// The drawing context at CPU level (GL calls recorded): queuing, clipping, flush order and the
// exact strip geometry.
#include "GfxTestSupport.h"

#include "gfx/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A dot picture on its own recorded texture at texture rectangle (0.5, 0.25, 0.25, 0.5).
struct Dots {
    // Installs two 16 x 16 textures without pixels as the global dot and path-dot images.
    // previousDot and previousDotPath are declared first, so they capture the old globals before
    // the constructor body replaces them, and the destructor restores those.
    Dots()
        : dotTexture(new Texture(16, 16, nullptr)),
          pathTexture(new Texture(16, 16, nullptr)),
          dot(dotTexture, true, 16, 16, 0.5f, 0.25f, 0.25f, 0.5f),
          dotPath(pathTexture, true, 16, 16, 0.0f, 0.0f, 1.0f, 1.0f)
    {
        dotImage = &dot;
        dotPathImage = &dotPath;
    }
    ~Dots()
    {
        dotImage = previousDot;
        dotPathImage = previousDotPath;
    }
    Image* previousDot = dotImage;
    Image* previousDotPath = dotPathImage;
    Texture* dotTexture;
    Texture* pathTexture;
    Image dot;
    Image dotPath;
};

// The size checks use ASSERT, which leaves only this helper; positions are compared to within 1e-4
// and texture coordinates to within 1e-6.
void expectVertices(const GlCall& draw, const std::vector<float>& positions, const std::vector<float>& texCoords)
{
    ASSERT_EQ(draw.positions.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_NEAR(draw.positions[i], positions[i], 1e-4) << "position " << i;
    ASSERT_EQ(draw.texCoords.size(), texCoords.size());
    for (size_t i = 0; i < texCoords.size(); ++i) EXPECT_NEAR(draw.texCoords[i], texCoords[i], 1e-6) << "texcoord " << i;
}

// Texture columns and rows of the test dot: L M R and T0 TM T1.
constexpr float L = 0.5f, M = 0.625f, R = 0.75f, T0 = 0.25f, TM = 0.5f, T1 = 0.75f;

}  // namespace

// With the translation at (10, 20), the line (0, 0, 1, 1) is stored with x0 = 10 and y1 = 21, and
// the image at (1, 2) is stored at (11, 22); the rectangle and the path point keep their raw
// coordinates.
TEST(Graphics, QueuesWithTranslationExceptRectsAndPathPoints)
{
    RecordedGl rec;
    Graphics& g = *rec.graphics;
    // popTranslation restores the translation that was in place before the push, which is (0, 0)
    // here.
    g.pushTranslation();
    g.translation().x += 10;
    g.translation().y += 20;
    g.state().r = 0.5f;
    g.line(0, 0, 1, 1);
    g.pathLine(2, 2, 3, 3);
    g.taperedLine(4, 4, 5, 5, 1, 2);
    g.fillRect(6, 6, 7, 7);
    g.beginPath();
    g.pathPoint(8, 8);
    g.drawImage(Point{1, 2}, 3, 4, nullptr, Point{0, 0}, 1, 1);
    g.popTranslation();
    EXPECT_EQ(g.translation().x, 0);
    EXPECT_EQ(g.translation().y, 0);

    EXPECT_EQ(g.lines()[0].x0, 10);
    EXPECT_EQ(g.lines()[0].y1, 21);
    EXPECT_EQ(g.lines()[0].state.r, 0.5f);
    EXPECT_EQ(g.pathLines()[0].x1, 13);
    EXPECT_EQ(g.taperedLines()[0].y0, 24);
    EXPECT_EQ(g.rects()[0].x, 6);  // unchanged
    EXPECT_EQ(g.paths()[0].points[0].first, 8);
    EXPECT_EQ(g.images()[0].x, 11);
    EXPECT_EQ(g.images()[0].y, 22);
    EXPECT_EQ(rec.api.countNamed("drawArrays"), 0u);  // queuing draws nothing
}

TEST(Graphics, ClipsImagesAgainstTheTopClipRectOnly)
{
    // Only the x axis is checked. For example, a clip starting at 50 with an image at x 40 and
    // width 20 cuts 10 pixels: x becomes 50, width becomes 10, and u moves by 10/20 of du 1,
    // giving u 0.5 and du 0.5.
    struct Case {
        const char* what;
        ClipRect clip;
        float x, y, w, h;
        bool kept;
        float ex, ew, eu, edu;  // expected x axis after clipping
    } cases[] = {
        {"inside", {0, 0, 100, 100}, 10, 10, 20, 20, true, 10, 20, 0, 1},
        {"half left of the clip keeps the right half", {50, 0, 100, 100}, 40, 10, 20, 20, true, 50, 10, 0.5f, 0.5f},
        {"past the right edge is cut", {0, 0, 50, 100}, 40, 10, 20, 20, true, 40, 10, 0, 0.5f},
        {"exactly touching the right edge is dropped", {0, 0, 50, 100}, 50, 10, 20, 20, false, 0, 0, 0, 0},
        {"wholly left is dropped", {50, 0, 50, 100}, 10, 10, 20, 20, false, 0, 0, 0, 0},
        {"wholly right is dropped", {0, 0, 50, 100}, 60, 10, 20, 20, false, 0, 0, 0, 0},
        {"wholly below is dropped", {0, 0, 100, 50}, 10, 60, 20, 20, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh RecordedGl is made for each case, so the clip stack and the image list start
        // empty.
        RecordedGl rec;
        Graphics& g = *rec.graphics;
        g.pushClip(c.clip);
        g.drawImage(Point{c.x, c.y}, c.w, c.h, nullptr, Point{0, 0}, 1, 1);
        ASSERT_EQ(g.images().size(), c.kept ? 1u : 0u) << c.what;
        if (c.kept) {
            const DeferredImage& im = g.images()[0];
            EXPECT_FLOAT_EQ(im.x, c.ex) << c.what;
            EXPECT_FLOAT_EQ(im.width, c.ew) << c.what;
            EXPECT_FLOAT_EQ(im.u, c.eu) << c.what;
            EXPECT_FLOAT_EQ(im.du, c.edu) << c.what;
        }
    }
}

// The translation (100, 0) is added to a clip when it is pushed, so later changes to the
// translation do not move it. A larger clip pushed on top replaces the lower one rather than being
// cut down to it, which is why the image at 300 survives.
TEST(Graphics, ClipIsMadeAbsoluteAndNotIntersected)
{
    RecordedGl rec;
    Graphics& g = *rec.graphics;
    g.translation() = Point{100, 0};
    g.pushClip(ClipRect{0, 0, 10, 10});
    EXPECT_EQ(g.clipStack().back().x, 100);
    g.translation() = Point{0, 0};
    g.pushClip(ClipRect{0, 0, 500, 500});  // exceeds the one below: used unchanged
    g.drawImage(Point{300, 300}, 10, 10, nullptr, Point{0, 0}, 1, 1);
    EXPECT_EQ(g.images().size(), 1u);
    g.popClip();
    g.popClip();
    // Empty clip stack: translated, never clipped.
    g.drawImage(Point{-50, -50}, 10, 10, nullptr, Point{0, 0}, 1, 1);
    ASSERT_EQ(g.images().size(), 2u);
    EXPECT_EQ(g.images()[1].x, -50);
    EXPECT_EQ(g.images()[1].width, 10);
}

// Even with nothing queued, flush sets source-alpha blending exactly once and leaves GL_TEXTURE_2D
// enabled.
TEST(Graphics, EmptyFlushDrawsNothingAndLeavesBlendingAndTexturing)
{
    RecordedGl rec;
    rec.graphics->flush();
    EXPECT_EQ(rec.api.countNamed("drawArrays"), 0u);
    const auto names = rec.api.names();
    auto blend = rec.api.callsNamed("blendFunc");
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].args, (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    // The last texturing change enables it.
    double lastTexturing = -1;
    // Holds 1 or 0 according to the last enable or disable of GL_TEXTURE_2D, and stays -1 if
    // neither call was made.
    for (const GlCall& c : rec.api.calls) {
        if ((c.name == "enable" || c.name == "disable") && c.args[0] == GL_TEXTURE_2D) lastTexturing = c.name == "enable";
    }
    EXPECT_EQ(lastTexturing, 1);
}

// Draws must come out as rectangles, then images grouped by texture, tapered lines, path lines,
// lines and finally paths, whatever order they were queued in.
TEST(Graphics, FlushDrawsListsInFixedOrderAndSharesImageBatches)
{
    RecordedGl rec;
    Dots dots;
    Graphics& g = *rec.graphics;
    Texture a(8, 8, nullptr), b(8, 8, nullptr);
    // Queued in the reverse of the drawing order.
    g.beginPath();
    g.pathPoint(0, 0);
    g.pathPoint(10, 0);
    g.beginPath();
    g.pathPoint(5, 5);  // one point: skipped
    g.line(0, 0, 10, 10);
    g.line(0, 10, 10, 0);
    g.pathLine(0, 0, 5, 5);
    g.taperedLine(0, 0, 20, 0, 1, 3);
    g.drawImage(Point{0, 0}, 4, 4, &a, Point{0, 0}, 1, 1);
    g.drawImage(Point{4, 0}, 4, 4, &a, Point{0, 0}, 1, 1);
    g.drawImage(Point{8, 0}, 4, 4, &b, Point{0, 0}, 1, 1);
    g.fillRect(0, 0, 5, 5);
    g.fillRect(5, 5, 5, 5);
    // Clears the record so that only the calls made by flush are counted.
    rec.api.reset();
    g.flush();

    // In each recorded drawArrays call, args[0] is the mode, args[2] the vertex count and args[3]
    // the texture bound at the draw.
    auto draws = rec.api.callsNamed("drawArrays");
    // rects (1 batch) + images (2 textures) + tapered (1) + path line (1) + lines (2) + path (1).
    ASSERT_EQ(draws.size(), 8u);
    const GLuint dotName = dots.dotTexture->name(), pathName = dots.pathTexture->name();
    // Expected counts: two rectangles share one batch of 2 x 6 = 12 vertices; two images on a give
    // 12 and one on b gives 6; the tapered line is 7 triangles, or 21 vertices; each line or path
    // is an 8-vertex strip.
    struct Expect {
        GLenum mode;
        int count;
        double texture;  // bound at the draw; -1 = untextured (not checked)
    } expect[] = {
        {GL_TRIANGLES, 12, -1},
        {GL_TRIANGLES, 12, double(a.name())},
        {GL_TRIANGLES, 6, double(b.name())},
        {GL_TRIANGLES, 21, double(dotName)},
        {GL_TRIANGLE_STRIP, 8, double(pathName)},
        {GL_TRIANGLE_STRIP, 8, double(dotName)},
        {GL_TRIANGLE_STRIP, 8, double(dotName)},
        {GL_TRIANGLE_STRIP, 8, double(dotName)},
    };
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].args[0], expect[i].mode) << "draw " << i;
        EXPECT_EQ(draws[i].args[2], expect[i].count) << "draw " << i;
        if (expect[i].texture >= 0) {
            EXPECT_EQ(draws[i].args[3], expect[i].texture) << "draw " << i;
        }
    }
    EXPECT_TRUE(draws[0].texCoords.empty());  // rectangles are untextured
    // Every list is empty afterwards.
    EXPECT_TRUE(g.lines().empty() && g.pathLines().empty() && g.taperedLines().empty() && g.rects().empty() &&
                g.images().empty() && g.paths().empty());
    // A second flush draws nothing.
    rec.api.reset();
    g.flush();
    EXPECT_EQ(rec.api.countNamed("drawArrays"), 0u);
}

// 3000 quads give 18000 vertices, which must arrive in exactly two draws, each a multiple of 3 so
// that no triangle is split across buffers.
TEST(Graphics, ManyImageQuadsOfOneTextureNeverOverrunTheBuffer)
{
    RecordedGl rec;
    Graphics& g = *rec.graphics;
    Texture t(8, 8, nullptr);
    const int quads = 3000;  // more than one buffer's worth
    for (int i = 0; i < quads; ++i) g.drawImage(Point{float(i % 100), float(i / 100)}, 1, 1, &t, Point{0, 0}, 1, 1);
    g.flush();
    size_t vertices = 0;
    for (const GlCall& d : rec.api.callsNamed("drawArrays")) {
        EXPECT_EQ(int(d.args[2]) % 3, 0);
        vertices += size_t(d.args[2]);
    }
    EXPECT_EQ(vertices, size_t(quads) * 6);
    EXPECT_EQ(rec.api.countNamed("drawArrays"), 2u);
}

// The additive pass sets GL_ONE, GL_ONE blending once, draws the queued image in one call and
// empties only the image list.
TEST(Graphics, AdditivePassDrawsOnlyImagesWithOneOneBlending)
{
    RecordedGl rec;
    Graphics& g = *rec.graphics;
    Texture t(8, 8, nullptr);
    g.line(0, 0, 1, 1);
    g.drawImage(Point{0, 0}, 4, 4, &t, Point{0, 0}, 1, 1);
    rec.api.reset();
    g.flushImagesAdditive();
    auto blend = rec.api.callsNamed("blendFunc");
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].args, (std::vector<double>{GL_ONE, GL_ONE}));
    EXPECT_EQ(rec.api.countNamed("drawArrays"), 1u);
    EXPECT_TRUE(g.images().empty());
    EXPECT_EQ(g.lines().size(), 1u);  // other lists wait for the next flush
}

TEST(Graphics, ImageQuadCarriesItsColourAndTextureRectangle)
{
    RecordedGl rec;
    Graphics& g = *rec.graphics;
    Texture t(8, 8, nullptr);
    g.state() = DrawState{1, 0, 0, 0.5f, 1};
    g.drawImage(Point{10, 20}, 30, 40, &t, Point{0.1f, 0.2f}, 0.3f, 0.4f);
    g.flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    // Two triangles, (10,20)-(40,20)-(40,60) and (10,20)-(40,60)-(10,60): 10 + 30 = 40 and 20 + 40
    // = 60. u runs from 0.1 to 0.1 + 0.3 = 0.4 and v from 0.2 to 0.2 + 0.4 = 0.6; every one of the
    // six vertices carries the same packed colour.
    expectVertices(draws[0], {10, 20, 40, 20, 40, 60, 10, 20, 40, 60, 10, 60},
                   {0.1f, 0.2f, 0.4f, 0.2f, 0.4f, 0.6f, 0.1f, 0.2f, 0.4f, 0.6f, 0.1f, 0.6f});
    EXPECT_EQ(draws[0].colors, std::vector<uint32_t>(6, VertexBuffer::packColor(1, 0, 0, 0.5f)));
}

TEST(Graphics, LineStripVerticesAreExact)
{
    RecordedGl rec;
    Dots dots;
    Graphics& g = *rec.graphics;
    g.state().lineWidth = 2;
    g.line(10, 10, 20, 10);  // d = (1, 0), n = (0, -1), w = 2
    g.flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    // Pairs of vertices across the line at y 10 ± 2: a cap pair at x 8 and x 22, extended by w
    // beyond each end, uses rows T0 and T1, while the end-point pairs use TM; the two sides use
    // columns L and R.
    expectVertices(draws[0],
                   {8, 8, 8, 12, 10, 8, 10, 12, 20, 8, 20, 12, 22, 8, 22, 12},
                   {L, T0, R, T0, L, TM, R, TM, L, TM, R, TM, L, T1, R, T1});
}

TEST(Graphics, TaperedLineIsDrawnFromItsNarrowEnd)
{
    RecordedGl rec;
    Dots dots;
    Graphics& g = *rec.graphics;
    // Wider end first: drawn from (20, 0) with wa = 1 towards (0, 0) with wb = 3.
    g.taperedLine(0, 0, 20, 0, 3, 1);
    g.flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    // A = (20, 0), wa = 1, B = (0, 0), wb = 3, d = (-1, 0), n = (0, 1).
    expectVertices(draws[0],
                   {21, 1, 21, -1, 20, -1,    // 1
                    21, 1, 20, -1, 20, 1,     // 2
                    20, 1, 20, -1, 0, 0,      // 3
                    20, 1, 0, 0, 0, 3,        // 4
                    20, -1, 0, -3, 0, 0,      // 5
                    0, 3, 0, -3, -3, -3,      // 6
                    0, 3, -3, -3, -3, 3},     // 7
                   {L, T0, R, T0, R, TM, L, T0, R, TM, L, TM, L, TM, R, TM, M, TM, L, TM, M, TM,
                    L, TM, R, TM, R, TM, M, TM, L, TM, R, TM, R, T1, L, TM, R, T1, L, T1});
}

// A path with one point draws nothing, a path with two points matches line() exactly, and a path
// with three points gives ten strip vertices.
TEST(Graphics, PathsOfOneTwoAndThreePoints)
{
    RecordedGl rec;
    Dots dots;
    Graphics& g = *rec.graphics;
    g.state().lineWidth = 1;
    g.beginPath();
    g.pathPoint(0, 0);
    g.flush();
    EXPECT_EQ(rec.api.countNamed("drawArrays"), 0u);

    // Two points: exactly the line strip.
    rec.api.reset();
    g.beginPath();
    g.pathPoint(0, 0);
    g.pathPoint(10, 0);
    g.line(0, 0, 10, 0);
    g.flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].positions, draws[0].positions);
    EXPECT_EQ(draws[1].texCoords, draws[0].texCoords);

    // Three points: the third point's pair follows the second segment, the cap ends at it.
    rec.api.reset();
    g.beginPath();
    g.pathPoint(0, 0);
    g.pathPoint(10, 0);
    g.pathPoint(10, 10);
    g.flush();
    draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    // Segment 1: d = (1, 0), n = (0, -1); segment 2: d = (0, 1), n = (1, 0).
    expectVertices(draws[0],
                   {-1, -1, -1, 1, 0, -1, 0, 1, 10, -1, 10, 1, 11, 10, 9, 10, 11, 11, 9, 11},
                   {L, T0, R, T0, L, TM, R, TM, L, TM, R, TM, L, TM, R, TM, L, T1, R, T1});
}

// With no direction to follow, every strip vertex collapses onto the point (5, 5).
TEST(Graphics, ZeroLengthSegmentCollapses)
{
    RecordedGl rec;
    Dots dots;
    rec.graphics->line(5, 5, 5, 5);
    rec.graphics->flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    for (size_t i = 0; i < draws[0].positions.size(); ++i) EXPECT_EQ(draws[0].positions[i], 5.0f);
}

// splitString appends to out without clearing it. Leading or doubled separators give empty pieces,
// a trailing separator adds no empty last piece, and empty text adds nothing.
TEST(Graphics, SplitStringPieces)
{
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a\n\nb", {"a", "", "b"}},
        {"a\n", {"a"}},
        {"", {}},
        {"\na", {"", "a"}},
        {"one", {"one"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out{"kept"};
        splitString(c.text, '\n', out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << c.text;
    }
}
