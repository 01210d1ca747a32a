// Subdivision counts of surface patches for chord-height stroking: from the
// tangent angles along the patch edges, with a size limit, or from the
// flatness of sub-patches.
#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_patchcounts.h"
#include "splinemath/bs_sfeval.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// Upper limit for the counts of BSpchnminpl. It belongs to the series 0, 1, 3, 7 and so on made by
// 2c + 1, so ten steps from 0 reach it exactly.
constexpr int32_t kMaxFlatCount = 1023;

// Count of one edge from p to q with the unit tangents tp, tq (in the
// edge's direction of the surface); size > 0 adds the length limit.
int32_t edge_count(const double* p, const double* q, const double* tp, const double* tq, double size) {
    double e[3];
    for (int c = 0; c < 3; ++c)
        e[c] = q[c] - p[c];
    const double L = len3(e);
    // A collapsed edge, as at a pole of the surface, has no chord direction and needs no
    // subdivision.
    if (L < tol(BSTOLDIST)) return 0;
    normalize3(e);
    // Both values are cosines between the chord and an end tangent. The one nearer to zero belongs
    // to the end that bends away more, and the arc estimate is built on it.
    const double d1 = dot3(e, tp), d2 = dot3(e, tq);
    const double d = std::fabs(d2) < std::fabs(d1) ? d2 : d1;
    // Rounds to the nearest count: length 10 with size 4 gives 3.0 and so 3. The cap keeps the
    // conversion to a 32-bit integer in range when size is tiny.
    auto by_size = [&](double len) {
        const double x = len / size + 0.5;
        return x < 1e8 ? static_cast<int32_t>(x) : 100000000;
    };
    double theta = 0.0, R = 0.0;
    bool back = false;
    // Without an arc only the length limit can ask for a subdivision, and it is measured on the
    // chord.
    if (!chord_arc(L, d, &theta, &R, &back)) return size > 0.0 ? by_size(L) : 0;
    // An arc with a radius below the chord height tolerance needs no count for its shape; only its
    // length R * theta matters.
    if (R < tol(BSTOLCHRDHT)) return size > 0.0 ? by_size(R * theta) : 0;
    int32_t cnt = chord_height_count(theta, R);
    if (size > 0.0) cnt = std::max(cnt, by_size(R * theta));
    // The doubling comes last, so it applies to the length limit as well as to the chord height
    // count.
    return back ? 2 * cnt : cnt;
}

bool grid_ok(int32_t nu, int32_t nv, const double* u, const double* v) {
    return nu >= 2 && nv >= 2 && u && v;
}

// Computes two counts, u then v, for each of the (nu - 1)(nv - 1) patches. With all equal to 0, a
// patch whose u count is -1 on entry is skipped and keeps its entries. The maxima cover only the
// patches computed, and an evaluation error leaves the later patches unwritten.
void patch_counts(BSsurface* sf, int32_t nu, int32_t nv, const double* up, const double* vp, int16_t all,
                  double size, int32_t* counts, int32_t* max_u, int32_t* max_v, int32_t* rc) {
    *max_u = *max_v = 0;
    if (!sf || !grid_ok(nu, nv, up, vp) || !counts) {
        *rc = BSINARG;
        return;
    }
    for (int32_t j = 0; j + 1 < nv; ++j)
        for (int32_t i = 0; i + 1 < nu; ++i) {
            // Patches are numbered along u first. With nu = 4, patch i = 2, j = 1 has number 5 and
            // uses counts[10] and counts[11].
            const int32_t p = j * (nu - 1) + i;
            if (!all && counts[2 * p] == -1) continue;
            double pts[12], du[12], dv[12];
            BSsfarrev1(rc, sf, 2, up + i, 2, vp + j, pts, du, dv);
            if (*rc != 0) return;
            for (int k = 0; k < 4; ++k) {
                // edge_count reads its dot products as cosines, so the derivatives must be reduced
                // to unit length.
                normalize3(du + 3 * k);
                normalize3(dv + 3 * k);
            }
            // Corners 0 (i, j), 1 (i+1, j), 2 (i, j+1), 3 (i+1, j+1).
            const int32_t cu = std::max(edge_count(pts, pts + 3, du, du + 3, size),
                                        edge_count(pts + 6, pts + 9, du + 6, du + 9, size));
            // The v edges join corners 0 to 2 and 1 to 3. The larger count is kept so that both
            // opposite edges meet the tolerance.
            const int32_t cv = std::max(edge_count(pts, pts + 6, dv, dv + 6, size),
                                        edge_count(pts + 3, pts + 9, dv + 3, dv + 9, size));
            counts[2 * p] = cu;
            counts[2 * p + 1] = cv;
            *max_u = std::max(*max_u, cu);
            *max_v = std::max(*max_v, cv);
        }
}

// Whether four points are not in one plane within dist_tol.
bool not_flat(const double* a, const double* b, const double* c, const double* d, int32_t* rc) {
    double pts[12];
    for (int k = 0; k < 3; ++k)
        pts[k] = a[k], pts[3 + k] = b[k], pts[6 + k] = c[k], pts[9 + k] = d[k];
    int32_t cls = 0;
    double point[3], vec[3], dev = 0.0;
    BSlsqptlnpl(4, pts, nullptr, 3, &cls, point, vec, &dev, rc);
    // A failed fit also returns false, which looks like flat, so callers must test rc before they
    // use the answer.
    return *rc == 0 && cls == 4;
}

// The test grid of one patch: (n + 1)^2 points at equal steps, rebuilt
// whenever the patch or the number of steps changes.
class TestGrid {
  public:
    // The surface is not part of the comparison, so one TestGrid may serve only one surface.
    bool build(const BSsurface* sf, double u0, double u1, double v0, double v1, int32_t n, int32_t* rc) {
        if (n == n_ && u0 == u0_ && v0 == v0_ && u1 == u1_ && v1 == v1_) return true;
        // Marks the grid as invalid during the rebuild, so that a failure halfway is not taken for
        // a match on the next call.
        n_ = -1;
        const std::size_t m = static_cast<std::size_t>(n) + 1;
        // The arrays get a new size by being destroyed and constructed again in place. Each
        // destruction must be followed directly by its construction, or the member would later be
        // destroyed twice.
        us_.~WorkArray();
        new (&us_) WorkArray<double, 33>(m);
        vs_.~WorkArray();
        new (&vs_) WorkArray<double, 33>(m);
        pts_.~WorkArray();
        new (&pts_) WorkArray<double, 3 * 33 * 33>(3 * m * m);
        if (!us_.ok() || !vs_.ok() || !pts_.ok()) return *rc = BSNOSTKMEMORY, false;
        for (int32_t k = 0; k <= n; ++k) {
            // The last value is set to the end itself, since the step formula may miss it by
            // rounding.
            us_[k] = k == n ? u1 : u0 + (u1 - u0) * k / n;
            vs_[k] = k == n ? v1 : v0 + (v1 - v0) * k / n;
        }
        BSsfarrev0(rc, sf, n + 1, us_.data(), n + 1, vs_.data(), pts_.data());
        if (*rc != 0) return false;
        n_ = n, u0_ = u0, u1_ = u1, v0_ = v0, v1_ = v1;
        return true;
    }
    // The index counts points with u running first, n + 1 to a row. The pointer holds only until
    // the next rebuild.
    const double* point(int32_t index) const { return pts_.data() + 3 * index; }

  private:
    WorkArray<double, 33> us_{0}, vs_{0};
    WorkArray<double, 3 * 33 * 33> pts_{0};
    int32_t n_ = -1;
    double u0_ = 0, u1_ = 0, v0_ = 0, v1_ = 0;
};

} // namespace

extern "C" {

void BSpchnumins(BSsurface* surface, int32_t nu, int32_t nv, const double* u_params, const double* v_params,
                 int16_t all_patches, int32_t* counts, int32_t* max_u, int32_t* max_v, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpchnumins");
    // A size of 0 switches the length limit off.
    patch_counts(surface, nu, nv, u_params, v_params, all_patches, 0.0, counts, max_u, max_v, rc);
}

void BSpchnminsz(BSsurface* surface, int32_t nu, int32_t nv, const double* u_params, const double* v_params,
                 int16_t all_patches, double size, int32_t* counts, int32_t* max_u, int32_t* max_v,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpchnminsz");
    // Written as a negation so that a NaN size is refused as well.
    if (!(size > 0.0)) {
        *max_u = *max_v = 0;
        *rc = BSINARG;
        return;
    }
    patch_counts(surface, nu, nv, u_params, v_params, all_patches, size, counts, max_u, max_v, rc);
}

// Finds one count per u strip and one per v strip, shared by the patches in that strip. Patches
// are visited in turn and start from the counts left by their neighbours, which can only grow.
void BSpchnminpl(BSsurface* surface, int32_t nu, int32_t nv, const double* u_params, const double* v_params,
                 int32_t* u_counts, int32_t* v_counts, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpchnminpl");
    if (!surface || !grid_ok(nu, nv, u_params, v_params) || !u_counts || !v_counts) {
        *rc = BSINARG;
        return;
    }
    // The chord height tolerance is read first and then set as the distance tolerance, together
    // with its square so that the two stay consistent.
    const double ch = tol(BSTOLCHRDHT);
    TolGuard dist(rc, BSTOLDIST, ch);
    if (*rc != 0) return;
    TolGuard sqdist(rc, BSTOLSQDIST, ch * ch);
    if (*rc != 0) return;
    const std::size_t n = static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv);
    WorkArray<double, 3000> grid(3 * n);
    if (!grid.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    BSsfarrev0(rc, surface, nu, u_params, nv, v_params, grid.data());
    if (*rc != 0) return;
    std::fill(u_counts, u_counts + nu - 1, 0);
    std::fill(v_counts, v_counts + nv - 1, 0);
    TestGrid test;
    auto g = [&](int32_t i, int32_t j) { return grid.data() + 3 * (static_cast<std::size_t>(j) * nu + i); };
    for (int32_t j = 0; j + 1 < nv; ++j)
        for (int32_t i = 0; i + 1 < nu; ++i) {
            int32_t a = u_counts[i], b = v_counts[j];
            // Four corners in one plane end the work on this patch, and the strip counts stay as
            // they are.
            const bool curved = not_flat(g(i, j), g(i + 1, j), g(i, j + 1), g(i + 1, j + 1), rc);
            if (*rc != 0) return;
            if (!curved) continue;
            // Inherited counts are tested unchanged first. From (1, 7) the tries are (1, 7), (3,
            // 7) and (7, 7), and after these (15, 7), (7, 15) and (15, 15).
            bool mixed = a != 0 || b != 0, first = true;
            for (;;) {
                // From equal counts c the tries are (2c + 1, c), (c, 2c + 1),
                // (2c + 1, 2c + 1); counts inherited unequal first catch up.
                if (mixed) {
                    if (!first) {
                        int32_t& smaller = a <= b ? a : b;
                        smaller = 2 * smaller + 1;
                        if (a == b) mixed = false;
                    }
                } else if (a == b) {
                    a = 2 * a + 1;
                } else {
                    const int32_t oa = a, ob = b;
                    a = ob;
                    if (ob < oa) b = oa;
                }
                first = false;
                const int32_t m = std::max(a, b);
                // At the limit the clipped counts are accepted without another flatness test,
                // which guarantees that the loop ends.
                if (m > kMaxFlatCount) {
                    a = std::min(a, kMaxFlatCount), b = std::min(b, kMaxFlatCount);
                    break;
                }
                // The grid matches the counts being tested, whatever they
                // were before.
                if (!test.build(surface, u_params[i], u_params[i + 1], v_params[j], v_params[j + 1], m + 1, rc))
                    return;
                // Counts plus one are powers of two, so the finer grid contains the coarser one.
                // For a = 1 and b = 3 there are 4 steps and 5 points to a row, which gives su = 2
                // and sv = 5.
                const int32_t su = (m + 1) / (a + 1), row = m + 2, sv = (m + 1) / (b + 1) * row;
                bool flat = true;
                for (int32_t r = 0; r <= b && flat; ++r)
                    for (int32_t k = 0; k <= a && flat; ++k) {
                        const int32_t c = r * sv + k * su;
                        flat = !not_flat(test.point(c), test.point(c + su), test.point(c + sv),
                                         test.point(c + sv + su), rc);
                        // The flatness answer means nothing after a failed fit, so the error is
                        // checked before it is used.
                        if (*rc != 0) return;
                    }
                if (flat) break;
            }
            u_counts[i] = a;
            v_counts[j] = b;
        }
}

} // extern "C"
