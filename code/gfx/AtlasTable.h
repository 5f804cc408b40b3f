// Reader of the atlas table: UTF-8 text, '#' lines are comments, one sub-image per line:
// <name> TAB <page> TAB <x> TAB <y> TAB <w> TAB <h>. Pure; any thread.
#pragma once

#include <string>
#include <vector>

struct AtlasTableRow {
    std::string name;
    std::string page;  // "hd/ui0" ... "hd/knobs"
    int x = 0, y = 0, w = 0, h = 0;
};

// Parses text. Malformed lines (wrong field count, non-numeric or negative numbers, sizes
// above the largest page) are skipped and described in errors ("line N: ..."). Blank and '#'
// lines are ignored.
std::vector<AtlasTableRow> parseAtlasTable(const std::string& text, std::vector<std::string>* errors);
