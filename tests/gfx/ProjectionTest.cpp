// Projection, unproject and the matrix helpers.
#include "GfxTestSupport.h"

#include "gfx/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Column-major translation, scale and a rotation about z.
void affine(float m[16], float angle, float sx, float sy, float sz, float tx, float ty, float tz)
{
    // Starting from identity keeps the z axis and the bottom row (0, 0, 0, 1) intact.
    identityMatrix4(m);
    m[0] = std::cos(angle) * sx;
    m[1] = std::sin(angle) * sx;
    m[4] = -std::sin(angle) * sy;
    m[5] = std::cos(angle) * sy;
    m[10] = sz;
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
}
}  // namespace

TEST(Projection, OrthoLoadsTheScreenMatrixAndIdentity)
{
    RecordedGl rec(1024, 768);
    // At scale 2 the viewport covers 2048 x 1536 device pixels, while the projection stays in 1024
    // x 768 points.
    screenScale = 2.0f;
    // Clearing the record here leaves only the calls made by resetViewport.
    rec.api.reset();
    rec.graphics->resetViewport();
    auto vp = rec.api.callsNamed("viewport");
    ASSERT_EQ(vp.size(), 1u);
    EXPECT_EQ(vp[0].args, (std::vector<double>{0, 0, 2048, 1536}));
    const float* p = rec.graphics->projection();
    // x from 0 to 1024 maps to -1 to 1; y is flipped, so 0 maps to 1 and 768 to -1.
    const float expected[16] = {2.0f / 1024, 0, 0, 0, 0, -2.0f / 768, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
    auto loads = rec.api.callsNamed("loadMatrixf");
    // The first load is the projection and the second the modelview, matching the matrixMode order
    // checked below.
    ASSERT_EQ(loads.size(), 2u);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(float(loads[0].args[size_t(i)]), expected[i]);
    auto modes = rec.api.callsNamed("matrixMode");
    EXPECT_EQ(modes[0].args[0], GL_PROJECTION);
    EXPECT_EQ(modes[1].args[0], GL_MODELVIEW);
}

TEST(Projection, ScreenToWorldReturnsTheTouchPoint)
{
    RecordedGl rec(1024, 768);
    const Point touches[] = {{0, 0}, {1024, 768}, {100.5f, 700.25f}, {512, 1}};
    for (Point t : touches) {
        const Point w = rec.graphics->screenToWorld(t);
        EXPECT_NEAR(w.x, t.x, 1e-3);
        EXPECT_NEAR(w.y, t.y, 1e-3);
    }
}

TEST(Projection, MultiplyComputesBTimesA)
{
    float a[16], b[16], out[16];
    affine(a, 0, 1, 1, 1, 5, 0, 0);    // translate x by 5
    affine(b, 0, 2, 2, 2, 0, 0, 0);    // scale by 2
    // With a moving x by 5 and b doubling, b x a gives 10; swapping the arguments gives 5.
    multiplyMatrix4(a, b, out);        // b x a: translate first, then scale
    EXPECT_FLOAT_EQ(out[12], 10.0f);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    multiplyMatrix4(b, a, out);        // a x b: scale, then translate
    EXPECT_FLOAT_EQ(out[12], 5.0f);
}

TEST(Projection, AffineInverseRoundTrips)
{
    // Each row is angle, sx, sy, sz, tx, ty, tz, with a negative scale in the last.
    const float params[][7] = {
        {0.3f, 2, 3, 1, 10, -4, 2},
        {-1.2f, 0.5f, 0.25f, 4, 0, 0, 0},
        {0, -2, 1, 1, 1000, 500, -1},
    };
    for (const auto& q : params) {
        float m[16], inv[16], product[16];
        affine(m, q[0], q[1], q[2], q[3], q[4], q[5], q[6]);
        std::copy(m, m + 16, inv);
        invertAffineMatrix4(inv);
        multiplyMatrix4(m, inv, product);
        // The indices with i % 5 == 0 are 0, 5, 10 and 15, the diagonal.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5) << i;
    }
}

TEST(Projection, NonAffineMatrixIsLeftUnchanged)
{
    float m[16];
    affine(m, 0.5f, 2, 2, 2, 1, 2, 3);
    // A bottom-right 0.5 makes the matrix non-affine, and the exact comparison requires it to be
    // left untouched, bit for bit.
    m[15] = 0.5f;
    float before[16];
    std::copy(m, m + 16, before);
    invertAffineMatrix4(m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], before[i]);
}

TEST(Projection, UnprojectInvertsTheRenderTargetProjectionToo)
{
    RecordedGl rec(200, 100);
    // A y-up ortho, as used for a render target; unproject must invert this projection rather than
    // the screen one.
    rec.graphics->ortho(0, 200, 0, 100);  // y up, as a render target
    const Point3 p = rec.graphics->unproject(50, 25, 0.5f);
    EXPECT_NEAR(p.x, 50, 1e-3);
    EXPECT_NEAR(p.y, 25, 1e-3);
}
