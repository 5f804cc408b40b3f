// The UI atlas: pages, entries and the build from the bundle's table.
#include "gfx/AtlasPage.h"

#include "gfx/AtlasTable.h"
#include "gfx/Layout.h"
#include "gfx/PngDecode.h"
#include "gfx/ResourcePath.h"
#include "gfx/Texture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>

std::vector<AtlasPage*>& atlasPages = *new std::vector<AtlasPage*>;
const char* const kAtlasTablePath = "graphics/Atlas/hd/atlas.tsv";

namespace {
bool g_atlasBuilt = false;
}

namespace {

std::string pagePath(const std::string& name) { return "graphics/Atlas/" + name + ".png"; }

struct DecodedPage {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
};

DecodedPage decodePage(const std::string& name)
{
    DecodedPage page;
    if (!loadPngRGBA(gfxBundlePath(pagePath(name)), page.pixels, page.width, page.height)) {
        page.width = page.height = 0;
    }
    return page;
}

}  // namespace

AtlasPage::AtlasPage(const std::string& name) : _name(name)
{
    const DecodedPage page = decodePage(name);
    makeTexture(page.pixels, page.width, page.height);
}

AtlasPage::AtlasPage(const std::string& name, const std::vector<unsigned char>& pixels, int width, int height)
    : _name(name)
{
    makeTexture(pixels, width, height);
}

void AtlasPage::makeTexture(const std::vector<unsigned char>& pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height) * 4) {
        // An undecodable page would give a 0 x 0 texture and divide by zero in every entry:
        // it is a missing picture like any other.
        std::printf("texture not found: %s\n", pagePath(_name).c_str());
        std::fflush(stdout);
        std::exit(1);
    }
    _texture = new Texture(width, height, pixels.data());
    _pixelWidth = width;
    _pixelHeight = height;
}

AtlasPage::AtlasPage(const std::string& name, Texture* texture, int width, int height)
    : _name(name), _texture(texture), _pixelWidth(width), _pixelHeight(height)
{
}

AtlasPage::~AtlasPage() { delete _texture; }

void AtlasPage::addEntry(const std::string& name, int pageIndex, int x, int y, int w, int h)
{
    if (name == "UI_4Track_NowPointer@2x") {
        y += 17;
        h -= 17;
    } else if (name == "UI_BlackKeyGlow@2x") {
        y -= 2;
    } else if (name == "UI_WhiteKeyGlow@2x") {
        y -= 1;
    }
    const int W = _pixelWidth;
    const int H = _pixelHeight;
    if (W <= 0 || H <= 0) {
        return;
    }
    AtlasEntry e;
    e.page = pageIndex;
    e.u = float(x) / float(W);
    e.v = float(W - y - h) / float(H);  // top row counted from the top (pages are square)
    e.du = float(w) / float(W);
    e.dv = float(h) / float(H);
    e.width = w;
    e.height = h;
    _entries[name] = e;
}

const AtlasEntry* AtlasPage::find(const std::string& name) const
{
    auto it = _entries.find(name);
    return it == _entries.end() ? nullptr : &it->second;
}

bool atlasBuilt() { return g_atlasBuilt; }

void buildAtlas()
{
    const Layout* layout = Layout::instance();
    buildAtlasForDeviceClass(layout ? layout->deviceClass() : 1);
}

void buildAtlasForDeviceClass(int deviceClass)
{
    if (g_atlasBuilt) {
        return;
    }
    g_atlasBuilt = true;

    std::vector<std::string> pageNames = {"hd/ui0", "hd/ui1"};
    if (deviceClass == 0) {
        pageNames.push_back("hd/ui2");
        pageNames.push_back("hd/ui3");
    }
    pageNames.push_back("hd/knobs");

    std::string text;
    {
        std::ifstream in(gfxBundlePath(kAtlasTablePath), std::ios::binary);
        if (!in) {
            // Every picture will then be reported missing by name when it is asked for.
            std::printf("atlas table not found: %s\n", kAtlasTablePath);
        } else {
            std::ostringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
    }
    std::vector<std::string> errors;
    const std::vector<AtlasTableRow> rows = parseAtlasTable(text, &errors);
    for (const std::string& e : errors) std::printf("atlas table %s\n", e.c_str());

    // The pages are decoded side by side (libpng needs no GL); the textures are then made
    // here on the GL thread, one page at a time, so at most one decoded page is released late.
    std::vector<std::future<DecodedPage>> decoding;
    for (const std::string& pageName : pageNames) {
        decoding.push_back(std::async(std::launch::async, decodePage, pageName));
    }
    for (size_t i = 0; i < pageNames.size(); ++i) {
        const std::string& pageName = pageNames[i];
        const DecodedPage decoded = decoding[i].get();
        auto* page = new AtlasPage(pageName, decoded.pixels, decoded.width, decoded.height);
        const int index = int(atlasPages.size());
        atlasPages.push_back(page);
        for (const AtlasTableRow& row : rows) {
            if (row.page == pageName) page->addEntry(row.name, index, row.x, row.y, row.w, row.h);
        }
    }
}

void resetAtlasForTests()
{
    for (AtlasPage* p : atlasPages) delete p;
    atlasPages.clear();
    g_atlasBuilt = false;
}
