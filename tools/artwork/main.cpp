// Artwork generator: draws every interface picture from the catalogue and writes the loose 1x
// pictures, the 2x atlas pages with their entry table, and a contact sheet for review.
//
// tessaro_artwork --manifest M --font F --assets DIR [--sheet PNG] [--review DIR2]
//   M: lines "<page>\t<atlas key>" ('#' comments); F: the interface face (OTF/TTF);
//   DIR: the bundle's assets folder; PNG: the contact sheet (build tree, not the bundle);
//   DIR2: whole-screen mock-ups for review. TESSARO_ARTWORK_TIMING=1 prints phase times,
//   TESSARO_ARTWORK_THREADS=n limits the drawing threads. The output does not depend on either.
#include "Canvas.h"
#include "Catalogue.h"
#include "Packer.h"
#include "PngWriter.h"
#include "Review.h"

#include <cairo.h>
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace art;

namespace {

struct ManifestEntry {
    std::string page;
    std::string name;  // atlas key as the loader asks for it, "@2x" included
    std::string key;   // without "@2x"
    bool hd = false;
};

const char* const kPages[] = {"hd/ui0", "hd/ui1", "hd/ui2", "hd/ui3", "hd/knobs"};

int pageSize(const std::string& page) { return page == "hd/knobs" ? 2048 : 4096; }

// Extra pixels the loader's fixed adjustments take from below (NowPointer) an entry.
int reserveBelow(const std::string& name) { return name == "UI_4Track_NowPointer@2x" ? 17 : 0; }

std::vector<ManifestEntry> readManifest(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "artwork: cannot read the manifest %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<ManifestEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        ManifestEntry e;
        e.page = line.substr(0, tab);
        e.name = line.substr(tab + 1);
        e.hd = e.name.size() > 3 && e.name.compare(e.name.size() - 3, 3, "@2x") == 0;
        e.key = e.hd ? e.name.substr(0, e.name.size() - 3) : e.name;
        out.push_back(e);
    }
    return out;
}

using Rendered = Bitmap;

// Draws a picture at a scale: 1 for the loose picture and plain atlas entries, 2 for "@2x".
Rendered render(const Picture& p, int scale)
{
    Rendered r;
    const bool hd = scale == 2;
    r.w = (hd ? p.w2x() : p.w) * scale;
    r.h = (hd ? p.h2x() : p.h) * scale;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.w, r.h);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    if (hd) cairo_translate(cr, p.padLeft2x - p.cropLeft2x, p.padTop2x);
    Canvas c(cr, scale);
    p.draw(c);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    r.stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    r.pixels.assign(data, data + size_t(r.stride) * size_t(r.h));
    cairo_surface_destroy(s);
    return r;
}

// A page-sized pixel buffer in huge pages where the system offers them: the pages are large,
// and faulting them in 4 KiB at a time costs more than drawing them.
class PageBuffer {
public:
    explicit PageBuffer(size_t bytes) : _bytes(bytes)
    {
        constexpr size_t kHuge = size_t(2) << 20;
        _data = static_cast<unsigned char*>(std::aligned_alloc(kHuge, (bytes + kHuge - 1) / kHuge * kHuge));
        if (!_data) {
            std::fprintf(stderr, "artwork: out of memory for a page\n");
            std::exit(1);
        }
        madvise(_data, bytes, MADV_HUGEPAGE);
    }
    ~PageBuffer() { std::free(_data); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    unsigned char* clear(size_t bytes)
    {
        std::memset(_data, 0, std::min(bytes, _bytes));
        return _data;
    }
    unsigned char* data() const { return _data; }

private:
    unsigned char* _data = nullptr;
    size_t _bytes;
};

// Draws a picture straight into its place on a page (premultiplied ARGB32, page stride).
void renderInto(const Picture& p, int scale, unsigned char* origin, int w, int h, int stride)
{
    cairo_surface_t* s = cairo_image_surface_create_for_data(origin, CAIRO_FORMAT_ARGB32, w, h, stride);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    if (scale == 2) cairo_translate(cr, p.padLeft2x - p.cropLeft2x, p.padTop2x);
    Canvas c(cr, scale);
    p.draw(c);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
}

// Joins a thread when leaving the scope, also on an early error return.
struct JoinOnExit {
    std::thread& thread;
    ~JoinOnExit()
    {
        if (thread.joinable()) thread.join();
    }
};

// Runs fn(i) for i in [0, n) on a few threads; each index is handled by exactly one thread.
template <typename Fn>
void parallelFor(size_t n, Fn fn)
{
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    if (const char* t = std::getenv("TESSARO_ARTWORK_THREADS")) threads = unsigned(std::max(1, std::atoi(t)));
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < n; i = next++) fn(i);
        });
    for (std::thread& th : pool) th.join();
}

void writeContactSheet(const std::string& path, const std::vector<std::string>& keys,
                       const std::map<std::string, Rendered>& loose)
{
    // Cells of 200 x 170 points: the picture scaled down to fit 190 x 140, its name below.
    const int cellW = 200, cellH = 170, cols = 12;
    const int rows = int((keys.size() + cols - 1) / cols);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cellW, rows * cellH);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.30, 0.32, 0.35);
    cairo_paint(cr);
    Canvas c(cr, 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        const Rendered& r = loose.at(keys[i]);
        const int cx = int(i % cols) * cellW, cy = int(i / cols) * cellH;
        // Checker-free mid-grey cell so both dark and light artwork show.
        c.fillRounded(cx + 3, cy + 3, cellW - 6, cellH - 6, 4, {0.38, 0.40, 0.43});
        cairo_surface_t* pic = cairo_image_surface_create_for_data(const_cast<unsigned char*>(r.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, r.w, r.h, r.stride);
        const double sc = std::min({1.0, 190.0 / r.w, 140.0 / r.h});
        cairo_save(cr);
        cairo_translate(cr, cx + (cellW - r.w * sc) / 2, cy + 5 + (140 - r.h * sc) / 2);
        cairo_scale(cr, sc, sc);
        cairo_set_source_surface(cr, pic, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(pic);
        std::string label = keys[i];
        if (label.rfind("UI_", 0) == 0) label = label.substr(3);
        while (label.size() > 4 && c.textWidth(label, 9, 0) > cellW - 8) label = label.substr(1);
        c.text(label, cx + cellW / 2.0, cy + cellH - 12, 9, 0, {0.95, 0.95, 0.95}, Align::Centre);
        char size[32];
        std::snprintf(size, sizeof size, "%d x %d", r.w, r.h);
        c.text(size, cx + cellW / 2.0, cy + cellH - 3, 7.5, 0, {0.75, 0.78, 0.8}, Align::Centre);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    writePng(path, cairo_image_surface_get_data(s), cols * cellW, rows * cellH, cairo_image_surface_get_stride(s));
    cairo_surface_destroy(s);
}

// A sheet of chosen pictures at their 2x size on the body colour, for judging detail.
void writeDetailSheet(const std::string& path, const std::map<std::string, Picture>& catalogue)
{
    const char* keys[] = {
        "UI_Modules_Buttons_RedOutOff", "UI_Modules_Buttons_RedOutOn", "UI_Modules_Buttons_RedInOff",
        "UI_Modules_Buttons_RedInOn", "UI_Modules_Record_GreenOutOn", "UI_Modules_Record_GreenInOn",
        "UI_Modules_Buttons_BlackButtonOut", "UI_Modules_Buttons_BlackButtonIn", "Dial_Dial0000", "Dial_Dial0057",
        "Dial_Dial0115", "SoftDial_SoftDial0000", "SoftDial_SoftDial0045", "SoftDial_SoftDial0089",
        "UI_HoldOff", "UI_HoldOn", "UI_ModMatrix_SoftButtonOff", "UI_ModMatrix_SoftButtonOn",
        "UI_ScalePage_MonoOff", "UI_ScalePage_MonoOn", "UI_ScalePage_ScaleLockOn", "UI_ScalePage_ScaleOff",
        "UI_ScalePage_ScaleOn", "UI_SetupPage_MIDI_MapCCsOff", "UI_SetupPage_MIDI_PanicButtonOn",
        "UI_SetupPage_MIDI_SendVelocityOn", "UI_SetupPage_Preset_NewPresetOff", "UI_SetupPage_Preset_DeletePresetOn",
        "UI_SetupPage_Configuration_BackgroundAudioOn", "UI_SetupPage_ViewManualOff", "UI_TransportBar_RewindOff",
        "UI_TransportBar_PlayOn", "UI_TransportBar_PauseOff", "UI_TransportBar_RecordOn", "UI_TransportBar_StopOn",
        "UI_4Track_SmallMOn", "UI_4Track_SmallROn", "UI_4Track_SmallLoopOff", "UI_4Track_SnapOn",
        "UI_4Track_OptionsOff", "UI_Modules_ModuleLabels_OrbitUp", "UI_Modules_ModuleLabels_PathDown",
        "UI_4Track_StartFlag", "UI_4Track_EndFlag", "UI_4Track_NowFlag", "UI_4Track_NowPointer",
        "UI_4Track_LeftPointer", "UI_Battery_1", "UI_Battery_12", "UI_Battery_23", "UI_WhiteKey", "UI_BlackKey",
        "UI_WhiteKeyGlow", "UI_BlackKeyGlow", "UI_KeyPositionHandle", "UI_KeyPositionFill",
        "UI_4Track_VolLeds_20", "UI_4Track_FloatingWindows_LevelMeters_level22", "Misc_Dot", "Misc_PathPointSolid",
        "UI_PathPoint", "UI_FingerPosition", "UI_PitchUp", "UI_PitchDown", "UI_ModUp", "UI_4Track_ClipColor",
        "UI_ModMatrix_Pro_ModZoomTitleAmp", "UI_ModMatrix_Pro_ModZoomParams", "UI_ModStrips"};
    const int width = 1600;
    std::vector<std::pair<Bitmap, std::string>> pics;
    for (const char* k : keys) pics.emplace_back(render(catalogue.at(k), 2), k);
    // Shelf layout.
    int x = 10, y = 10, rowH = 0;
    std::vector<std::pair<int, int>> at;
    for (const auto& [b, name] : pics) {
        if (x + b.w + 10 > width) {
            x = 10;
            y += rowH + 24;
            rowH = 0;
        }
        at.emplace_back(x, y);
        x += b.w + 14;
        rowH = std::max(rowH, b.h);
    }
    const int height = y + rowH + 30;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, pal::kPanelBottom.r, pal::kPanelBottom.g, pal::kPanelBottom.b);
    cairo_paint(cr);
    for (size_t i = 0; i < pics.size(); ++i) {
        const Bitmap& b = pics[i].first;
        cairo_surface_t* pic = cairo_image_surface_create_for_data(const_cast<unsigned char*>(b.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, b.w, b.h, b.stride);
        cairo_set_source_surface(cr, pic, at[i].first, at[i].second);
        cairo_paint(cr);
        cairo_surface_destroy(pic);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    writePng(path, cairo_image_surface_get_data(s), width, height, cairo_image_surface_get_stride(s));
    cairo_surface_destroy(s);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string manifestPath, fontPath, assets, sheet, review;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--manifest") manifestPath = argv[i + 1];
        else if (a == "--font") fontPath = argv[i + 1];
        else if (a == "--assets") assets = argv[i + 1];
        else if (a == "--sheet") sheet = argv[i + 1];
        else if (a == "--review") review = argv[i + 1];
    }
    if (manifestPath.empty() || fontPath.empty() || assets.empty()) {
        std::fprintf(stderr, "usage: tessaro_artwork --manifest M --font F --assets DIR [--sheet PNG]\n");
        return 2;
    }
    // Keep large blocks in the heap once freed: the pictures come and go in sizes of a few
    // megabytes, and handing each back to the system makes the next one fault in fresh pages.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    setFontPath(fontPath);
    const bool timing = std::getenv("TESSARO_ARTWORK_TIMING") != nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    auto lap = [&](const char* what) {
        if (timing)
            std::fprintf(stderr, "%s: %.2f s\n", what,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    };
    const std::vector<ManifestEntry> manifest = readManifest(manifestPath);
    const std::map<std::string, Picture> catalogue = buildCatalogue();

    std::vector<std::string> keys;
    std::set<std::string> seen;
    for (const ManifestEntry& e : manifest) {
        if (!catalogue.count(e.key)) {
            std::fprintf(stderr, "artwork: no drawing for %s\n", e.name.c_str());
            return 1;
        }
        if (seen.insert(e.key).second) keys.push_back(e.key);
    }

    // Loose 1x pictures.
    const fs::path images = fs::path(assets) / "graphics" / "Images";
    const fs::path atlasDir = fs::path(assets) / "graphics" / "Atlas" / "hd";
    fs::create_directories(images);
    fs::create_directories(atlasDir);
    // The loose pictures, then the contact sheet and the review pictures made from them, are
    // drawn beside the atlas pages, which do not need them.
    std::atomic<bool> ok{true};
    std::map<std::string, Rendered> loose;
    std::thread looseWorker([&] {
        std::vector<Rendered> looseList(keys.size());
        parallelFor(keys.size(), [&](size_t i) {
            looseList[i] = render(catalogue.at(keys[i]), 1);
            const Rendered& r = looseList[i];
            if (!writePng((images / (keys[i] + ".png")).string(), r.pixels.data(), r.w, r.h, r.stride)) ok = false;
        });
        lap("loose pictures");
        if (sheet.empty() && review.empty()) return;
        for (size_t i = 0; i < keys.size(); ++i) loose[keys[i]] = std::move(looseList[i]);
        if (!sheet.empty()) writeContactSheet(sheet, keys, loose);
        if (!review.empty()) {
            writeMockups(review, loose);
            writeDetailSheet(review + "/detail_2x.png", catalogue);
        }
        lap("sheet and review");
    });
    JoinOnExit joinLoose{looseWorker};

    // Atlas pages.
    std::ostringstream table;
    table << "# Generated by tools/artwork: UI atlas entries.\n"
          << "# name\tpage\tx\ty\tw\th  (page pixels, origin at the page's bottom-left corner, y up;\n"
          << "# NowPointer@2x and the two key glows are pre-compensated for the loader's fixed adjustments)\n";
    std::map<std::string, std::string> tableLines;
    // Two page buffers: one is written out on its own thread while the next page is drawn.
    PageBuffer pageBuffers[2] = {PageBuffer(size_t(4096) * 4096 * 4), PageBuffer(size_t(4096) * 4096 * 4)};
    std::thread writer;
    JoinOnExit joinWriter{writer};
    int bufferIndex = 0;
    std::atomic<bool> pagesOk{true};
    for (const char* pageName : kPages) {
        const std::string page = pageName;
        const int size = pageSize(page);
        std::vector<const ManifestEntry*> entries;
        for (const ManifestEntry& e : manifest)
            if (e.page == page) entries.push_back(&e);
        std::vector<PackItem> items;
        for (const ManifestEntry* e : entries) {
            const Picture& p = catalogue.at(e->key);
            PackItem it;
            it.name = e->name;
            it.w = e->hd ? p.w2x() * 2 : p.w;
            it.h = (e->hd ? p.h2x() * 2 : p.h) + reserveBelow(e->name);
            items.push_back(it);
        }
        if (!packItems(items, size, 2)) {
            std::fprintf(stderr, "artwork: the pictures of %s do not fit on a %d page\n", page.c_str(), size);
            return 1;
        }
            // Reusing the buffers avoids faulting in fresh memory for every page.
        PageBuffer& pagePixels = pageBuffers[bufferIndex];
        bufferIndex ^= 1;
        pagePixels.clear(size_t(size) * size_t(size) * 4);
        const int pageStride = size * 4;
        parallelFor(entries.size(), [&](size_t i) {
            const ManifestEntry& e = *entries[i];
            const Picture& p = catalogue.at(e.key);
            const int below = reserveBelow(e.name);
            unsigned char* origin = pagePixels.data() + size_t(items[i].y) * size_t(pageStride) + size_t(items[i].x) * 4;
            renderInto(p, e.hd ? 2 : 1, origin, items[i].w, items[i].h - below, pageStride);
        });
        lap("page drawn");
        if (writer.joinable()) writer.join();
        writer = std::thread([&pagePixels, &pagesOk, size, pageStride, path = (atlasDir / (page.substr(3) + ".png")).string()] {
            if (!writePng(path, pagePixels.data(), size, size, pageStride)) pagesOk = false;
        });
        for (size_t i = 0; i < entries.size(); ++i) {
            const ManifestEntry& e = *entries[i];
            const int below = reserveBelow(e.name);
            const int w = items[i].w;
            const int h = items[i].h - below;
            int yUp = size - items[i].y - h;  // bottom edge, counted from the page's bottom
            int x = items[i].x;
            int hOut = h;
            // The loader moves these rectangles; store them so that they land on the picture.
            if (e.name == "UI_4Track_NowPointer@2x") {
                yUp -= 17;
                hOut += 17;
            } else if (e.name == "UI_BlackKeyGlow@2x") {
                yUp += 2;
            } else if (e.name == "UI_WhiteKeyGlow@2x") {
                yUp += 1;
            }
            tableLines[e.name] = e.name + "\t" + page + "\t" + std::to_string(x) + "\t" + std::to_string(yUp) + "\t" +
                                 std::to_string(w) + "\t" + std::to_string(hOut);
        }
    }
    if (writer.joinable()) writer.join();
    lap("pages written");
    if (!pagesOk) return 1;
    for (const ManifestEntry& e : manifest) table << tableLines[e.name] << "\n";
    {
        std::ofstream out(atlasDir / "atlas.tsv", std::ios::binary);
        out << table.str();
        if (!out) return 1;
    }
    looseWorker.join();
    lap("table");
    if (!ok) return 1;
    std::printf("artwork: %zu pictures, %zu atlas entries\n", keys.size(), manifest.size());
    return 0;
}
