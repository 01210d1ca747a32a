// A region as disjoint rectangles: the clip of DCs and the update regions
// of windows. Small by nature (a few windows overlap), so plain lists.
#pragma once

#include "sorrelin/gdi/types.h"

#include <algorithm>
#include <vector>

namespace sorrelin_gdi {

// Holds an area as a list of rectangles that share no pixel; left and top edges belong to a
// rectangle, right and bottom edges do not. Uniting first cuts the new rectangle out of the list
// and then appends it, which keeps the pieces disjoint, and intersecting disjoint lists keeps them
// so too. Each cut by a single rectangle builds a new list and swaps it in last, so an allocation
// that throws midway leaves the old list in place.
inline bool rect_empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline RECT rect_and(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

class Region {
  public:
    Region() = default;
    explicit Region(const RECT& r) {
        if (!rect_empty(r)) rects_.push_back(r);
    }
    const std::vector<RECT>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    void clear() { rects_.clear(); }

    // The result can cover pixels the region lacks, so it serves for quick rejection while
    // contains gives the exact answer.
    RECT box() const {
        if (rects_.empty()) return RECT{0, 0, 0, 0};
        RECT b = rects_[0];
        for (const RECT& r : rects_)
            b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                     std::max(b.bottom, r.bottom)};
        return b;
    }

    void intersect(const RECT& c) {
        std::vector<RECT> out;
        for (const RECT& r : rects_) {
            const RECT i = rect_and(r, c);
            if (!rect_empty(i)) out.push_back(i);
        }
        rects_.swap(out);
    }

    void intersect(const Region& other) {
        std::vector<RECT> out;
        for (const RECT& r : rects_)
            for (const RECT& c : other.rects_) {
                const RECT i = rect_and(r, c);
                if (!rect_empty(i)) out.push_back(i);
            }
        rects_.swap(out);
    }

    void subtract(const RECT& c) {
        std::vector<RECT> out;
        for (const RECT& r : rects_) {
            const RECT i = rect_and(r, c);
            if (rect_empty(i)) {
                out.push_back(r);
                continue;
            }
            // What is left of r is up to four pieces: full-width bands above and below the hole,
            // then left and right parts only as tall as the hole, so no corner is counted twice.
            // Cutting (3,3,6,6) from (0,0,10,10) leaves (0,0,10,3), (0,6,10,10), (0,3,3,6) and
            // (6,3,10,6), 91 pixels of 100.
            if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
            if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
            if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
            if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
        }
        rects_.swap(out);
    }

    void subtract(const Region& other) {
        for (const RECT& c : other.rects_)
            subtract(c);
    }

    void unite(const RECT& r) {
        if (rect_empty(r)) return;
        subtract(r);
        rects_.push_back(r);
    }

    void unite(const Region& other) {
        for (const RECT& r : other.rects_)
            unite(r);
    }

    void offset(LONG dx, LONG dy) {
        for (RECT& r : rects_)
            r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }

    bool contains(LONG x, LONG y) const {
        for (const RECT& r : rects_)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    }

  private:
    std::vector<RECT> rects_;
};

} // namespace sorrelin_gdi
