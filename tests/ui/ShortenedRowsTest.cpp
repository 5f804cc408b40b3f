// The rows of a list shortened together: rows that shortening alone tells apart show as it makes
// them, and different items that it would make read alike show what tells them apart, inside the
// row, with whole UTF-8 characters, the same whatever the order of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/AlertMessage.h"
#include "ui/ShortenedRows.h"
#include "util/StringUtil.h"

namespace {

// Every character as wide as half the font size: at size 10, 5 points a character.
float evenWidth(int size, const std::string& s)
{
    float w = 0.0f;
    for (char c : s)
        w += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0.0f : float(size) * 0.5f;
    return w;
}

// Narrow and wide letters, as a proportional typeface has them.
float unevenWidth(int size, const std::string& s)
{
    float w = 0.0f;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
            continue;
        const bool narrow = std::string(" .:-il1I'").find(c) != std::string::npos;
        const bool wide = std::string("MWmw@").find(c) != std::string::npos;
        w += float(size) * (narrow ? 0.25f : wide ? 0.8f : 0.5f);
    }
    return w;
}

bool wholeUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1
                              : (b & 0xE0) == 0xC0 ? 2
                              : (b & 0xF0) == 0xE0 ? 3
                              : (b & 0xF8) == 0xF0 ? 4
                                                   : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

const std::string kLongClient = "Studio-Controller-Brand-Model-XYZ-2000-USB-Audio-Interface-";
const std::string kLongPortEnd = " - Keyboard Section with Aftertouch and a Really Long Name";
const std::string kDevPort1 = kLongClient + "Dev:MIDI Out Port 1" + kLongPortEnd;
const std::string kDevPort2 = kLongClient + "Dev:MIDI Out Port 2" + kLongPortEnd;
const std::string kDe2Port1 = kLongClient + "De2:MIDI Out Port 1" + kLongPortEnd;
const std::string kDe2Port2 = kLongClient + "De2:MIDI Out Port 2" + kLongPortEnd;

TEST(ShortenedRows, RowsThatShortenApartShowAsTheyShortenAlone)
{
    const TextWidthAt width = evenWidth;
    struct Case {
        const char* what;
        std::vector<std::string> items;
        float room;
    };
    const Case cases[] = {
        {"short names whole", {"Off", "Midi Through:Port-0", "Keys A", "Keys B"}, 200.0f},
        {"long names whose starts differ", {"Off", "Alpha " + kDevPort1, "Beta " + kDevPort1}, 120.0f},
        {"long names whose ends differ", {kDevPort1 + " 20:0", kDevPort1 + " 20:1"}, 120.0f},
        {"one long name and short ones", {"Off", kDevPort1, "Keys"}, 120.0f},
        {"equal long names", {kDevPort1, "Off", kDevPort1}, 120.0f},
        {"an empty list", {}, 120.0f},
        {"no room at all", {"ab", "cd"}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> alone;
        for (const std::string& item : c.items)
            alone.push_back(shortenMiddle(item, c.room, 10, width));
        EXPECT_EQ(shortenRowsApart(c.items, c.room, 10, width), alone);
    }
    // Short names are not touched at all.
    const std::vector<std::string> shortNames{"Off", "Keys A", "Keys B"};
    EXPECT_EQ(shortenRowsApart(shortNames, 200.0f, 10, width), shortNames);
}

TEST(ShortenedRows, DifferentItemsThatWouldReadAlikeShowWhatTellsThemApart)
{
    struct Case {
        const char* what;
        std::vector<std::string> items;
        // Per item, what its row must show of the part that tells it apart ("" where the room
        // is too small to promise a word).
        std::vector<std::string> shows;
    };
    const Case cases[] = {
        {"two clients, one port each", {"Off", kDevPort1, kDe2Port2}, {"Off", "Dev", "De2"}},
        {"two clients, two ports each", {kDevPort1, kDevPort2, kDe2Port1, kDe2Port2}, {"Dev", "Dev", "De2", "De2"}},
        {"a listed twice among them", {kDe2Port2, kDevPort1, kDe2Port2, "Off"}, {"De2", "Dev", "De2", "Off"}},
        {"three that differ in one letter of the middle",
         {"Some Long Shared Start AAAA x Some Long Shared End", "Some Long Shared Start AAAA y Some Long Shared End",
          "Some Long Shared Start AAAA z Some Long Shared End"},
         {"x", "y", "z"}},
        {"differences in letters of two bytes",
         {"Gro\xC3\x9F" "es Ger\xC3\xA4t mit sehr langem Namen \xC3\x84 und mehr langem Text dahinter",
          "Gro\xC3\x9F" "es Ger\xC3\xA4t mit sehr langem Namen \xC3\x96 und mehr langem Text dahinter"},
         {"\xC3\x84", "\xC3\x96"}},
        {"one name the other with a word more",
         {"Shared Start Of The Names:Shared End Of The Names",
          "Shared Start Of The Names:Extra:Shared End Of The Names"},
         {"", "Extra"}},
    };
    using Measure = std::pair<const char*, TextWidthAt>;
    for (const auto& [measureName, width] : {Measure{"even", evenWidth}, Measure{"uneven", unevenWidth}}) {
        for (float room : {100.0f, 120.0f, 190.0f, 300.0f}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", " + measureName + " letters, room " + std::to_string(room));
                const std::vector<std::string> shown = shortenRowsApart(c.items, room, 10, width);
                ASSERT_EQ(shown.size(), c.items.size());
                for (std::size_t i = 0; i < shown.size(); ++i) {
                    EXPECT_LE(width(10, shown[i]), room) << shown[i];
                    EXPECT_TRUE(wholeUtf8(shown[i])) << shown[i];
                    for (std::size_t k = 0; k < i; ++k)
                        EXPECT_EQ(shown[i] == shown[k], c.items[i] == c.items[k])
                            << "\"" << shown[i] << "\" and \"" << shown[k] << "\"";
                    if (room >= 120.0f) {
                        EXPECT_NE(shown[i].find(c.shows[i]), std::string::npos) << shown[i];
                    }
                }
                // The order of the list changes nothing but the order of the rows.
                std::vector<std::string> reversed(c.items.rbegin(), c.items.rend());
                std::vector<std::string> shownReversed = shortenRowsApart(reversed, room, 10, width);
                std::reverse(shownReversed.begin(), shownReversed.end());
                EXPECT_EQ(shownReversed, shown);
            }
        }
    }
    // With room for it, the port's number shows beside the client's part as well.
    const std::vector<std::string> four{kDevPort1, kDevPort2, kDe2Port1, kDe2Port2};
    const std::vector<std::string> shown = shortenRowsApart(four, 190.0f, 10, evenWidth);
    for (std::size_t i = 0; i < four.size(); ++i)
        EXPECT_NE(shown[i].find(i % 2 == 0 ? "Port 1" : "Port 2"), std::string::npos) << shown[i];
}

// Rows are compared as they are drawn: a font that draws a no-break space as a space makes
// "Keys Lo...End" and "Keys<no-break space>Lo...End" read alike, so those two show what tells
// them apart, as two different texts would.
TEST(ShortenedRows, TextsThatDrawAlikeAreToldApartLikeEqualTexts)
{
    const DrawnFormAt noBreakSpaceIsASpace = [](int, const std::string& text) {
        std::u32string form;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 2, "\xC2\xA0") == 0) {
                form.push_back(U' ');
                ++i;
            } else {
                form.push_back(static_cast<unsigned char>(text[i]));
            }
        }
        return form;
    };
    const std::vector<std::string> items{
        "Keys Long Middle Part One of a Device Name and its Port End",
        "Keys\xC2\xA0Long Middle Part Two of a Device Name and its Port End",
    };
    for (float room : {100.0f, 150.0f, 190.0f}) {
        SCOPED_TRACE("room " + std::to_string(room));
        const std::vector<std::string> shown = shortenRowsApart(items, room, 10, evenWidth, noBreakSpaceIsASpace);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(noBreakSpaceIsASpace(10, shown[0]), noBreakSpaceIsASpace(10, shown[1]))
            << "\"" << shown[0] << "\" and \"" << shown[1] << "\" read alike";
        EXPECT_NE(shown[0].find("One"), std::string::npos) << shown[0];
        EXPECT_NE(shown[1].find("Two"), std::string::npos) << shown[1];
        for (const std::string& text : shown) {
            EXPECT_LE(evenWidth(10, text), room) << text;
            EXPECT_TRUE(wholeUtf8(text)) << text;
        }
    }
}

// A byte that starts no character is a unit of its own, drawn as wide as any: a text of many
// stray bytes after its first letter is cut between them, and fits its row.
TEST(ShortenedRows, StrayBytesAreCutOneByOne)
{
    const TextWidthAt unitWidth = [](int size, const std::string& s) {
        float w = 0.0f;
        for (std::size_t at = 0; at < s.size(); at = nextCharBoundary(s, at))
            w += float(size) * 0.5f;
        return w;
    };
    const std::string stray = "C" + std::string(40, '\x9C') + "af\xC3\xA9";
    const std::vector<std::string> items{stray, "C" + std::string(40, '\x9C') + "afe", "Cafe Uni"};
    for (float room : {60.0f, 100.0f}) {
        SCOPED_TRACE(room);
        const std::vector<std::string> shown = shortenRowsApart(items, room, 10, unitWidth);
        ASSERT_EQ(shown.size(), items.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_LE(unitWidth(10, shown[i]), room) << i;
            for (std::size_t k = 0; k < i; ++k)
                EXPECT_NE(shown[i], shown[k]);
        }
    }
}

} // namespace
