// Textures and the one-entry bind cache.
#include "GfxTestSupport.h"

#include "gfx/PngDecode.h"

#include <gtest/gtest.h>

TEST(Texture, OwnedTextureUploadsRgbaWithLinearClampedSampling)
{
    RecordedGl rec;
    // 4 x 3 pixels at 4 bytes each, all set to 7.
    std::vector<unsigned char> pixels(4 * 3 * 4, 7);
    Texture t(4, 3, pixels.data());
    EXPECT_TRUE(t.owned());
    auto uploads = rec.api.callsNamed("texImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args, (std::vector<double>{GL_TEXTURE_2D, 0, GL_RGBA, 4, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, 1}));
    int linear = 0, clamp = 0;
    for (const GlCall& c : rec.api.callsNamed("texParameteri")) {
        linear += c.args[2] == GL_LINEAR;
        clamp += c.args[2] == GL_CLAMP_TO_EDGE;
    }
    // Minification and magnification filters are both linear, and the S and T wraps both clamp.
    EXPECT_EQ(linear, 2);
    EXPECT_EQ(clamp, 2);
}

TEST(Texture, BindCacheSkipsRepeatedBinds)
{
    RecordedGl rec;
    Texture a(4, 4, nullptr), b(4, 4, nullptr);
    // Clearing the record drops the binds done by the two constructors.
    rec.api.reset();
    a.bind();
    a.bind();
    b.bind();
    a.bind();
    // Of the binds a, a, b, a only the repeated a is skipped, leaving 3.
    EXPECT_EQ(rec.api.countNamed("bindTexture"), 3u);
    a.forceBind();
    EXPECT_EQ(rec.api.countNamed("bindTexture"), 4u);
}

TEST(Texture, ConstructorBindingKeepsTheCacheRight)
{
    RecordedGl rec;
    Texture a(4, 4, nullptr);
    a.bind();  // cached
    // The constructor leaves b bound in GL, so the cache cannot still claim a.
    Texture b(4, 4, nullptr);  // binds b directly
    rec.api.reset();
    a.bind();  // must rebind a: GL has b bound now
    auto binds = rec.api.callsNamed("bindTexture");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].args[1], a.name());
}

TEST(Texture, DeletingAnOwnedTextureInvalidatesTheCache)
{
    RecordedGl rec;
    Texture a(4, 4, nullptr);
    a.bind();
    // Destroying an owned texture resets the cache to -1, so the next bind of a is issued.
    delete new Texture(4, 4, nullptr);
    EXPECT_EQ(boundTexture, -1);
    rec.api.reset();
    a.bind();
    EXPECT_EQ(rec.api.countNamed("bindTexture"), 1u);
}

TEST(Texture, WrappedNameIsNeitherCalledNorDeleted)
{
    RecordedGl rec;
    Texture a(4, 4, nullptr);
    a.bind();
    const int cached = boundTexture;
    rec.api.reset();
    // Wrapping the name 77 makes no GL call on creation or deletion, and the cache keeps its
    // value.
    delete new Texture(GLuint(77));
    EXPECT_TRUE(rec.api.calls.empty());
    EXPECT_EQ(boundTexture, cached);
}

TEST(Texture, UnpremultiplyRestoresStraightAlpha)
{
    // Each channel becomes c x 255 / alpha, truncated: 64 gives 127, 32 gives 63 and 128 gives
    // 255.
    unsigned char pixels[] = {64, 32, 128, 128,   // alpha 128: 64 x 255 / 128 = 127
                              10, 20, 30, 0,      // alpha 0: unchanged
                              10, 20, 30, 255,    // alpha 255: unchanged
                              1, 1, 1, 1};        // alpha 1: 255
    unpremultiplyRGBA(pixels, 4);
    const unsigned char expected[] = {127, 63, 255, 128, 10, 20, 30, 0, 10, 20, 30, 255, 255, 255, 255, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[i], expected[i]) << i;
}
