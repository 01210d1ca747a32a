// Convex hull of points in a coordinate plane: the angular comparison, the
// angular sort about a centre and the hull built on them.
#include "core/detail.h"
#include "core/scratch.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_vector.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Guards the use of ix and iy as offsets into three-coordinate points: only 0, 1 and 2 pass.
bool plane_index(int32_t i) {
    return i >= 0 && i <= 2;
}

// Each half-axis belongs to the quadrant it opens counterclockwise: (1,0) gives 1, (0,1) gives 2,
// (-1,0) gives 3 and (0,-1) gives 4. The origin would fall through to 4, so BScompare sorts it out
// beforehand.
int quadrant(double x, double y) {
    if (x > 0.0 && y >= 0.0) return 1;
    if (x <= 0.0 && y > 0.0) return 2;
    if (x < 0.0 && y <= 0.0) return 3;
    return 4;
}

double plane_lensq(const double* v, int32_t ix, int32_t iy) {
    return v[ix] * v[ix] + v[iy] * v[iy];
}

} // namespace

extern "C" {

// Ranks two vectors by counterclockwise angle from the positive ix axis: -1 when the first comes
// earlier, 1 when it comes later, 0 for one direction or a zero vector. A bad index also leaves
// order 0 and returns TRUE, so only rc tells it apart.
BSboolean BScompare(int32_t* rc, const double* first, const double* second, const int32_t* ix,
                    const int32_t* iy, int32_t* order) {
    *rc = 0;
    RcLog log(rc, "BScompare");
    *order = 0;
    if (!plane_index(*ix) || !plane_index(*iy)) {
        *rc = BSINARG;
        return TRUE;
    }
    // Without this, rounding noise beside an axis would change the quadrant: (1, -1e-12) would
    // rank last in quadrant 4 instead of first in quadrant 1.
    auto flush = [](double c) { return std::fabs(c) < 1e-10 ? 0.0 : c; };
    const double x1 = flush(first[*ix]), y1 = flush(first[*iy]);
    const double x2 = flush(second[*ix]), y2 = flush(second[*iy]);
    if ((x1 == 0.0 && y1 == 0.0) || (x2 == 0.0 && y2 == 0.0)) return TRUE;
    const int q1 = quadrant(x1, y1), q2 = quadrant(x2, y2);
    if (q2 < q1) {
        *order = 1;
    } else if (q2 > q1) {
        *order = -1;
    } else {
        // Within one quadrant the angles differ by less than a half turn, so the sign of the cross
        // product decides: (2,1) against (1,2) gives 2*2 - 1*1 = 3, hence -1.
        const double c = x1 * y2 - y1 * x2;
        *order = c > 0.0 ? -1 : (c < 0.0 ? 1 : 0);
    }
    return TRUE;
}

// Sorts indices rather than points and writes the survivors to out, which needs room for n points
// and must not overlap points, since those are still read while out is filled.
void BSpolarsrt2(int32_t ix, int32_t iy, int32_t n, const double* points, const double* centre,
                 int32_t* count, double* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpolarsrt2");
    *count = 0;
    if (n < 2) {
        *rc = BSFAIL;
        return;
    }
    if (!plane_index(ix) || !plane_index(iy)) {
        *rc = BSINARG;
        return;
    }
    WorkArray<double, 300> vecs(3 * static_cast<std::size_t>(n));
    WorkArray<int32_t, 100> index(static_cast<std::size_t>(n));
    WorkArray<int16_t, 100> keep(static_cast<std::size_t>(n));
    if (!vecs.ok() || !index.ok() || !keep.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    const double dtol = BSparameters[BSTOLDIST];
    for (int32_t i = 0; i < n; ++i) {
        double* v = &vecs[3 * static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k)
            v[k] = points[3 * static_cast<long>(i) + k] - centre[k];
        index[i] = i;
        // A point within the tolerance of the centre in both plane coordinates has no usable
        // direction and starts as dropped.
        keep[i] = std::fabs(v[ix]) >= dtol || std::fabs(v[iy]) >= dtol;
    }

    // Bubble sort by angle. Points of one direction are ranked kept first,
    // then farther first, and only a kept point eliminates another: a point
    // that is already dropped (at the centre, or behind a farther one) must
    // not knock out a hull point merely because it compares equal to it.
    // Lengths are those in the plane; a third coordinate says nothing about
    // which point of a direction lies on the hull.
    for (int32_t pass = 1; pass <= n; ++pass) {
        bool unsorted = false;
        // Each pass carries the last-ranked entry to the end, so the next one can stop a pair
        // earlier.
        const int32_t pairs = n - pass > 1 ? n - pass : 1;
        for (int32_t j = 0; j < pairs && j + 1 < n; ++j) {
            const int32_t a = index[j], b = index[j + 1];
            const double* va = &vecs[3 * static_cast<std::size_t>(a)];
            const double* vb = &vecs[3 * static_cast<std::size_t>(b)];
            int32_t ord = 0;
            BScompare(rc, va, vb, &ix, &iy, &ord);
            bool swap = false;
            if (ord == 1) {
                swap = true;
            } else if (ord == 0) {
                if (keep[a] && keep[b]) {
                    if (plane_lensq(vb, ix, iy) > plane_lensq(va, ix, iy)) {
                        keep[a] = 0;
                        swap = true;
                    } else {
                        // On equal lengths the earlier entry stays, so one copy of a duplicate
                        // point survives.
                        keep[b] = 0;
                    }
                } else if (!keep[a] && keep[b]) {
                    swap = true;
                }
            }
            if (swap) {
                index[j] = b;
                index[j + 1] = a;
                unsorted = true;
            }
        }
        if (!unsorted) break;
    }

    int32_t c = 0;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = index[j];
        if (!keep[i]) continue;
        // Copies the original coordinates, not the differences from the centre, which lets
        // BSgraham compare its input and output exactly.
        std::memcpy(out + 3 * static_cast<long>(c), points + 3 * static_cast<long>(i), 3 * sizeof(double));
        ++c;
    }
    *count = c;
    // The count and the surviving points are still delivered with this failure.
    if (c < 3) *rc = BSFAIL;
}

// Repeats sorting about the box centre and removing one non-convex point until neither changes
// anything. The hull comes back closed, its first point repeated at the end, so it needs room for
// n + 1 points. Points on one line fail: (0,0), (1,0), (2,0) lose the middle one at the centre,
// and two are too few.
BSboolean BSgraham(int32_t* rc, const int32_t* ix, const int32_t* iy, const int32_t* n, const double* points,
                   int32_t* m, double* hull) {
    *rc = 0;
    RcLog log(rc, "BSgraham");
    if (!plane_index(*ix) || !plane_index(*iy)) {
        *rc = BSINARG;
        return FALSE;
    }
    if (*n < 1) {
        *rc = BSFAIL;
        return FALSE;
    }
    const long np = *n;
    ScratchArray<double> work(6 * np);
    if (!work.get()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    double* W = work.get();
    // W holds the current candidates and S their sorted copy; the caller's points stay untouched.
    double* S = W + 3 * np;
    std::memcpy(W, points, 3 * np * sizeof(double));
    int32_t c = *n;

    for (;;) {
        double lo[3], hi[3], centre[3];
        BSbx2(rc, &c, W, nullptr, lo, hi);
        for (int k = 0; k < 3; ++k)
            centre[k] = (lo[k] + hi[k]) / 2.0;
        int32_t k = 0;
        BSpolarsrt2(*ix, *iy, c, W, centre, &k, S, rc);
        if (*rc != 0) return FALSE;
        if (k < 3) {
            *rc = BSFAIL;
            return FALSE;
        }
        // Sort again until it stands: dropping points can move the centre.
        bool same = k == c;
        for (long i = 0; same && i < 3L * k; ++i)
            same = S[i] == W[i];
        if (!same) {
            std::memcpy(W, S, 3 * static_cast<std::size_t>(k) * sizeof(double));
            c = k;
            continue;
        }

        int32_t removed = -1;
        // The modulo closes the ring, so every point is tested once as the middle one. For (3,2),
        // (4,4), (0,4), (0,0), (4,0), the step d = 5 tests (4,0), (3,2), (4,4), which turns right,
        // and removes index 0.
        for (int32_t d = 1; d <= k; ++d) {
            const double* p0 = S + 3L * (d - 1);
            const double* p1 = S + 3L * (d % k);
            const double* p2 = S + 3L * ((d + 1) % k);
            int32_t side = 0;
            BSlftorrght(rc, p0, p1, p2, ix, iy, &side);
            // A degenerate triple is no error here: its middle point is removed like any other
            // whose side is not 1.
            if (*rc == BSDEGEN) {
                *rc = 0;
                side = 0;
            } else if (*rc != 0) {
                return FALSE;
            }
            if (side != 1) {
                removed = d % k;
                break;
            }
        }
        if (removed < 0) {
            std::memcpy(hull, S, 3 * static_cast<std::size_t>(k) * sizeof(double));
            std::memcpy(hull + 3L * k, S, 3 * sizeof(double));
            *m = k + 1;
            return TRUE;
        }
        // Only one point goes per round, because its removal changes the neighbours' triples and
        // possibly the box centre.
        long w = 0;
        for (int32_t i = 0; i < k; ++i) {
            if (i == removed) continue;
            std::memcpy(W + 3 * w, S + 3L * i, 3 * sizeof(double));
            ++w;
        }
        c = k - 1;
    }
}

} // extern "C"
