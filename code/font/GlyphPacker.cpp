// Guillotine packer of glyph rectangles and its node pool.
#include "font/GlyphPacker.h"

#include "font/ZebException.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
PackNode* g_nodes = nullptr;
size_t g_capacity = 0;
size_t g_used = 0;
}  // namespace

void Allocator::reserve(size_t n)
{
    if (g_capacity >= n) {
        return;
    }
    auto* nodes = static_cast<PackNode*>(std::malloc(n * sizeof(PackNode)));
    if (nodes == nullptr) {
        throw ZebException("not enough memory ");
    }
    std::free(g_nodes);
    g_nodes = nodes;
    g_capacity = n;
    g_used = 0;
}

PackNode* Allocator::New()
{
    if (g_used >= g_capacity) {
        // The reservation covers a root and two nodes per glyph, so this cannot happen; should
        // it, the insert fails and the packer grows the texture instead of writing past the pool.
        std::printf("Warning: surpise allocation!!\n");
        return nullptr;
    }
    return new (&g_nodes[g_used++]) PackNode();
}

void Allocator::resetUsed() { g_used = 0; }

void Allocator::release()
{
    std::free(g_nodes);
    g_nodes = nullptr;
    g_capacity = 0;
    g_used = 0;
}

size_t Allocator::used() { return g_used; }
size_t Allocator::capacity() { return g_capacity; }

void PackNode::split(int w, int h)
{
    left = Allocator::New();
    right = Allocator::New();
    if (left == nullptr || right == nullptr) {
        left = right = nullptr;
        return;
    }
    if (width - w < height - h) {
        *left = PackNode{x + w, y, width - w, h, nullptr, nullptr};
        *right = PackNode{x, y + h, width, height - h, nullptr, nullptr};
    } else {
        *left = PackNode{x, y + h, w, height - h, nullptr, nullptr};
        *right = PackNode{x + w, y, width - w, height, nullptr, nullptr};
    }
}

bool PackNode::insert(int w, int h, int& outX, int& outY)
{
    if (w == 0 || h == 0) {
        return true;
    }
    if (left == nullptr && right == nullptr) {
        if (width < w || height < h) {
            return false;
        }
        split(w, h);
        if (left == nullptr) {
            return false;  // pool used up
        }
        outX = x;
        outY = y;
        return true;
    }
    if (left && left->insert(w, h, outX, outY)) {
        return true;
    }
    return right && right->insert(w, h, outX, outY);
}
