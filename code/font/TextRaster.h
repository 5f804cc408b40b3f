// Text drawn straight into a pixel buffer with FreeType, for what is shown before (or without)
// the GL interface: a start that is refused. One face at one pixel size; the text is UTF-8;
// characters the face lacks take no room. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

// Pixels 0xRRGGBB, row after row, width x height.
struct PixelCanvas {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    PixelCanvas(int w, int h, uint32_t colour) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), colour) {}
    // Fills the rectangle, cut to the canvas.
    void fill(int x, int y, int w, int h, uint32_t colour);
};

class TextRaster {
public:
    TextRaster() = default;
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // Opens the face at facePath at pixelSize pixels per em. False with `error` when FreeType
    // cannot start or read the face.
    bool load(const std::string& facePath, int pixelSize, std::string& error);

    // Pixels from one baseline to the next; from the baseline up to the tallest glyph's top.
    int lineHeight() const { return _lineHeight; }
    int ascent() const { return _ascent; }
    // The advance of the whole text (pixels); a text of several lines measures as one line.
    int textWidth(std::string_view text);
    // Blends the text in colour onto the canvas, its baseline at y, starting at x; whatever
    // lies outside the canvas is left out.
    void draw(PixelCanvas& canvas, int x, int y, std::string_view text, uint32_t colour);

private:
    int advance(char32_t c);

    FT_LibraryRec_* _library = nullptr;
    FT_FaceRec_* _face = nullptr;
    int _lineHeight = 0;
    int _ascent = 0;
    std::unordered_map<char32_t, int> _advances;
};

// The code points of UTF-8 text; a byte that starts no whole character stands for itself.
std::vector<char32_t> decodeUtf8(std::string_view text);
