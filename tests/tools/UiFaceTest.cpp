// Checks the interface face shipped in the bundle: every printable ASCII character maps to a
// glyph that FreeType renders at the font set's sizes and scales with the bitmap size its
// metrics promise (the font code asserts that), and the line height keeps glyphs inside a line.
#include "tools/ArtworkSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <gtest/gtest.h>

using namespace artwork_test;

namespace {

struct FreeType {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~FreeType()
    {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

const std::string kFace = "graphics/Font/UIFont.otf";

}  // namespace

TEST(UiFace, ShipsWithItsLicence)
{
    const std::string licence = readFile(bundleAssets() + "graphics/Font/UIFont-LICENSE.txt");
    EXPECT_NE(licence.find("SIL OPEN FONT LICENSE"), std::string::npos);
    EXPECT_NE(licence.find("league-spartan"), std::string::npos);
}

TEST(UiFace, MapsAndRendersPrintableAsciiAtEverySizeAndScale)
{
    FreeType ft;
    ASSERT_EQ(FT_Init_FreeType(&ft.lib), 0);
    ASSERT_EQ(FT_New_Face(ft.lib, (bundleAssets() + kFace).c_str(), 0, &ft.face), 0) << "no face in the bundle";
    for (const int scale : {1, 2}) {
        for (const int size : {12, 15, 20, 30}) {
            SCOPED_TRACE("size " + std::to_string(size) + " scale " + std::to_string(scale));
            // As the font code sets it: size x 64 at 72 x scale dots per inch.
            ASSERT_EQ(FT_Set_Char_Size(ft.face, size * 64, size * 64, FT_UInt(72 * scale), FT_UInt(72 * scale)), 0);
            const int lineHeight = int(ft.face->size->metrics.height >> 6);
            const int pixels = size * scale;
            // The text is drawn with its baseline one point below the given y whatever the line
            // height; the line height centres text and spaces lines, so it stays near the size.
            EXPECT_GE(lineHeight, pixels * 4 / 5);
            EXPECT_LE(lineHeight, pixels * 3 / 2) << "lines would not fit the layout's text boxes";
            for (int c = 32; c <= 126; ++c) {
                const FT_UInt index = FT_Get_Char_Index(ft.face, FT_ULong(c));
                ASSERT_NE(index, 0u) << "character " << c << " is missing";
                ASSERT_EQ(FT_Load_Glyph(ft.face, index, FT_LOAD_DEFAULT), 0) << c;
                const FT_Glyph_Metrics m = ft.face->glyph->metrics;
                const int w = int(m.width >> 6), h = int(m.height >> 6);
                EXPECT_GT(m.horiAdvance >> 6, 0) << c;
                if (c != ' ') {
                    EXPECT_GT(w, 0) << c;
                    EXPECT_GT(h, 0) << c;
                }
                // The glyph's top stays inside its line.
                EXPECT_LE(int(m.horiBearingY >> 6), lineHeight) << c;
                FT_Glyph glyph = nullptr;
                ASSERT_EQ(FT_Get_Glyph(ft.face->glyph, &glyph), 0) << c;
                if (w > 0 && h > 0) {
                    ASSERT_EQ(FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1), 0) << c;
                    const FT_Bitmap& b = reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap;
                    EXPECT_EQ(int(b.width), w) << "bitmap width of '" << char(c) << "'";
                    EXPECT_EQ(int(b.rows), h) << "bitmap rows of '" << char(c) << "'";
                }
                FT_Done_Glyph(glyph);
            }
        }
    }
}
