// Ordering points along a line and the same-side test against a line.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_sort.h"

#include <cmath>

using namespace splinemath::detail;

extern "C" {

// Sorts on a single coordinate, the one in which direction has its largest absolute component:
// direction (1, -3, 2) picks c = 1, so the keys are the y values. The sign of that component plays
// no part, so tags lists the point indices by ascending coordinate. The points themselves stay in
// place.
void BSsrtptslnv(int32_t n, const double* points, BSboolean weighted, const double* weights,
                 const double* direction, int32_t* tags, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsrtptslnv");
    if (n < 2) {
        *rc = -2;
        return;
    }
    int c = 0;
    if (std::fabs(direction[1]) > std::fabs(direction[0])) c = 1;
    if (std::fabs(direction[2]) > std::fabs(direction[c])) c = 2;

    WorkArray<double, 500> keys(static_cast<size_t>(n));
    if (!keys.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        // Weighted points are stored multiplied by their weight, so the division recovers the true
        // coordinate before keys are compared.
        const double v = points[3 * static_cast<int64_t>(i) + c];
        keys[i] = weighted ? v / weights[i] : v;
    }
    BStagsort(rc, &n, keys.data(), tags);
}

// Derives the line's direction from the points, then leaves the ordering to BSsrtptslnv. The first
// point farther from point 0 than the distance tolerance supplies the direction, which keeps
// near-duplicates from giving a meaningless one.
void BSsortptsln(int32_t n, BSboolean weighted, const double* points, const double* weights, int32_t* tags,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsortptsln");
    if (n < 2) {
        *rc = -2;
        return;
    }
    const double* w = weighted ? weights : nullptr;
    double p0[3], pi[3];
    point_at(points, w, 0, p0);
    int32_t i = 1;
    for (; i < n; ++i) {
        point_at(points, w, i, pi);
        if (distsq3(pi, p0) > BSparameters[BSTOLSQDIST]) break;
    }
    // No point is clear of point 0, so point 1 is taken and norvec decides whether the difference
    // still gives a direction.
    if (i >= n) {
        i = 1;
        point_at(points, w, i, pi);
    }
    double dir[3];
    sub3(dir, p0, pi);
    if (!norvec(rc, dir)) return;
    BSsrtptslnv(n, points, weighted, weights, dir, tags, rc);
}

// Crosses the line's direction with the offset to each point and compares the result with that of
// points[0]; a positive dot product means the same side. A later point on the line gives a zero
// product and so FALSE, while a single point gives TRUE.
BSboolean BSssln(int32_t* rc, const double* p0, const double* p1, const int32_t* n,
                 const double* const* points) {
    *rc = 0;
    RcLog log(rc, "BSssln");
    // Without a first point there is no side to compare with.
    if (*n < 1) {
        *rc = -2;
        return FALSE;
    }
    double l[3], d[3], n0[3], ni[3];
    sub3(l, p1, p0);
    sub3(d, p0, points[0]);
    cross3(l, d, n0);
    BSboolean same = TRUE;
    for (int32_t i = 1; i < *n && same; ++i) {
        sub3(d, p0, points[i]);
        cross3(l, d, ni);
        same = dot3(n0, ni) > 0.0 ? TRUE : FALSE;
    }
    return same;
}

} // extern "C"
