// Font set figures at screen scales 1 and 2: the glyph texture's size, how much of it the
// glyphs fill, and the time FontSet construction takes (rasterising four sizes with FreeType
// and packing; GL calls recorded, not sent to a driver). Beside them the same for printable
// ASCII alone, the character set the font set once held, so the cost of the rest shows.
#include "BenchClock.h"
#include "font/FTBitmapChar.h"
#include "font/FontAtlas.h"
#include "font/FontSet.h"
#include "gfx/GlApi.h"
#include "gfx/ResourcePath.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;

struct Figures {
    int width = 0, height = 0;
    size_t glyphs = 0;
    long area = 0;
    double medianMs = 0.0;
};

void record(Figures& f, const FontAtlas& atlas)
{
    f.width = atlas.textureWidth();
    f.height = atlas.textureHeight();
    f.glyphs = atlas.glyphs().size();
    f.area = 0;
    for (const FTBitmapChar* g : atlas.glyphs()) f.area += long(g->area());
}

// build(figures) constructs, records the figures and returns the construction's seconds.
template <typename Build>
Figures measure(Build build)
{
    Figures f;
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        RecordingGlApi api;
        setGlApi(&api);
        ms.push_back(build(f) * 1000.0);
        setGlApi(nullptr);
    }
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
    return f;
}

void print(const char* what, float scale, const Figures& f)
{
    std::printf("%-22s scale %.0f: texture %4d x %4d (%4zu glyphs, %3.0f%% filled), construction %6.1f ms (median of %d)\n",
                what, double(scale), f.width, f.height, f.glyphs,
                100.0 * double(f.area) / double(long(f.width) * long(f.height)), f.medianMs, kRuns);
}

}  // namespace

int main()
{
    const std::string face = gfxBundlePath(FontSet::kFacePath);
    std::u32string ascii;
    for (char32_t c = 0x20; c <= 0x7E; ++c) ascii.push_back(c);
    for (const float scale : {1.0f, 2.0f}) {
        print("printable ASCII only", scale, measure([&](Figures& f) {
                  const double start = wallSeconds();
                  FontAtlas atlas(scale);
                  for (int size : FontSet::kSizes) atlas.loadFont(face, size, ascii);
                  atlas.packGlyphs();
                  const double seconds = wallSeconds() - start;
                  record(f, atlas);
                  return seconds;
              }));
        print("FontSet", scale, measure([&](Figures& f) {
                  const double start = wallSeconds();
                  FontSet fonts(scale, face);
                  const double seconds = wallSeconds() - start;
                  record(f, *fonts.atlas());
                  return seconds;
              }));
    }
    return 0;
}
