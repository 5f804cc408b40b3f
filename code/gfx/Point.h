// Plain 2-D and 3-D points in drawing coordinates (points, origin top-left, y down).
#pragma once

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
