// Fuzzes the CC number prompt: each input line is one OK of the prompt, its first byte picking
// the control and the rest the typed text, applied to a table as the prompt's OK applies it.
// A number read must be the text's leading decimal number clamped to 0..127, and after every
// line the table must keep its invariants: each bound control in the slot of its number, no
// number held twice, nothing in the "unbound" slot.
#include "screens/CcMapping.h"
#include "screens/CcParams.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The leading decimal number of text, read by hand: optional blanks, an optional sign, digits.
// Saturates far above 127. False when the text does not start with a number.
bool leadingNumber(const std::string& text, long long& n)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min(n * 10 + (text[i] - '0'), 1000000LL);
    if (negative)
        n = -n;
    return true;
}

void checkTable(const CcParamTable& table)
{
    if (table.holder(CcParamTable::kUnbound) != nullptr)
        std::abort();
    int bound = 0;
    for (int i = 0; i < table.count(); ++i) {
        const CcParam& e = table.at(i);
        if (e.cc == CcParamTable::kUnbound)
            continue;
        if (e.cc < 0 || e.cc > 127 || table.holder(e.cc) != &e)
            std::abort();
        ++bound;
    }
    int held = 0;
    for (int cc = 0; cc < CcParamTable::kSlots; ++cc)
        held += table.holder(cc) != nullptr;
    if (held != bound)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CcParamTable table;
    table.build();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        // The line's first byte picks the control; the prompt's text is the rest.
        const CcParam& entry = table.at(static_cast<unsigned char>(input[start]) % table.count());
        const std::string id = entry.id;
        const std::string text = input.substr(start + 1, end - start - 1);
        const int before = entry.cc;

        int cc = -1;
        long long expected = 0;
        const bool parsed = parseCcPromptNumber(text, cc);
        // strtol stops at the first NUL, as the text box's C string does.
        if (parsed != leadingNumber(text.substr(0, text.find('\0')), expected))
            std::abort();
        if (parsed && cc != int(std::clamp(expected, 0LL, 127LL)))
            std::abort();

        const bool changed = applyCcPromptText(table, id, text);
        if (changed != (text.empty() || parsed))
            std::abort();
        const int after = table.find(id)->cc;
        if (text.empty() ? after != CcParamTable::kUnbound : parsed ? after != cc : after != before)
            std::abort();
        checkTable(table);
        start = end + 1;
    }
    return 0;
}
