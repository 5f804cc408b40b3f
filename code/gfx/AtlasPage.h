// The UI atlas: five page textures holding the named sub-images of high-density screens,
// registered from the bundle's atlas table. Main thread only; built once, never freed.
#pragma once

#include <map>
#include <string>
#include <vector>

class Texture;

struct AtlasEntry {
    int page = 0;  // position of the page in atlasPages
    float u = 0.0f, v = 0.0f, du = 0.0f, dv = 0.0f;
    int width = 0, height = 0;  // pixels
};

class AtlasPage {
public:
    // Decodes "graphics/Atlas/" + name + ".png" from the bundle into an owned texture. A page
    // that cannot be decoded is a missing picture: "texture not found: %s", exit status 1.
    explicit AtlasPage(const std::string& name);
    // A page from already decoded RGBA pixels (width x height); the same failure rule.
    AtlasPage(const std::string& name, const std::vector<unsigned char>& pixels, int width, int height);
    // A page on an existing texture of width x height pixels (owned).
    AtlasPage(const std::string& name, Texture* texture, int width, int height);
    ~AtlasPage();
    AtlasPage(const AtlasPage&) = delete;
    AtlasPage& operator=(const AtlasPage&) = delete;

    // Registers one sub-image; x, y, w, h in page pixels with the origin at the bottom-left.
    void addEntry(const std::string& name, int pageIndex, int x, int y, int w, int h);
    const AtlasEntry* find(const std::string& name) const;

    const std::string& name() const { return _name; }
    Texture* texture() const { return _texture; }
    int pixelWidth() const { return _pixelWidth; }
    int pixelHeight() const { return _pixelHeight; }
    const std::map<std::string, AtlasEntry>& entries() const { return _entries; }

private:
    void makeTexture(const std::vector<unsigned char>& pixels, int width, int height);

    std::string _name;
    Texture* _texture = nullptr;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    std::map<std::string, AtlasEntry> _entries;
};

// Pages in registration order. The list is never destroyed, so the pages stay reachable until
// the process has ended (the leak check at exit runs after the static destructors).
extern std::vector<AtlasPage*>& atlasPages;

// The bundle file that lists every sub-image.
extern const char* const kAtlasTablePath;  // "graphics/Atlas/hd/atlas.tsv"

// Builds the atlas once for the Layout's device class (pages "hd/ui0", "hd/ui1", on class 0
// also "hd/ui2" and "hd/ui3", then "hd/knobs"), reading the table from the bundle.
void buildAtlas();
// The same for an explicit device class; does nothing when the atlas is already built.
void buildAtlasForDeviceClass(int deviceClass);
bool atlasBuilt();
// Drops every page (tests only; the app keeps the atlas for the whole process).
void resetAtlasForTests();
