// The six layout tables (rectangle, pair and picture path for each screen), indexed by id.
#pragma once

constexpr int kLayoutIds = 220;

struct LayoutRectEntry {
    bool present = false;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

struct LayoutPointEntry {
    bool present = false;
    float x = 0.0f, y = 0.0f;
};

// "Small" = device class 1 (1024 x 768), "Large" = device class 0 (1366 x 1024).
extern const LayoutRectEntry kLayoutRectsSmall[kLayoutIds];
extern const LayoutPointEntry kLayoutPointsSmall[kLayoutIds];
extern const char* const kLayoutPathsSmall[kLayoutIds];
extern const LayoutRectEntry kLayoutRectsLarge[kLayoutIds];
extern const LayoutPointEntry kLayoutPointsLarge[kLayoutIds];
extern const char* const kLayoutPathsLarge[kLayoutIds];
