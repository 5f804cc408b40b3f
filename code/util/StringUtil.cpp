// String helpers: int conversion, splitting, printf-style formatting.
#include "util/StringUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>

std::string intToString(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

int stringToInt(const std::string& text)
{
    int value = 0;
    if (std::sscanf(text.c_str(), "%d", &value) != 1)
        return 0;
    return value;
}

std::vector<std::string> splitOnDelimiters(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> tokens;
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
        std::vsnprintf(result.data(), result.size() + 1, format, retry);
    }
    va_end(retry);
    return result;
}

void appendFixed(std::string& out, double value)
{
    char buffer[400]; // %f of the largest double has 309 digits before the point
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    char* start = buffer;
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

std::size_t nextCharBoundary(const std::string& s, std::size_t at)
{
    ++at;
    while (at < s.size() && isUtf8Continuation(s[at]))
        ++at;
    return at;
}

std::size_t nextTailCharBoundary(const std::string& s, std::size_t tail)
{
    ++tail;
    while (tail < s.size() && isUtf8Continuation(s[s.size() - tail]))
        ++tail;
    return tail;
}
