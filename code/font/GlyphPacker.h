// Guillotine rectangle packer for the glyph texture, with its node pool.
#pragma once

#include <cstddef>

struct PackNode {
    int x = 0, y = 0, width = 0, height = 0;
    PackNode* left = nullptr;
    PackNode* right = nullptr;

    // Places a w x h rectangle; on success x, y receive its top-left corner. A rectangle with
    // width or height 0 succeeds without a place.
    bool insert(int w, int h, int& outX, int& outY);
    void split(int w, int h);
};

// The global pool the packer takes its nodes from.
class Allocator {
public:
    // Makes room for n nodes (does nothing when the capacity is at least n); used count 0.
    static void reserve(size_t n);
    // The next node of the pool; nullptr (with a warning) when the pool is used up.
    static PackNode* New();
    static void resetUsed();
    static void release();
    static size_t used();
    static size_t capacity();
};
