/*
 * Checks the string helpers against fixed tables of inputs and expected outputs: splitting on
 * delimiter sets, taking the strerror text off the end of a message, integer conversion,
 * formatting without a size limit, escaping unprintable bytes, and cutting UTF-8 text into units.
 * Each UTF-8 case is walked in several ways that must agree. Units are decoded with nextUtf8Unit
 * and re-encoded to the same bytes. Boundaries are stepped forward with nextCharBoundary and from
 * the end with nextTailCharBoundary. Each position is then checked with isUnitBoundary and
 * previousCharBoundary.
 */
#include "util/StringUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Empty tokens are dropped, so a run of delimiters, a leading or trailing delimiter, or an empty
// text yields no empty strings; each character of `delimiters` separates on its own, as the " ;"
// case shows.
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

// A one-line status takes the system's words at the end of a message; a message that ends in
// anything else (a path holding ": ", a reason of the app's own) is kept whole.
TEST(StringUtil, SystemReasonIsTheStrerrorTextAtTheEndOrTheWholeMessage)
{
    // The expected reasons are taken from strerror at run time, so the cases hold whatever wording
    // the C library uses.
    const std::string full = std::strerror(ENOSPC);
    const std::string readOnly = std::strerror(EROFS);
    struct Case {
        std::string message, reason;
    };
    // The second message also has ": " inside its path, and only the trailing strerror text must
    // come back, so the split is not at the first ": ". The next two end in the app's own words
    // and come back whole, as does the empty message.
    const Case cases[] = {
        {"cannot write /docs/presets/Lead.preset: " + full, full},
        {"cannot create a file beside /a: b/c: " + readOnly, readOnly},
        {"'/docs/a: b/export' is not a folder", "'/docs/a: b/export' is not a folder"},
        {"no free name left in '/docs/export'", "no free name left in '/docs/export'"},
        {full, full},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemReasonOf(c.message), c.reason) << c.message;
}

// As these cases expect, stringToInt skips leading spaces, reads digits up to the first non-digit
// ("123abc" gives 123), and gives 0 when no number starts the text.
TEST(StringUtil, IntConversions)
{
    EXPECT_EQ(intToString(-42), "-42");
    EXPECT_EQ(intToString(0), "0");
    EXPECT_EQ(stringToInt("123abc"), 123);
    EXPECT_EQ(stringToInt("  -7"), -7);
    EXPECT_EQ(stringToInt("abc"), 0);
    EXPECT_EQ(stringToInt(""), 0);
}

// A 10000-byte argument checks that the result is sized to fit: its length must be exactly the
// argument plus the two brackets, with both brackets in place.
TEST(StringUtil, FormatStringNeverTruncates)
{
    EXPECT_EQ(formatString("%s=%d", "x", 5), "x=5");
    const std::string longText(10000, 'q');
    const std::string formatted = formatString("[%s]", longText.c_str());
    ASSERT_EQ(formatted.size(), longText.size() + 2);
    EXPECT_EQ(formatted.front(), '[');
    EXPECT_EQ(formatted.back(), ']');
}

// Every byte outside printable ASCII becomes \x and two upper-case hex digits. This covers NUL
// (the string is built with an explicit length so it keeps it), tab, DEL and each byte of a
// multi-byte sequence. A newline is escaped too unless keepLineBreaks is true.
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

// Units of UTF-8 text: strict characters, and a byte of its own for anything else, so that two
// different texts never read as the same units.
TEST(StringUtil, Utf8UnitsAreStrictCharactersOrSingleBytes)
{
    // Holds only the value and kind of each decoded unit, leaving out its length, so the expected
    // tables list just these two.
    struct Unit {
        char32_t value;
        bool isByte;
    };
    // Every malformed form here (stray continuation, cut-short lead, overlong, surrogate, past the
    // Unicode range, 0xFF) must come out as one byte unit per byte, never as a character.
    const struct {
        const char* what;
        std::string text;
        std::vector<Unit> units;
    } cases[] = {
        {"ASCII and two-byte letters", "Caf\xC3\xA9", {{'C', false}, {'a', false}, {'f', false}, {0xE9, false}}},
        {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x8E\xB9", {{0x20AC, false}, {0x1F3B9, false}}},
        {"a stray continuation byte", "a\x80", {{'a', false}, {0x80, true}}},
        {"a lead byte cut short by the end", "\xC3", {{0xC3, true}}},
        {"a lead byte cut short by ASCII", "\xE2\x82(", {{0xE2, true}, {0x82, true}, {'(', false}}},
        {"an overlong form of 'A'", "\xC1\x81", {{0xC1, true}, {0x81, true}}},
        {"an overlong three-byte form", "\xE0\x80\xAF", {{0xE0, true}, {0x80, true}, {0xAF, true}}},
        {"a surrogate", "\xED\xA0\x80", {{0xED, true}, {0xA0, true}, {0x80, true}}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {{0xF4, true}, {0x90, true}, {0x80, true}, {0x80, true}}},
        {"0xFF", "\xFFx", {{0xFF, true}, {'x', false}}},
        {"continuation bytes after a letter", "C\x9C\x9C", {{'C', false}, {0x9C, true}, {0x9C, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // `again` rebuilds the text from the decoded units, to show the decoding loses no byte.
        std::vector<Unit> units;
        std::string again;
        for (std::size_t at = 0; at < c.text.size();) {
            const Utf8Unit u = nextUtf8Unit(c.text, at);
            // A zero length would never move `at` forward, so the assertion ends the case instead
            // of looping forever.
            ASSERT_GT(u.length, 0u);
            units.push_back({u.value, u.isByte});
            // Each unit gives back exactly the bytes it took.
            if (u.isByte)
                again += char(u.value);
            else
                appendUtf8(again, u.value);
            at += u.length;
        }
        EXPECT_EQ(again, c.text);
        // Cuts fall where units start, from the front and from the back.
        std::vector<std::size_t> starts;
        // Collects each unit start from the front, then the text's end; for "a\x80" this gives 0,
        // 1, 2.
        for (std::size_t at = 0; at < c.text.size(); at = nextCharBoundary(c.text, at))
            starts.push_back(at);
        starts.push_back(c.text.size());
        // Each position from 0 to the size, the end included, must count as a boundary exactly
        // when it is in `starts`, so a position inside a multi-byte character never does.
        for (std::size_t p = 0; p <= c.text.size(); ++p)
            EXPECT_EQ(isUnitBoundary(c.text, p), std::find(starts.begin(), starts.end(), p) != starts.end()) << p;
        std::vector<std::size_t> tails;
        // Tail offsets count bytes from the end; turned into front offsets and reversed, they must
        // equal `starts`, so cutting from the back splits the text just as cutting from the front
        // does.
        for (std::size_t tail = 0; tail < c.text.size(); tail = nextTailCharBoundary(c.text, tail))
            tails.push_back(c.text.size() - tail);
        tails.push_back(0);
        EXPECT_EQ(std::vector<std::size_t>(tails.rbegin(), tails.rend()), starts);
        // starts[0] is 0 and has no boundary before it, so k begins at 1.
        for (std::size_t k = 1; k < starts.size(); ++k)
            EXPECT_EQ(previousCharBoundary(c.text, starts[k]), starts[k - 1]) << starts[k];
        ASSERT_EQ(units.size(), c.units.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(units[i].value, c.units[i].value) << i;
            EXPECT_EQ(units[i].isByte, c.units[i].isByte) << i;
        }
    }
    // At the end of the text the unit length is 0, which is what stops the walk above.
    EXPECT_EQ(nextUtf8Unit("abc", 3).length, 0u);
}

// Counting and cutting by units: a text's first or last `count` units end on a unit boundary,
// never inside a character, and a lone byte counts as one unit as it is drawn.
TEST(StringUtil, Utf8HeadAndTailCutBetweenWholeUnits)
{
    const std::string lyra = "\xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1"; // four two-byte letters
    // `units` is the count for the whole text; `head` and `tail` are the bytes held by the first
    // and last `count` units, the whole text when count exceeds it. For the four-byte, "a",
    // three-byte text, count 1 gives head 4 and tail 3, and count 2 gives head 5 and tail 4.
    const struct {
        std::string text;
        std::size_t units, count, head, tail;
    } cases[] = {
        {"", 0, 3, 0, 0},
        {"abc", 3, 0, 0, 0},
        {"abc", 3, 5, 3, 3},
        {lyra, 4, 1, 2, 2},
        {lyra + " " + lyra, 9, 5, 9, 9},
        {"\xF0\x9F\x8E\xB5" "a\xE2\x82\xAC", 3, 1, 4, 3},
        {"\xF0\x9F\x8E\xB5" "a\xE2\x82\xAC", 3, 2, 5, 4},
        {"a\x80\xC3\xA9\xFF", 4, 2, 2, 3},  // a stray byte each way is a unit of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " count " + std::to_string(c.count));
        EXPECT_EQ(utf8UnitCount(c.text), c.units);
        EXPECT_EQ(utf8HeadBytes(c.text, c.count), c.head);
        EXPECT_EQ(utf8TailBytes(c.text, c.count), c.tail);
        // Whatever the count, both cut points must fall on unit boundaries, never inside a
        // character.
        EXPECT_TRUE(isUnitBoundary(c.text, c.head));
        EXPECT_TRUE(isUnitBoundary(c.text, c.text.size() - c.tail));
    }
}
