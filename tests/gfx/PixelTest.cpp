// Pixel-level checks on the headless EGL context: draw, read back, compare with tolerance.
// Skipped with a reason where no surfaceless EGL display is available.
#include "support/UiFace.h"
#include "GfxTestSupport.h"

#include "font/FontSet.h"
#include "gfx/Image.h"
#include "shell/EglContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;

struct Rgb {
    int r, g, b;
};

class PixelTest : public testing::Test {
protected:
    void SetUp() override
    {
        _previousApi = currentGlApi();
        _previousGraphics = mainGraphics;
        _previousDot = dotImage;
        _previousDotPath = dotPathImage;
        _previousFramebuffer = sharedFramebuffer;
        _previousScale = screenScale;
        _context = std::make_unique<EglContext>();
        if (!_context->create(kWidth, kHeight)) {
            GTEST_SKIP() << "no headless GL: " << _context->error();
        }
        screenScale = 1.0f;
        invalidateTextureBindCache();
        batchTexture = -1;
        sharedFramebuffer = 0;
        graphics = std::make_unique<Graphics>(kWidth, kHeight);
        mainGraphics = graphics.get();
        makeDot();
    }

    void TearDown() override
    {
        dotImage = _previousDot;
        dotPathImage = _previousDotPath;
        _dot.reset();
        if (_context && _context->valid() && sharedFramebuffer != 0) gl().deleteFramebuffers(1, &sharedFramebuffer);
        sharedFramebuffer = _previousFramebuffer;
        screenScale = _previousScale;
        graphics.reset();
        mainGraphics = _previousGraphics;
        _context.reset();
        invalidateTextureBindCache();
        setGlApi(_previousApi);
    }

    // A 16 x 16 white dot with a soft round alpha edge, standing in for the widget picture.
    void makeDot()
    {
        std::vector<unsigned char> px(16 * 16 * 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f) / 8.0f;
                unsigned char* p = &px[size_t(y * 16 + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<unsigned char>(255.0f * std::clamp(1.5f - 1.5f * d, 0.0f, 1.0f));
            }
        }
        _dot = std::make_unique<Image>(new Texture(16, 16, px.data()), true, 16, 16, 0.0f, 0.0f, 1.0f, 1.0f);
        dotImage = _dot.get();
        dotPathImage = _dot.get();
    }

    void clearScreen(float r, float g, float b)
    {
        gl().clearColor(r, g, b, 1.0f);
        gl().clear(GL_COLOR_BUFFER_BIT);
    }

    void read() { _pixels = _context->readPixels(); }

    Rgb at(int x, int y) const
    {
        const unsigned char* p = &_pixels[size_t(y * kWidth + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    }

    void expectPixel(int x, int y, Rgb expected, int tolerance = 3) const
    {
        const Rgb got = at(x, y);
        EXPECT_NEAR(got.r, expected.r, tolerance) << "red at " << x << "," << y;
        EXPECT_NEAR(got.g, expected.g, tolerance) << "green at " << x << "," << y;
        EXPECT_NEAR(got.b, expected.b, tolerance) << "blue at " << x << "," << y;
    }

    // Lit rows (any channel above threshold) inside a box: first and last row, or -1.
    std::pair<int, int> litRows(int x0, int y0, int x1, int y1, int threshold = 64) const
    {
        int first = -1, last = -1;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgb c = at(x, y);
                if (c.r > threshold || c.g > threshold || c.b > threshold) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        }
        return {first, last};
    }

    std::unique_ptr<Graphics> graphics;

private:
    std::unique_ptr<EglContext> _context;
    std::unique_ptr<Image> _dot;
    std::vector<unsigned char> _pixels;
    GlApi* _previousApi = nullptr;
    Graphics* _previousGraphics = nullptr;
    Image* _previousDot = nullptr;
    Image* _previousDotPath = nullptr;
    GLuint _previousFramebuffer = 0;
    float _previousScale = 1.0f;
};

std::unique_ptr<Texture> whiteTexture()
{
    std::vector<unsigned char> px(4 * 4 * 4, 255);
    return std::make_unique<Texture>(4, 4, px.data());
}

// The UI face: the bundle's copy when the bundle holds it, else the system's League Spartan.

}  // namespace

TEST_F(PixelTest, RectangleUnderAHalfTransparentImage)
{
    clearScreen(0, 0, 0);
    auto white = whiteTexture();
    Graphics& g = *graphics;
    g.state() = DrawState{1, 0, 0, 1, 1};
    g.fillRect(10, 10, 40, 40);
    g.state() = DrawState{0, 0, 1, 0.5f, 1};
    // Queued before the rectangle's flush step, drawn after it: images are drawn over rectangles.
    g.drawImage(Point{30, 30}, 40, 40, white.get(), Point{0, 0}, 1, 1);
    g.flush();
    read();
    expectPixel(20, 20, {255, 0, 0});      // rectangle only
    expectPixel(40, 40, {128, 0, 128});    // half blue over red
    expectPixel(60, 60, {0, 0, 128});      // half blue over black
    expectPixel(100, 100, {0, 0, 0});      // untouched
    // y grows downwards: the rectangle's top-left corner is near the top of the picture.
    expectPixel(11, 11, {255, 0, 0});
    expectPixel(11, 60, {0, 0, 0});
}

TEST_F(PixelTest, AdditivePassAddsColours)
{
    clearScreen(0.2f, 0.2f, 0.2f);
    auto white = whiteTexture();
    Graphics& g = *graphics;
    g.state() = DrawState{0.5f, 0.1f, 0.0f, 1.0f, 1};
    g.drawImage(Point{20, 20}, 30, 30, white.get(), Point{0, 0}, 1, 1);
    g.drawImage(Point{35, 20}, 30, 30, white.get(), Point{0, 0}, 1, 1);
    g.flushImagesAdditive();
    read();
    expectPixel(25, 30, {178, 76, 51});     // 0.2 + 0.5, 0.2 + 0.1, 0.2
    expectPixel(40, 30, {255, 102, 51});    // both quads: red saturates
    expectPixel(100, 100, {51, 51, 51});
}

TEST_F(PixelTest, LinesAreSoftStripsInTheirColour)
{
    clearScreen(0, 0, 0);
    Graphics& g = *graphics;
    g.state() = DrawState{0, 1, 0, 1, 4};
    g.line(20, 100, 200, 100);
    g.flush();
    read();
    expectPixel(110, 100, {0, 255, 0}, 40);  // the strip's middle row is the dot's opaque centre
    expectPixel(110, 130, {0, 0, 0});
    const auto rows = litRows(100, 80, 120, 120);
    EXPECT_GE(rows.first, 95);
    EXPECT_LE(rows.second, 105);
}

TEST_F(PixelTest, TextInEachSize)
{
    const std::string face = uiFacePath();
    if (face.empty()) GTEST_SKIP() << "no UI face installed (fonts-league-spartan)";
    FontSet fonts(1.0f, face);
    TextFace* previous = mainFontSet;
    mainFontSet = &fonts;
    clearScreen(0, 0, 0);
    Graphics& g = *graphics;
    g.state() = DrawState{1, 1, 1, 1, 1};
    const int sizes[] = {12, 15, 20, 30};
    for (int i = 0; i < 4; ++i) {
        g.setFontSize(sizes[i]);
        g.drawText(Point{float(10 + 60 * i), 100}, "H");
    }
    g.flush();
    read();
    int previousHeight = 0;
    for (int i = 0; i < 4; ++i) {
        const auto rows = litRows(10 + 60 * i, 40, 10 + 60 * i + 50, 140);
        ASSERT_GE(rows.first, 0) << "size " << sizes[i] << " drew nothing";
        const int height = rows.second - rows.first + 1;
        // A capital's height is roughly 0.6 to 0.8 of the size, and the baseline sits at y.
        EXPECT_GE(height, int(sizes[i] * 0.55f)) << "size " << sizes[i];
        EXPECT_LE(height, int(sizes[i] * 0.85f) + 1) << "size " << sizes[i];
        EXPECT_NEAR(rows.second, 100, 3) << "size " << sizes[i];
        EXPECT_GT(height, previousHeight);
        previousHeight = height;
    }
    mainFontSet = previous;
}

TEST_F(PixelTest, RenderTargetPaintedWithRoundedRectsAndDrawn)
{
    Image target(40, 40);
    target.setClearColor(0, 0, 0, 0);
    ASSERT_TRUE(target.beginRender(true));
    target.setFillColor(0, 1, 0, 1);
    // A band across the top of the picture only: checks that painting uses the screen's y.
    target.fillRoundedRect(Point{0, 0}, 40, 16, 6);
    target.endRender();

    clearScreen(0, 0, 0);
    target.draw(Point{100, 100});
    graphics->flush();
    read();
    expectPixel(120, 107, {0, 255, 0}, 8);   // inside the band
    expectPixel(120, 130, {0, 0, 0});        // below it: transparent
    expectPixel(100, 100, {0, 0, 0}, 8);     // the rounded corner stays clear
    expectPixel(90, 107, {0, 0, 0});         // outside the image
}

TEST(EglContext, RefusesAnEmptyFramebufferAndReadsBackTopRowFirst)
{
    GlApi* previous = currentGlApi();
    EglContext bad;
    EXPECT_FALSE(bad.create(0, 10));
    EXPECT_FALSE(bad.error().empty());
    EXPECT_TRUE(bad.readPixels().empty());

    EglContext context;
    if (!context.create(8, 4)) {
        setGlApi(previous);
        GTEST_SKIP() << "no headless GL: " << context.error();
    }
    EXPECT_EQ(currentGlApi(), context.glApi());
    // Clear the bottom GL row (y = 0) only: it must come back as the last row.
    gl().clearColor(0, 0, 0, 1);
    gl().clear(GL_COLOR_BUFFER_BIT);
    gl().enable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 1);
    gl().clearColor(1, 1, 1, 1);
    gl().clear(GL_COLOR_BUFFER_BIT);
    gl().disable(GL_SCISSOR_TEST);
    const auto px = context.readPixels();
    ASSERT_EQ(px.size(), 8u * 4u * 4u);
    EXPECT_EQ(px[0], 0);                     // top-left: black
    EXPECT_EQ(px[(3 * 8) * 4], 255);         // bottom-left: white
    context.destroy();
    EXPECT_EQ(currentGlApi(), nullptr);
    setGlApi(previous);
}
