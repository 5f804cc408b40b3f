// Fuzzes the atlas table reader: any text as the table, every row registered on a page.
#include "gfx/AtlasPage.h"
#include "gfx/AtlasTable.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The raw bytes become the table text unchanged, NUL bytes included.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    const std::vector<AtlasTableRow> rows = parseAtlasTable(text, &errors);
    // One 4096 by 4096 page takes every row the reader returns.
    AtlasPage page("hd/ui0", nullptr, 4096, 4096);
    for (const AtlasTableRow& row : rows) {
        // Each returned row must have a name and no negative position or size.
        if (row.name.empty() || row.x < 0 || row.y < 0 || row.w < 0 || row.h < 0) std::abort();
        page.addEntry(row.name, 0, row.x, row.y, row.w, row.h);
        // Each added row must be found again with finite texture coordinates.
        const AtlasEntry* e = page.find(row.name);
        if (e == nullptr || !std::isfinite(e->u) || !std::isfinite(e->v) || !std::isfinite(e->du) ||
            !std::isfinite(e->dv)) {
            std::abort();
        }
    }
    return 0;
}
