// Fuzzes the drawing of text that comes from outside (preset and category names, port names of
// other programs): any bytes, as names, through the font set at one scale and size chosen by the
// first byte. Every quad lies within the advance the text measures (glyphs' overhang aside),
// the units give back every byte, and rows shortened together keep their count and room.
#include "QuietOutput.h"
#include "font/FontSet.h"
#include "gfx/GlApi.h"
#include "gfx/Graphics.h"
#include "gfx/ResourcePath.h"
#include "ui/ShortenedRows.h"
#include "util/StringUtil.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Fonts {
    RecordingGlApi api;
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<FontSet> sets[2];
    Fonts()
    {
        silenceStandardOutput(); // one line for every character the face lacks
        setGlApi(&api);
        graphics = std::make_unique<Graphics>(1024, 768);
        mainGraphics = graphics.get();
        sets[0] = std::make_unique<FontSet>(1.0f, gfxBundlePath(FontSet::kFacePath));
        sets[1] = std::make_unique<FontSet>(2.0f, gfxBundlePath(FontSet::kFacePath));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fonts fonts;
    if (size == 0) return 0;
    FontSet& set = *fonts.sets[data[0] & 1];
    set.selectSize(FontSet::kSizes[(data[0] >> 1) & 3]);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string again;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Unit unit = nextUtf8Unit(text, at);
        if (unit.length == 0 || unit.length > 4) std::abort();
        if (unit.isByte)
            again += char(unit.value);
        else
            appendUtf8(again, unit.value);
        at += unit.length;
    }
    if (again != text) std::abort();

    if (text.find('\n') == std::string::npos) {
        fonts.graphics->flush();
        const int start = 20;
        set.drawText(Point{float(start), 100.0f}, text);
        const int width = set.textWidth(text);
        // A glyph may reach a little past its advance (the dots of an "ï"); a box never does.
        const float overhang = float(set.currentSize()) * 0.25f;
        for (const DeferredImage& q : fonts.graphics->images())
            if (q.x < float(start) - overhang || q.x + q.width > float(start + width) + overhang) std::abort();
        fonts.graphics->flush();
    }

    // Names: the text split at '|'.
    std::vector<std::string> names;
    std::size_t from = 0;
    for (std::size_t bar = text.find('|'); ; bar = text.find('|', from)) {
        names.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    const int fontSize = set.currentSize();
    const std::vector<std::string> shown = shortenRowsApart(
        names, 240.0f, fontSize,
        [&](int atSize, const std::string& s) {
            set.selectSize(atSize);
            return float(set.textWidth(s));
        },
        [&](int atSize, const std::string& s) {
            set.selectSize(atSize);
            return set.drawnForm(s);
        });
    if (shown.size() != names.size()) std::abort();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        set.selectSize(fontSize);
        if (shown[i] != names[i] && set.textWidth(shown[i]) > 240) std::abort();
    }
    return 0;
}
