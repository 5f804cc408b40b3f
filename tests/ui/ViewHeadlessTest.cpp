// A small view tree drawn for real into a headless GL context (Mesa, surfaceless EGL): a picture
// view, a canvas view with text and an overlay; then touches posted through the application interface
// reach the right view.
#include "support/UiFace.h"
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppInterface.h"
#include "font/FontSet.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Texture.h"
#include "gfx/ResourcePath.h"
#include "shell/EglContext.h"
#include "ui/Window.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A canvas (painted by the default View::load) with its text drawn over it in white.
struct LabelView : View {
    using View::View;
    void draw(double frameTime) override
    {
        View::draw(frameTime);
        Graphics& g = *mainGraphics;
        g.state() = DrawState{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        g.setFontSize(30);
        g.drawText(Point{6.0f, 8.0f}, _text);
    }
};

struct HeadlessTouchProbe : View {
    using View::View;
    void onTouchBegin(int, double, Point local, const TouchInfo&, unsigned) override
    {
        ++began;
        lastLocal = local;
    }
    int began = 0;
    Point lastLocal;
};

struct Rgba {
    int r, g, b, a;
};

} // namespace

TEST(ViewHeadless, SmallTreeIsDrawnAndTouchesReachTheRightView)
{
    EglContext context;
    if (!context.create(kWidth, kHeight))
        GTEST_SKIP() << "no headless GL context here: " << context.error();
    // GL names cached by earlier tests on the recording layer mean nothing in this context.
    sharedFramebuffer = 0;
    invalidateTextureBindCache();
    const std::string face = uiFacePath();
    if (face.empty())
        GTEST_SKIP() << "no UI typeface installed (fonts-league-spartan)";

    // A 16 x 16 pure green picture in a bundle of the test's own.
    const auto root = std::filesystem::temp_directory_path() /
                      ("tessaro_views_headless_" + std::to_string(::getpid()));
    const auto dir = root / "assets" / "graphics" / "Images";
    std::filesystem::create_directories(dir);
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 16;
        image.height = 16;
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels;
        for (int i = 0; i < 16 * 16; ++i)
            pixels.insert(pixels.end(), {0, 255, 0, 255});
        ASSERT_NE(png_image_write_to_file(&image, (dir / "Test_Green.png").c_str(), 0, pixels.data(), 0,
                                          nullptr),
                  0);
    }
    setGfxBundleRoot(root.string() + "/");

    Graphics* previousGraphics = mainGraphics;
    TextFace* previousFonts = mainFontSet;
    {
        Graphics graphics(kWidth, kHeight);
        mainGraphics = &graphics;
        FontSet fonts(1.0f, face);
        mainFontSet = &fonts;
        Window window(kWidth, kHeight);

        HeadlessTouchProbe picture(ViewRect{20, 20, 50, 50});
        picture._imagePath = "graphics/Test/Green.png";
        window.addChild(&picture);

        LabelView label(ViewRect{100, 20, 200, 60});
        label._backgroundColor = {0.0f, 0.0f, 1.0f};
        label._cornerRadius = 0.0f;
        label._text = "HELLO";
        window.addChild(&label);

        HeadlessTouchProbe panel(ViewRect{0, 120, 320, 120});
        window.addChild(&panel);
        HeadlessTouchProbe list(ViewRect{200, 10, 100, 100}); // overlay over the panel's right part
        list._backgroundColor = {1.0f, 0.0f, 0.0f};
        list._cornerRadius = 0.0f;
        panel.addChild(&list);
        window.addOverlay(&list);

        // One frame in the application's order.
        auto frame = [&] {
            window.runCommands();
            window.doLayout();
            window.render(0.0);
            graphics.flush();
            window.drawOverlays(0.0);
            graphics.flush();
        };
        frame();
        const std::vector<unsigned char> shot = context.readPixels();
        ASSERT_EQ(shot.size(), std::size_t(kWidth * kHeight * 4));
        auto at = [&](int x, int y) {
            const unsigned char* p = &shot[std::size_t((y * kWidth + x) * 4)];
            return Rgba{p[0], p[1], p[2], p[3]};
        };

        // The picture view took the picture's size and shows it.
        EXPECT_EQ(picture._frame.w, 16.0f);
        const Rgba green = at(28, 28);
        EXPECT_LT(green.r, 30);
        EXPECT_GT(green.g, 220);
        EXPECT_EQ(at(60, 60).g, 0); // beyond the picture: the black screen

        // The canvas: blue background, and white text somewhere in its left part.
        const Rgba blue = at(280, 70);
        EXPECT_GT(blue.b, 200);
        EXPECT_LT(blue.r, 30);
        int whiteish = 0;
        for (int y = 24; y < 76; ++y)
            for (int x = 104; x < 230; ++x) {
                const Rgba p = at(x, y);
                whiteish += (p.r > 180 && p.g > 180 && p.b > 180) ? 1 : 0;
            }
        EXPECT_GT(whiteish, 40);

        // The overlay is drawn at its absolute place (200, 130) in red, over the panel.
        const Rgba red = at(250, 180);
        EXPECT_GT(red.r, 220);
        EXPECT_LT(red.g, 30);
        const Rgba panelGrey = at(150, 180); // the panel's own canvas, background 0.175
        EXPECT_NEAR(panelGrey.r, 45, 3);
        EXPECT_NEAR(panelGrey.b, 45, 3);

        // Touches through the application interface, run by the next frame: the picture, then
        // inside the overlay, then the panel beside it.
        ASSERT_EQ(mainWindow, &window);
        appTouchBegan(0, 0.0, 25, 25, 0.5f, 0.0f, false, 1);
        appTouchEnded(0, 0.0, 25, 25, 0.5f, 0.0f, false);
        appTouchBegan(1, 0.0, 210, 140, 0.5f, 0.0f, false, 1);
        appTouchBegan(2, 0.0, 50, 200, 0.5f, 0.0f, false, 1);
        EXPECT_EQ(picture.began, 0);
        frame();
        EXPECT_EQ(picture.began, 1);
        // (Points go through the projection's inverse: equal up to rounding.)
        EXPECT_NEAR(picture.lastLocal.x, 5.0f, 1e-3f);
        EXPECT_EQ(list.began, 1);
        EXPECT_NEAR(list.lastLocal.x, 10.0f, 1e-3f);
        EXPECT_NEAR(list.lastLocal.y, 10.0f, 1e-3f);
        EXPECT_EQ(panel.began, 1);
        EXPECT_NEAR(panel.lastLocal.y, 80.0f, 1e-3f);

        mainFontSet = previousFonts;
        mainGraphics = previousGraphics;
        window.removeOverlay(&list);
    }
    setGlApi(nullptr);
    sharedFramebuffer = 0;
    invalidateTextureBindCache();
    setGfxBundleRoot(TESSARO_BUNDLE_DIR);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
