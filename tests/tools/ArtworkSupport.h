// Helpers for the artwork checks: the generator's manifest, the bundle's atlas table and PNG sizes.
#pragma once

#include "gfx/AtlasTable.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace artwork_test {

inline std::string bundleAssets() { return std::string(TESSARO_BUNDLE_DIR) + "assets/"; }

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ManifestRow {
    std::string page;
    std::string name;
};

// tools/artwork/manifest.tsv: "<page>\t<atlas key>" lines.
inline std::vector<ManifestRow> readManifest()
{
    std::vector<ManifestRow> rows;
    std::istringstream in(readFile(std::string(TESSARO_SOURCE_DIR) + "/tools/artwork/manifest.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        rows.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return rows;
}

inline std::vector<AtlasTableRow> readBundleTable(std::vector<std::string>* errors)
{
    return parseAtlasTable(readFile(bundleAssets() + "graphics/Atlas/hd/atlas.tsv"), errors);
}

// Width and height from a PNG's header; false when the file is missing or not a PNG.
inline bool pngSize(const std::string& path, int& w, int& h)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i)
        if (b[i] != sig[i]) return false;
    auto be32 = [&](int o) { return int(uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3]); };
    w = be32(16);
    h = be32(20);
    return true;
}

// The rectangle the loader ends up with after its fixed adjustments.
inline void loaderAdjust(const std::string& name, int& y, int& h)
{
    if (name == "UI_4Track_NowPointer@2x") {
        y += 17;
        h -= 17;
    } else if (name == "UI_BlackKeyGlow@2x") {
        y -= 2;
    } else if (name == "UI_WhiteKeyGlow@2x") {
        y -= 1;
    }
}

}  // namespace artwork_test
