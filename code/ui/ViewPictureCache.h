// Pictures of plain views (a rounded rectangle in one colour, View::load's default picture),
// painted once and shared by every view that asks for the same one: the pages hold dozens of
// panels alike in size, colour and corners, and each would otherwise keep a texture of its own.
//
// Main thread only (the thread of the GL context).
#pragma once

#include <vector>

class Image;

// One rounded rectangle painted into a cleared canvas (Image::fillRoundedRect).
struct PlainPicture {
    int imageW = 0, imageH = 0; // the canvas, as Image clamps it
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f, alpha = 1.0f;
    float radius = 0.0f;

    // Exact matches only: a shared picture must be the one its user would have painted itself.
    bool operator==(const PlainPicture&) const = default;
};

class ViewPictureCache {
public:
    // A new Image on the shared texture of the picture, owned by the caller and given back with
    // release. The texture is painted by the first paint() that asks for it: pictures of views
    // that are never shown (hidden popups, pages not opened) are never painted, and a blank
    // canvas costs no resident memory.
    Image* acquire(const PlainPicture& picture);
    // Paints the picture of an image from acquire unless it is painted already. Between frames or
    // during the tree's drawing pass (it paints through Image's own render target).
    void paint(const Image* image);
    // Deletes an image from acquire; its texture goes when its last user lets go.
    void release(Image* image);
    // A new GL context starts: the textures of the old one are no names there. Their pictures are
    // kept unreleased (still reachable) and never handed out again.
    void forgetContext();

    // Textures held now (tests and benchmarks).
    int textureCount() const { return int(_entries.size()); }

private:
    struct Entry {
        PlainPicture key;
        Image* picture; // owns the texture
        int users;
        bool painted;
    };
    std::vector<Entry> _entries;
    std::vector<Image*> _retired;
};

ViewPictureCache& viewPictureCache();
