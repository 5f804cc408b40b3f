// String helpers shared by every subsystem.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Decimal text of value ("%d").
std::string intToString(int value);

// The int that "%d" scanning reads at the start of text; 0 when text does not start
// with a number.
int stringToInt(const std::string& text);

// Every maximal run of characters not in delimiters, in order. No empty tokens.
std::vector<std::string> splitOnDelimiters(const std::string& text, const std::string& delimiters);

// printf-style formatting into a new string. Reentrant (safe on any thread); never truncates.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The system's words for an error at the end of a message ("cannot write /a/b: No space left
// on device" gives "No space left on device"): the text after the last ": " when it is what
// strerror says for some error; otherwise the whole message. For a one-line status.
std::string systemReasonOf(const std::string& message);

// Appends value as "%f" prints it in the "C" locale (six decimals, '.'), whatever the process
// locale is, except that a zero is written without its sign ("-0.000000", also for -1e-9,
// becomes "0.000000"): readers may read "-0" as -0 or +0, so a signed zero would make two
// saves of one state differ.
void appendFixed(std::string& out, double value);

// text with every byte outside printable ASCII (0x20 to 0x7E) written as "\xNN" (two upper-case
// hex digits), so that a message shows each byte it holds, on any screen and in any log: a
// control byte or a stray byte of a file is neither dropped nor sent raw. With
// keepLineBreaks, "\n" stays a line break.
std::string escapeUnprintable(const std::string& text, bool keepLineBreaks = false);

// UTF-8 by whole units, as text is drawn (nextUtf8Unit below: a character, or a byte that
// starts none): true for a byte that continues a character; true where a unit starts (or the
// text ends), so that a cut there leaves every unit whole; the end of the unit that starts at
// `at` (a boundary); the next count of bytes taken from the back that starts on a boundary.
bool isUtf8Continuation(char c);
bool isUnitBoundary(std::string_view s, std::size_t at);
std::size_t nextCharBoundary(const std::string& s, std::size_t at);
std::size_t nextTailCharBoundary(const std::string& s, std::size_t tail);
// The start of the unit that ends at `at` (0 at 0).
std::size_t previousCharBoundary(const std::string& s, std::size_t at);

// One unit of UTF-8 text as it is shown: a character in strict UTF-8 (shortest form, no
// surrogate, at most U+10FFFF), or else the one byte at `at`, which starts none. Reading unit
// after unit from 0 takes every byte once, and two different texts never give the same units.
struct Utf8Unit {
    char32_t value = 0;     // the code point, or the byte
    bool isByte = false;    // a byte that starts no whole character
    std::size_t length = 0; // bytes taken (1 to 4; 0 at or past the end)
};
Utf8Unit nextUtf8Unit(std::string_view text, std::size_t at);
// The number of units in text.
std::size_t utf8UnitCount(std::string_view text);
// The bytes of text's first `count` units, and of its last `count` units (all of text when it
// holds fewer): a cut there leaves every unit whole.
std::size_t utf8HeadBytes(std::string_view text, std::size_t count);
std::size_t utf8TailBytes(std::string_view text, std::size_t count);
// Appends the UTF-8 bytes of code point c (nothing for a surrogate or past U+10FFFF).
void appendUtf8(std::string& out, char32_t c);
