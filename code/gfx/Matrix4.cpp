// Column-major 4 x 4 matrix helpers.
#include "gfx/Matrix4.h"

#include <cmath>

void identityMatrix4(float m[16])
{
    // The test i % 5 == 0 is true only for indices 0, 5, 10 and 15, which are the four diagonal
    // slots of a column-major 4 x 4.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void multiplyMatrix4(const float a[16], const float b[16], float out[16])
{
    // Element (row r, column c) sits at c * 4 + r.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            // The inner index k walks row r of b and column c of a, so each out element is a dot
            // product of one row of b with one column of a.
            for (int k = 0; k < 4; ++k) sum += b[k * 4 + r] * a[c * 4 + k];
            out[c * 4 + r] = sum;
        }
    }
}

void invertAffineMatrix4(float m[16])
{
    const float kTolerance = 0.001f;
    if (std::fabs(m[3]) > kTolerance || std::fabs(m[7]) > kTolerance ||
        std::fabs(m[11]) > kTolerance || std::fabs(m[15] - 1.0f) > kTolerance) {
        return;
    }
    // 3 x 3 part: a(r, c) = m[c * 4 + r].
    const float a00 = m[0], a10 = m[1], a20 = m[2];
    const float a01 = m[4], a11 = m[5], a21 = m[6];
    const float a02 = m[8], a12 = m[9], a22 = m[10];
    // The three values c00, c01 and c02 are the cofactors of row 0 of the 3 x 3 part, so the
    // determinant below is a cofactor expansion along that row.
    const float c00 = a11 * a22 - a12 * a21;
    const float c01 = -(a10 * a22 - a12 * a20);
    const float c02 = a10 * a21 - a11 * a20;
    const float det = a00 * c00 + a01 * c01 + a02 * c02;
    // Only an exact zero is rejected, so a nearly singular part is still inverted and gives very
    // large entries.
    if (det == 0.0f) {
        return;  // singular: nothing sensible to invert
    }
    const float inv = 1.0f / det;
    float r[9];  // inverse, r[row * 3 + col]
    r[0] = c00 * inv;
    r[1] = -(a01 * a22 - a02 * a21) * inv;
    r[2] = (a01 * a12 - a02 * a11) * inv;
    r[3] = c01 * inv;
    r[4] = (a00 * a22 - a02 * a20) * inv;
    r[5] = -(a00 * a12 - a02 * a10) * inv;
    r[6] = c02 * inv;
    r[7] = -(a00 * a21 - a01 * a20) * inv;
    r[8] = (a00 * a11 - a01 * a10) * inv;
    // The new translation is minus the inverted 3 x 3 times the old one; for example, an identity
    // 3 x 3 part with a translation of (2, 3, 4) becomes (-2, -3, -4).
    const float tx = m[12], ty = m[13], tz = m[14];
    for (int row = 0; row < 3; ++row) {
        // r is indexed row-major while m is column-major, so this loop turns one layout into the
        // other while copying.
        for (int col = 0; col < 3; ++col) m[col * 4 + row] = r[row * 3 + col];
    }
    m[12] = -(r[0] * tx + r[1] * ty + r[2] * tz);
    m[13] = -(r[3] * tx + r[4] * ty + r[5] * tz);
    m[14] = -(r[6] * tx + r[7] * ty + r[8] * tz);
}
