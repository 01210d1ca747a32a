// Test support: a range tree whose levels are released at scope exit, and a
// query of a whole tree into a sorted vector.
#pragma once

#include <splinemath.h>

#include <algorithm>
#include <vector>

namespace splinemath_test {

struct HeldTree {
    int32_t num_levels = -1;
    int32_t counts[20] = {};
    BSrangenode* levels[20] = {};
    HeldTree() = default;
    HeldTree(const HeldTree&) = delete;
    HeldTree& operator=(const HeldTree&) = delete;
    ~HeldTree() {
        for (auto* l : levels)
            if (l) BSdbgfree(l);
    }
};

struct QueryResult {
    std::vector<int32_t> first, second;
    int32_t rc = 0;
};

// Whole-tree query; grid trees (grid true) also give their second indices.
inline QueryResult query_all(HeldTree& t, const double box[6], bool grid = false) {
    QueryResult r;
    auto* l1 = static_cast<int32_t*>(BSdbgalloc(200 * sizeof(int32_t)));
    auto* l2 = static_cast<int32_t*>(BSdbgalloc(200 * sizeof(int32_t)));
    int32_t count = 0;
    if (!l1 || !l2) {
        if (l1) BSdbgfree(l1);
        if (l2) BSdbgfree(l2);
        r.rc = -13;
        return r;
    }
    if (grid)
        BScmp_rng(box, t.num_levels, t.levels, 0, &count, &l1, &l2, &r.rc);
    else
        BScvcmp_rng(box, t.num_levels, t.levels, 0, &count, &l1, &r.rc);
    r.first.assign(l1, l1 + count);
    if (grid) r.second.assign(l2, l2 + count);
    BSdbgfree(l1);
    BSdbgfree(l2);
    return r;
}

} // namespace splinemath_test
