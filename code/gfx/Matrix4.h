// Column-major 4 x 4 float matrix helpers used by the projection and unproject.
#pragma once

// out = b x a (so multiplyMatrix4(modelview, projection, out) gives projection x modelview).
// out may not alias a or b.
void multiplyMatrix4(const float a[16], const float b[16], float out[16]);

// Inverts m in place when its last row (elements 3, 7, 11, 15) is (0, 0, 0, 1) within 0.001
// each: the 3 x 3 part by cofactors, the translation as minus the inverted 3 x 3 times the
// old translation. Any other matrix (or a singular 3 x 3 part) is left unchanged.
void invertAffineMatrix4(float m[16]);

// Fills m with the identity.
void identityMatrix4(float m[16]);
