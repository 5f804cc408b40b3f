// Reader of the atlas table text.
#include "gfx/AtlasTable.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The largest page is 4096 pixels a side; anything beyond is not a sub-image of ours.
constexpr long kMaxCoordinate = 4096;

bool parseCoordinate(const std::string& field, int& out)
{
    // Only ASCII digits pass, so a sign, a space or a decimal point fails the field. The
    // six-character cap keeps strtol far inside long range before the 4096 check: "004096" gives
    // 4096, while "4097" and "1234567" fail. out is written only on success, and zero is accepted.
    if (field.empty() || field.size() > 6) return false;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
    }
    const long v = std::strtol(field.c_str(), nullptr, 10);
    if (v > kMaxCoordinate) return false;
    out = int(v);
    return true;
}

}  // namespace

std::vector<AtlasTableRow> parseAtlasTable(const std::string& text, std::vector<std::string>* errors)
{
    std::vector<AtlasTableRow> rows;
    size_t start = 0;
    int lineNumber = 0;
    // lineNumber counts every physical line, blank and '#' lines included, so each message names
    // the line as it stands in the file.
    auto fail = [&](const std::string& why) {
        if (errors) errors->push_back("line " + std::to_string(lineNumber) + ": " + why);
    };
    // The <= still reads a final line with no trailing newline; empty text yields one empty line
    // that reaches the break below.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // When end equals text.size() this start points past the text; both breaks leave the loop
        // before it is used.
        start = end + 1;
        ++lineNumber;
        // Strips the carriage return of CRLF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // '#' marks a comment only in the first column; " #x" is parsed as a data line.
        if (line.empty() || line[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::vector<std::string> fields;
        size_t f = 0;
        // Every tab splits, so two tabs in a row give an empty field and a trailing tab adds one:
        // "a\tb\t1\t2\t3\t4\t" has 7 fields.
        while (true) {
            const size_t tab = line.find('\t', f);
            if (tab == std::string::npos) {
                fields.push_back(line.substr(f));
                break;
            }
            fields.push_back(line.substr(f, tab - f));
            f = tab + 1;
        }
        if (fields.size() != 6) {
            fail("expected 6 tab-separated fields, found " + std::to_string(fields.size()));
        } else if (fields[0].empty() || fields[1].empty()) {
            fail("empty name or page");
        } else {
            AtlasTableRow row;
            row.name = fields[0];
            row.page = fields[1];
            // One bad coordinate drops the whole row.
            if (!parseCoordinate(fields[2], row.x) || !parseCoordinate(fields[3], row.y) ||
                !parseCoordinate(fields[4], row.w) || !parseCoordinate(fields[5], row.h)) {
                fail("x, y, w and h must be whole numbers from 0 to 4096");
            } else {
                // Rows keep table order and duplicate names are all kept; AtlasPage::addEntry then
                // lets the later one win.
                rows.push_back(std::move(row));
            }
        }
        if (end == text.size()) break;
    }
    return rows;
}
