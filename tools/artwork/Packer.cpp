// Artwork generator: MaxRects packing (best short side fit), tried over a few item orders.
#include "Packer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

namespace art {

namespace {

// Rectangle in page pixels with the origin at the top left and y growing down; both packers use it
// for free space and for placements.
struct Rect {
    int x, y, w, h;
};

// True when b lies wholly inside a; shared edges still count as inside.
bool contains(const Rect& a, const Rect& b)
{
    return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

// MaxRects keeps every maximal free rectangle, and these may overlap. Each placement carves every
// free rectangle it touches into up to four strips and then drops the strips that another one
// covers.
class MaxRects {
public:
    explicit MaxRects(int size) { _free.push_back({0, 0, size, size}); }

    // Best short side fit: the item goes at the top left of the free rectangle whose leftover is
    // smallest on its short side, then its long side, then which is topmost and leftmost. Example:
    // a 30×20 item in a free 40×25 leaves dw 10 and dh 5, scoring short 5 and long 10. On false,
    // outX and outY are left unchanged.
    bool insert(int w, int h, int& outX, int& outY)
    {
        int bestShort = INT_MAX, bestLong = INT_MAX;
        Rect best{-1, -1, 0, 0};
        for (const Rect& f : _free) {
            if (f.w < w || f.h < h) continue;
            const int dw = f.w - w, dh = f.h - h;
            const int s = std::min(dw, dh), l = std::max(dw, dh);
            if (s < bestShort || (s == bestShort && l < bestLong) ||
                (s == bestShort && l == bestLong && (f.y < best.y || (f.y == best.y && f.x < best.x)))) {
                bestShort = s;
                bestLong = l;
                best = {f.x, f.y, w, h};
            }
        }
        // best.x stays -1 only when no free rectangle was wide and tall enough.
        if (best.x < 0) return false;
        split(best);
        outX = best.x;
        outY = best.y;
        return true;
    }

private:
    // A free rectangle the used area does not touch is kept as is. Any other is replaced by the
    // strips to the left of, right of, above and below the used area. Each strip spans the full
    // other side of the old rectangle, so the strips overlap.
    void split(const Rect& used)
    {
        std::vector<Rect> next;
        for (const Rect& f : _free) {
            // Rectangles are half open, so one that only meets the used area along an edge counts
            // as untouched.
            if (used.x >= f.x + f.w || used.x + used.w <= f.x || used.y >= f.y + f.h || used.y + used.h <= f.y) {
                next.push_back(f);
                continue;
            }
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w) next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h) next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        // Drop free rectangles contained in another one.
        std::vector<Rect> pruned;
        // When two strips are equal, the one with the lower index survives and the later one is
        // dropped, so duplicates never pile up.
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j) {
                if (i == j) continue;
                if (contains(next[j], next[i]) &&
                    !(contains(next[i], next[j]) && j > i))  // of two equal ones keep the first
                    inside = true;
            }
            if (!inside) pruned.push_back(next[i]);
        }
        _free.swap(pruned);
    }

    std::vector<Rect> _free;
};

// Guillotine packing: each placement splits its free rectangle in two along the shorter leftover
// axis. Keeps rows of equal large pictures aligned where MaxRects drifts.
class Guillotine {
public:
    // Unlike MaxRects, the free rectangles here never overlap: each placement removes one and adds
    // at most two.
    explicit Guillotine(int size) { _free.push_back({0, 0, size, size}); }

    // Uses the same short-then-long leftover score as MaxRects, but a tie goes to the earliest
    // free rectangle in the list, with no position tie-break.
    bool insert(int w, int h, int& outX, int& outY)
    {
        int bestShort = INT_MAX, bestLong = INT_MAX;
        size_t bestIndex = SIZE_MAX;
        for (size_t i = 0; i < _free.size(); ++i) {
            const Rect& f = _free[i];
            if (f.w < w || f.h < h) continue;
            const int dw = f.w - w, dh = f.h - h;
            const int s = std::min(dw, dh), l = std::max(dw, dh);
            if (s < bestShort || (s == bestShort && l < bestLong)) {
                bestShort = s;
                bestLong = l;
                bestIndex = i;
            }
        }
        if (bestIndex == SIZE_MAX) return false;
        // Taken by value because the erase below would leave a reference to the vector element
        // dangling.
        const Rect f = _free[bestIndex];
        _free.erase(_free.begin() + long(bestIndex));
        // Example: a 60×30 item in a free 100×100 gives lw 40 and lh 70. Because lw < lh, right
        // becomes 40×30 at (60,0) and below becomes 100×70 at (0,30).
        const int lw = f.w - w, lh = f.h - h;
        Rect right, below;
        if (lw < lh) {
            right = {f.x + w, f.y, lw, h};
            below = {f.x, f.y + h, f.w, lh};
        } else {
            right = {f.x + w, f.y, lw, f.h};
            below = {f.x, f.y + h, w, lh};
        }
        // A strip is empty when the item exactly fills that side of the free rectangle, and then
        // it is not kept.
        if (right.w > 0 && right.h > 0) _free.push_back(right);
        if (below.w > 0 && below.h > 0) _free.push_back(below);
        outX = f.x;
        outY = f.y;
        return true;
    }

private:
    std::vector<Rect> _free;
};

}  // namespace

// Tries four sort orders, each first with Guillotine and then with MaxRects, and stops at the
// first of these eight attempts that places every item. Each attempt overwrites the positions from
// the one before.
bool packItems(std::vector<PackItem>& items, int size, int gap)
{
    using Less = std::function<bool(const PackItem*, const PackItem*)>;
    // The four orders are height, area, longer side and width, all largest first. Ties fall back
    // to name, so equal inputs always pack the same way.
    const std::vector<Less> orders{
        [](const PackItem* a, const PackItem* b) {
            if (a->h != b->h) return a->h > b->h;
            if (a->w != b->w) return a->w > b->w;
            return a->name < b->name;
        },
        [](const PackItem* a, const PackItem* b) {
            const long aa = long(a->w) * a->h, bb = long(b->w) * b->h;
            if (aa != bb) return aa > bb;
            return a->name < b->name;
        },
        [](const PackItem* a, const PackItem* b) {
            const int am = std::max(a->w, a->h), bm = std::max(b->w, b->h);
            if (am != bm) return am > bm;
            return a->name < b->name;
        },
        [](const PackItem* a, const PackItem* b) {
            if (a->w != b->w) return a->w > b->w;
            if (a->h != b->h) return a->h > b->h;
            return a->name < b->name;
        }};
    // Work in a page shrunk by the edge gap; every item carries the gap on its right and bottom.
    for (const Less& less : orders) {
        std::vector<PackItem*> order;
        for (PackItem& it : items) order.push_back(&it);
        std::sort(order.begin(), order.end(), less);
        for (int method = 0; method < 2; ++method) {
            // Example with size 1024 and gap 2: a 100×50 item takes 102×52 of a 1022 page. Placed
            // at (0,0), it lands at (2,2). Its padded end, at most 1022, leaves 2 pixels to the
            // right and bottom edges. Both packers are built on every pass, but only the one
            // chosen by method is used.
            Guillotine guillotine(size - gap);
            MaxRects maxRects(size - gap);
            bool fits = true;
            for (PackItem* it : order) {
                int x = 0, y = 0;
                const bool placed = method == 0 ? guillotine.insert(it->w + gap, it->h + gap, x, y)
                                                : maxRects.insert(it->w + gap, it->h + gap, x, y);
                // Items placed before the failure keep this attempt's coordinates until a later
                // attempt overwrites them.
                if (!placed) {
                    fits = false;
                    break;
                }
                it->x = x + gap;
                it->y = y + gap;
            }
            if (fits) return true;
        }
    }
    // On failure the items hold the positions from the last attempt, MaxRects with the width
    // order, and some may still be -1.
    return false;
}

}  // namespace art
