// Vertex batching: colour packing, compaction and the early flush of a full batch.
#include "GfxTestSupport.h"

#include "gfx/VertexBuffer.h"

#include <gtest/gtest.h>

TEST(VertexBuffer, PacksColourChannelsTruncatedAndClamped)
{
    struct Case {
        float r, g, b, a;
        uint32_t packed;
    } cases[] = {
        {1, 1, 1, 1, 0xffffffffu},
        {0, 0, 0, 0, 0u},
        {1, 0, 0, 1, 0xff0000ffu},
        {0, 1, 0, 0.5f, 0x7f00ff00u},  // 127.5 truncates to 127
        {0.2f, 0.4f, 0.6f, 0.8f, (uint32_t(0.8f * 255) << 24) | (uint32_t(0.6f * 255) << 16) |
                                     (uint32_t(0.4f * 255) << 8) | uint32_t(0.2f * 255)},
        {2.0f, -1.0f, 0, 1, 0xff0000ffu},  // out of range does not spill into neighbours
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VertexBuffer::packColor(c.r, c.g, c.b, c.a), c.packed) << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
}

TEST(VertexBuffer, FlushDrawsOpenBatchWithOnlyTheArraysItUses)
{
    RecordedGl rec;
    VertexBuffer vb(64);
    vb.flush();  // empty: nothing
    EXPECT_EQ(rec.api.countNamed("drawArrays"), 0u);

    vb.begin(GL_TRIANGLES);
    vb.pos(1, 2);
    vb.pos(3, 4);
    vb.pos(5, 6);
    vb.flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], GL_TRIANGLES);
    EXPECT_EQ(draws[0].args[2], 3);
    EXPECT_EQ(draws[0].positions, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(draws[0].texCoords.empty());
    EXPECT_TRUE(draws[0].colors.empty());
    EXPECT_EQ(vb.numVertices(), 0);
    EXPECT_EQ(vb.writeIndex(), 3);  // the arrays keep their contents

    rec.api.reset();
    vb.begin(GL_TRIANGLE_STRIP);
    vb.setColor(1, 0, 0, 1);
    vb.texCoord(0.5f, 0.25f);
    vb.pos(7, 8);
    vb.flush();
    draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].positions, (std::vector<float>{7, 8}));
    EXPECT_EQ(draws[0].texCoords, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(draws[0].colors, (std::vector<uint32_t>{0xff0000ffu}));
    // All three client states are disabled afterwards.
    EXPECT_EQ(rec.api.countNamed("disableClientState"), 3u);
}

TEST(VertexBuffer, CompactsTheOpenBatchToTheFront)
{
    RecordedGl rec;
    VertexBuffer vb(16);
    vb.begin(GL_TRIANGLES);
    for (int i = 0; i < 12; ++i) vb.pos(float(i), 0);
    vb.flush();
    EXPECT_EQ(vb.writeIndex(), 12);
    rec.api.reset();

    vb.begin(GL_TRIANGLES);
    for (int i = 0; i < 6; ++i) vb.pos(100.0f + float(i), 1);
    // The batch reached the end of the arrays and was moved to the front.
    EXPECT_EQ(vb.startIndex(), 0);
    EXPECT_EQ(vb.writeIndex(), 6);
    vb.flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].positions,
              (std::vector<float>{100, 1, 101, 1, 102, 1, 103, 1, 104, 1, 105, 1}));
}

TEST(VertexBuffer, FullTriangleBatchFlushesEarlyAtAMultipleOfThree)
{
    RecordedGl rec;
    VertexBuffer vb(16);
    vb.begin(GL_TRIANGLES);
    for (int i = 0; i < 42; ++i) vb.pos(float(i), float(-i));
    vb.flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_GE(draws.size(), 2u);
    std::vector<float> all;
    for (const GlCall& d : draws) {
        EXPECT_EQ(int(d.args[2]) % 3, 0) << "triangles split inside a triangle";
        EXPECT_LE(int(d.args[2]), 16);
        all.insert(all.end(), d.positions.begin(), d.positions.end());
    }
    // Every vertex arrives once and in order.
    ASSERT_EQ(all.size(), 84u);
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(all[2 * i], float(i));
        EXPECT_EQ(all[2 * i + 1], float(-i));
    }
}

TEST(VertexBuffer, FullStripRestartsWithItsLastTwoVertices)
{
    RecordedGl rec;
    VertexBuffer vb(10);
    vb.begin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 20; ++i) vb.pos(float(i), 0);
    vb.flush();
    auto draws = rec.api.callsNamed("drawArrays");
    ASSERT_GE(draws.size(), 2u);
    // Each draw after the first starts with the last two vertices of the one before, so the
    // triangles of the strip are all drawn.
    int covered = 0;
    for (size_t k = 0; k < draws.size(); ++k) {
        const auto& p = draws[k].positions;
        if (k > 0) {
            const auto& prev = draws[k - 1].positions;
            EXPECT_EQ(p[0], prev[prev.size() - 4]);
            EXPECT_EQ(p[2], prev[prev.size() - 2]);
        }
        covered += int(p.size() / 2) - 2;
    }
    EXPECT_EQ(covered, 18);  // 20 vertices make 18 strip triangles
    const auto& last = draws.back().positions;
    EXPECT_EQ(last[last.size() - 2], 19.0f);
}
