// String helpers: int conversion, splitting, printf-style formatting.
#include "util/StringUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string intToString(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

int stringToInt(const std::string& text)
{
    int value = 0;
    // %d skips leading white space and stops at the first non-digit, so "  42x" gives 42.
    if (std::sscanf(text.c_str(), "%d", &value) != 1)
        return 0;
    return value;
}

std::string systemReasonOf(const std::string& message)
{
    // Only the system's own words count: a path in the message may hold ": " too.
    const size_t colon = message.rfind(": ");
    if (colon != std::string::npos) {
        const std::string tail = message.substr(colon + 2);
        // The tail must equal strerror's text for some code from 1 to 255; otherwise the whole
        // message returns.
        for (int code = 1; code < 256; ++code)
            if (tail == std::strerror(code))
                return tail;
    }
    return message;
}

std::vector<std::string> splitOnDelimiters(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> tokens;
    // With ",", the text ",a,,b" gives "a" then "b": runs of delimiters, leading and trailing ones
    // included, yield nothing.
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const std::string::size_type end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

std::string formatString(const char* format, ...)
{
    // Most results fit the stack buffer; a longer one is formatted again at its full size.
    char buffer[512];
    va_list args;
    va_start(args, format);
    va_list retry;
    // vsnprintf uses up args, so the second pass needs its own copy, taken before the first.
    va_copy(retry, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string result;
    if (length < 0) {
        va_end(retry);
        return result;
    }
    if (static_cast<size_t>(length) < sizeof buffer) {
        result.assign(buffer, static_cast<size_t>(length));
    } else {
        result.resize(static_cast<size_t>(length));
        // size() + 1 leaves room for the terminating NUL, which goes in the slot std::string keeps
        // after its characters.
        std::vsnprintf(result.data(), result.size() + 1, format, retry);
    }
    va_end(retry);
    return result;
}

void appendFixed(std::string& out, double value)
{
    char buffer[400]; // %f of the largest double has 309 digits before the point
    // to_chars ignores the locale; fixed with precision 6 gives what %f prints.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    char* start = buffer;
    // No digit 1 to 9 after a '-' means the printed value is zero, so the sign is skipped.
    if (*start == '-' && std::find_if(start + 1, result.ptr, [](char c) { return c >= '1' && c <= '9'; }) == result.ptr)
        ++start;
    out.append(start, result.ptr);
}

std::string escapeUnprintable(const std::string& text, bool keepLineBreaks)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A tab becomes "\x09" and byte 0xE9 becomes "\xE9", high nibble first.
        if ((c >= 0x20 && c <= 0x7E) || (keepLineBreaks && c == '\n')) {
            out += ch;
            continue;
        }
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool isUnitBoundary(std::string_view s, std::size_t at)
{
    if (at == 0 || at >= s.size())
        return true;
    // Inside a unit only when a whole character starts at most three bytes before and reaches
    // past: a byte that starts a character is never part of another unit, so reading from the
    // start arrives there too.
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        // For "é" (C3 A9), at 1 lies inside the two-byte unit at 0; after a lone C3 the unit at 0
        // is one byte and 1 is a boundary.
        const Utf8Unit unit = nextUtf8Unit(s, at - back);
        if (!unit.isByte && unit.length > back)
            return false;
    }
    return true;
}

std::size_t nextCharBoundary(const std::string& s, std::size_t at)
{
    // The length is 0 at or past the end, so there the result is at + 1.
    return at + std::max<std::size_t>(1, nextUtf8Unit(s, at).length);
}

std::size_t previousCharBoundary(const std::string& s, std::size_t at)
{
    if (at == 0)
        return 0;
    // Steps back at least one byte, then on to the start of the unit that holds it; 0 stops the
    // loop.
    --at;
    while (at > 0 && !isUnitBoundary(s, at))
        --at;
    return at;
}

std::size_t nextTailCharBoundary(const std::string& s, std::size_t tail)
{
    // `tail` counts bytes from the back: for "aé" (61 C3 A9), 1 falls inside é, so the result is
    // 2.
    ++tail;
    while (tail < s.size() && !isUnitBoundary(s, s.size() - tail))
        ++tail;
    return tail;
}

Utf8Unit nextUtf8Unit(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return {};
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, false, 1};
    // Lead bytes C2..F4 only: C0 and C1 could only start an overlong form, F5 and up a code
    // point past U+10FFFF.
    const std::size_t extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                              : lead >= 0xF0 && lead <= 0xF4                                    ? 3
                                                                                                : 0;
    const Utf8Unit byte{lead, true, 1};
    // A lead whose continuation bytes would run past the end gives a byte unit: E2 82 as the last
    // two bytes is one.
    if (extra == 0 || text.size() - at <= extra)
        return byte;
    // The lead keeps its low 6 - extra bits: 0x1F, 0x0F or 0x07 for one to three continuation
    // bytes.
    char32_t c = lead & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return byte;
        c = (c << 6) | (next & 0x3Fu);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, under the least three-byte value 0x800, and F4 90 80 80 to 0x110000,
    // so both give a byte unit.
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return byte;
    return {c, false, extra + 1};
}

std::size_t utf8UnitCount(std::string_view text)
{
    std::size_t count = 0;
    // While at is inside text a unit is at least one byte, so the loop ends; "é" then 0xFF counts
    // 2.
    for (std::size_t at = 0; at < text.size(); at += nextUtf8Unit(text, at).length)
        ++count;
    return count;
}

std::size_t utf8HeadBytes(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (; count > 0 && at < text.size(); --count)
        at += nextUtf8Unit(text, at).length;
    return at;
}

std::size_t utf8TailBytes(std::string_view text, std::size_t count)
{
    std::size_t tail = 0;
    for (; count > 0 && tail < text.size(); --count) {
        ++tail;
        // Each step takes one byte and then more bytes back to a unit start, as
        // nextTailCharBoundary does.
        while (tail < text.size() && !isUnitBoundary(text, text.size() - tail))
            ++tail;
    }
    return tail;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        // The number of bytes follows the value's bits: U+00E9 becomes 0xC0 | 0x03 and 0x80 |
        // 0x29, that is C3 A9.
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF)
            return;
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}
