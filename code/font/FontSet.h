// The UI font set: one face at the four sizes 12, 15, 20 and 30 points, packed into one glyph
// texture at start-up, for the characters names are written in (printable ASCII, Latin-1,
// Latin Extended-A, typographic punctuation); text is UTF-8, and whatever else it holds is
// drawn as a hex box (BitmapFont). Text is measured and drawn from that texture alone, as quads in the
// image list of Graphics. Main thread only.
#pragma once

#include "gfx/Point.h"
#include "gfx/TextFace.h"

#include <string>

class FontAtlas;

class FontSet : public TextFace {
public:
    static constexpr int kNumSizes = 4;
    static constexpr int kSizes[kNumSizes] = {12, 15, 20, 30};
    // The bundle path of the UI face.
    static constexpr const char* kFacePath = "graphics/Font/UIFont.otf";

    // Loads the bundle's face at every size (screen scale = pixels per point). Throws
    // ZebException on any FreeType or packing failure.
    explicit FontSet(float scale);
    // The same from a face file path (tests, tools).
    FontSet(float scale, const std::string& facePath);
    ~FontSet() override;
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    void addSize(const std::string& facePath, int size);
    // Current index = the last size not above size (index 0 below 12).
    void selectSize(int size) override;
    int currentSize() const { return kSizes[_current]; }
    void drawText(Point p, const std::string& text) override;
    int lineHeight() const override;
    int textWidth(std::string_view text) const override;
    std::u32string drawnForm(std::string_view text) const override;

    FontAtlas* atlas() const { return _atlas; }

private:
    FontAtlas* _atlas = nullptr;
    int _current = 0;
};

// mainFontSet (gfx/TextFace.h) points at the one FontSet App::init creates.
