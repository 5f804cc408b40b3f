// The refusal of a second start, laid out for screens from a large desktop down to a tiny one:
// the window stays on the screen, every line of the title and the message fits inside it, no
// word of the message is lost while it fits, and the OK button lies inside under the text. The
// toolkit's box gets the same message broken into lines that fit the screen. The typeface is
// the app's own, rasterised by TextRaster.
#include "font/TextRaster.h"
#include "shell/StartRefusalWindow.h"
#include "support/UiFace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kTitle = "Tessaro is already running";
// The message main prints, with a long folder path in it.
const std::string kMessage =
    "Another Tessaro is running with the documents folder "
    "'/home/musician/Music/Tessaro Projects/2026/a-very-long-folder-name-for-the-winter-concert-series/documents/'. "
    "This one does not start; close the other first, or give this one a documents folder of its own "
    "(--documents DIR).";

std::string joinedWithoutSpaces(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        for (char c : line)
            if (c != ' ' && c != '\n')
                all += c;
    return all;
}

std::string withoutSpaces(const std::string& s)
{
    return joinedWithoutSpaces({s});
}

struct ScreenCase {
    int width, height;
    bool wholeMessage; // the screen is tall enough for every line
};

class StartRefusalLayout : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(StartRefusalLayout, StaysOnTheScreenWithEveryLineInside)
{
    const ScreenCase screen = GetParam();
    const std::string face = uiFacePath();
    if (face.empty())
        GTEST_SKIP() << "no UI typeface installed";
    TextRaster title, text;
    std::string error;
    ASSERT_TRUE(title.load(face, 20, error)) << error;
    ASSERT_TRUE(text.load(face, 15, error)) << error;
    const PixelWidth titleWidth = [&](const std::string& s) { return title.textWidth(s); };
    const PixelWidth textWidth = [&](const std::string& s) { return text.textWidth(s); };
    const RefusalLayout l = layoutRefusal(kTitle, kMessage, screen.width, screen.height, titleWidth,
                                          title.lineHeight(), textWidth, text.lineHeight());

    EXPECT_LE(l.width, screen.width);
    EXPECT_LE(l.height, screen.height);
    EXPECT_GT(l.lines.size(), 1u) << "the message was not wrapped";
    for (const std::string& line : l.titleLines)
        EXPECT_LE(titleWidth(line), l.width - 40) << line;
    for (const std::string& line : l.lines)
        EXPECT_LE(textWidth(line), l.width - 40) << line;
    if (screen.wholeMessage)
        EXPECT_EQ(joinedWithoutSpaces(l.lines), withoutSpaces(kMessage));
    else
        EXPECT_EQ(l.lines.back().substr(l.lines.back().size() - 3), "...") << "a cut message must say so";
    // The button: inside, below the last line, clear of the edges.
    EXPECT_GE(l.button.y, l.messageTop + int(l.lines.size()) * l.messagePitch);
    EXPECT_GE(l.button.x, 0);
    EXPECT_LE(l.button.x + l.button.w, l.width);
    EXPECT_LE(l.button.y + l.button.h, l.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, StartRefusalLayout,
                         ::testing::Values(ScreenCase{2560, 1440, true}, ScreenCase{1280, 1024, true},
                                           ScreenCase{800, 600, true}, ScreenCase{320, 240, false}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The toolkit's box: the message in lines short enough for the screen, nothing lost.
TEST(StartRefusalToolkitBox, TheMessageIsBrokenIntoLinesThatFitTheScreen)
{
    for (int width : {1280, 800, 320}) {
        SCOPED_TRACE(width);
        const std::string wrapped = wrapForToolkitBox(kMessage, width);
        std::istringstream lines(wrapped);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            EXPECT_LE(int(line.size()) * 8, std::max(width - 96, 160)) << line;
        }
        EXPECT_GT(count, 2);
        EXPECT_EQ(withoutSpaces(wrapped), withoutSpaces(kMessage));
    }
}

// Drawn text leaves marks in its colour where it is and nowhere outside the canvas; a character
// the face lacks takes no room.
TEST(TextRaster, DrawsTheTextInItsColourInsideTheCanvas)
{
    const std::string face = uiFacePath();
    if (face.empty())
        GTEST_SKIP() << "no UI typeface installed";
    TextRaster raster;
    std::string error;
    ASSERT_TRUE(raster.load(face, 15, error)) << error;
    EXPECT_GT(raster.lineHeight(), 10);
    EXPECT_GT(raster.ascent(), 5);
    EXPECT_EQ(raster.textWidth(""), 0);
    EXPECT_EQ(raster.textWidth("ab\ncd"), raster.textWidth("abcd"));
    EXPECT_GT(raster.textWidth("OK"), 0);

    PixelCanvas canvas(100, 30, 0x000000);
    raster.draw(canvas, 4, 20, "OK", 0x00FF00);
    int marked = 0, foreign = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const uint32_t p = canvas.pixels[std::size_t(y * canvas.width + x)];
            if (p == 0)
                continue;
            ++marked;
            if ((p & 0xFF00FF) != 0)
                ++foreign;
            EXPECT_LE(x, 4 + raster.textWidth("OK") + 2);
            EXPECT_LE(y, 20 + 3);
        }
    EXPECT_GT(marked, 20);
    EXPECT_EQ(foreign, 0);

    // Half off the canvas: only what lies on it is drawn, nothing crashes.
    PixelCanvas small(8, 8, 0x000000);
    raster.draw(small, -5, 4, "Wide text", 0xFFFFFF);
    raster.draw(small, 2, 200, "Below", 0xFFFFFF);
}

TEST(TextRaster, DecodesUtf8AndKeepsStrayBytes)
{
    struct Case {
        std::string text;
        std::vector<char32_t> points;
    };
    const Case cases[] = {
        {"ab", {'a', 'b'}},
        {"\xC3\xA9", {0xE9}},                     // é
        {"\xE2\x82\xAC", {0x20AC}},               // €
        {"\xF0\x9F\x8E\xB9", {0x1F3B9}},          // a keyboard
        {"\xC3", {0xC3}},                         // cut short: the byte stands for itself
        {"\xE2\x82x", {0xE2, 0x82, 'x'}},         // broken by an ASCII byte
        {"\xFF" "a", {0xFF, 'a'}},                // no character starts with 0xFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8(c.text), c.points) << c.text;
}

} // namespace
