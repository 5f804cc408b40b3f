#include "util/StringUtil.h"

#include <gtest/gtest.h>

TEST(StringUtil, SplitOnDelimiters)
{
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {"one two;three", " ;", {"one", "two", "three"}},
        {";lead", ";", {"lead"}},
        {"plain", ",", {"plain"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitOnDelimiters(c.text, c.delimiters), c.tokens) << "text: '" << c.text << "'";
}

TEST(StringUtil, IntConversions)
{
    EXPECT_EQ(intToString(-42), "-42");
    EXPECT_EQ(intToString(0), "0");
    EXPECT_EQ(stringToInt("123abc"), 123);
    EXPECT_EQ(stringToInt("  -7"), -7);
    EXPECT_EQ(stringToInt("abc"), 0);
    EXPECT_EQ(stringToInt(""), 0);
}

TEST(StringUtil, FormatStringNeverTruncates)
{
    EXPECT_EQ(formatString("%s=%d", "x", 5), "x=5");
    const std::string longText(10000, 'q');
    const std::string formatted = formatString("[%s]", longText.c_str());
    ASSERT_EQ(formatted.size(), longText.size() + 2);
    EXPECT_EQ(formatted.front(), '[');
    EXPECT_EQ(formatted.back(), ']');
}

TEST(StringUtil, EscapeUnprintableShowsEveryByteOutsidePrintableAscii)
{
    const struct {
        std::string text;
        bool keepLineBreaks;
        const char* shown;
    } cases[] = {
        {"plain text ~", false, "plain text ~"},
        {std::string("a\0b", 3), false, "a\\x00b"},
        {"tab\tend\x7F", false, "tab\\x09end\\x7F"},
        {"Kl\xC3\xA4nge \xFF", false, "Kl\\xC3\\xA4nge \\xFF"},
        {"one\ntwo", false, "one\\x0Atwo"},
        {"one\ntwo", true, "one\ntwo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeUnprintable(c.text, c.keepLineBreaks), c.shown);
}
