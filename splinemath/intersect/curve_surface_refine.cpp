// Refinement of curve/surface candidates into hits: each pair of a curve
// interval and a surface patch gives a Newton start (the chord against the
// bilinear patch, else the patch sample nearest the chord) and one more for
// each further crossing of a twisted patch; refined hits are sorted by curve
// parameter and repeats merged.
#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "intersect/curve_surface.h"
#include "intersect/intersect_detail.h"
#include "intersect/line_patch.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cvsfint.h"
#include "splinemath/bs_normals.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

constexpr double kTangentCos = 0.175;

// Hits of one call: points, parameters and (u, v) in the caller's buffers or
// in working arrays (local up to 400 hits), with one tangential flag each.
struct HitStore {
    // The capacity counts hits, so one hit takes three doubles in p, one in t and two in uv. A
    // capacity of 0 is passed when the hits go straight into the caller's buffers.
    explicit HitStore(int32_t cap)
        : p(3 * static_cast<std::size_t>(cap)), t(cap), uv(2 * static_cast<std::size_t>(cap)) {}
    WorkArray<double, 3 * 400> p;
    WorkArray<double, 400> t;
    WorkArray<double, 2 * 400> uv;
    bool ok() const { return p.ok() && t.ok() && uv.ok(); }
};

} // namespace

namespace splinemath::detail {

// Exchanges two hits in place. The tangential flag is not among the arguments, so the sort has to
// swap it separately to keep it with its hit.
void BScvsfswp1(double* pt1, double* uv1, double* t1, double* pt2, double* uv2, double* t2) {
    for (int c = 0; c < 3; ++c)
        std::swap(pt1[c], pt2[c]);
    std::swap(uv1[0], uv2[0]);
    std::swap(uv1[1], uv2[1]);
    std::swap(*t1, *t2);
}

// Runs Newton from one start and accepts the result only if it converged, differs from the
// previous hit (when first is 0) and still joins curve and surface after clamping. A rejected
// start leaves accepted at 0 with rc 0, though t, uv and point may already be overwritten; callers
// therefore pass a slot beyond their last hit. prev_uv may be null when first is nonzero.
void BSspnpchitr(BScurve* curve, BSsurface* surface, const CvsfRanges& r, double t0, double u0, double v0,
                 double ktol_c, double ktol_s, int16_t first, double prev_t, const double* prev_uv, double* t,
                 double* uv, double* point, double* cosine, int16_t* accepted, int32_t* rc) {
    *accepted = 0;
    int16_t converged = 0;
    cvsf_newton(curve, surface, t0, u0, v0, ktol_c, ktol_s, r.t, r.u, r.v, t, &uv[0], &uv[1], point,
                &converged, rc);
    if (*rc != 0 || !converged) return;
    // A result repeats the previous hit only if t, u and v are all within 1000 tolerances of it; a
    // clear difference in one of them is enough to go on.
    if (!first && std::fabs(*t - prev_t) < 1000.0 * ktol_c &&
        std::fabs(uv[0] - prev_uv[0]) < 1000.0 * ktol_s && std::fabs(uv[1] - prev_uv[1]) < 1000.0 * ktol_s)
        return;
    // The last Newton step may leave a range by less than a tenth of its
    // tolerance; the hit is reported on the range.
    *t = std::clamp(*t, r.t[0], r.t[1]);
    uv[0] = std::clamp(uv[0], r.u[0], r.u[1]);
    uv[1] = std::clamp(uv[1], r.v[0], r.v[1]);
    // d takes the curve point in its first three entries and the first derivative in the last
    // three. Both evaluations use the clamped parameters, so the distance test below judges what
    // is reported.
    double d[6], sp[3], sn[3];
    BScveval(curve, *t, 1, d, rc);
    if (*rc != 0) return;
    BSsfarrevn(rc, surface, 1, &uv[0], 1, &uv[1], sp, sn);
    if (*rc != 0) return;
    // The negated comparison also rejects a distance that is not a number.
    if (!(dist3(d, sp) < BSparameters[BSTOLDIST])) return;
    // A vanishing tangent (a cusp of the curve) counts as tangential.
    *cosine = normalize3(d + 3) ? dot3(d + 3, sn) : 0.0;
    *accepted = 1;
}

// Sorts by parameter and drops repeats in the same double loop, working in place on all four
// arrays. With a small tolerance, parameters 3, 1, 1, 2 become 1, 3, 1, 2 by a swap, then 1, 3, 2
// by dropping the repeat, then 1, 2, 3 in the next round. On return count is the number of hits
// left.
void BSspnpchsrt(double* par, double* uv, double* pts, double ktol_c, int16_t merge_by_dist,
                 int16_t* tangential, int32_t* count, int32_t* rc) {
    *rc = 0;
    int32_t n = *count;
    auto move = [&](int32_t from, int32_t to) {
        std::memcpy(pts + 3 * to, pts + 3 * from, 3 * sizeof(double));
        uv[2 * to] = uv[2 * from];
        uv[2 * to + 1] = uv[2 * from + 1];
        par[to] = par[from];
        tangential[to] = tangential[from];
    };
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n;) {
            // Two tangential hits merge over a tolerance 1000 times wider. It is worked out anew
            // for each pair because a swap may have changed the flag at i.
            const double tl = tangential[i] && tangential[j] ? 1000.0 * ktol_c : ktol_c;
            if (par[j] < par[i] - tl) {
                BScvsfswp1(pts + 3 * i, uv + 2 * i, par + i, pts + 3 * j, uv + 2 * j, par + j);
                std::swap(tangential[i], tangential[j]);
                ++j;
            } else if (std::fabs(par[i] - par[j]) < tl) {
                // The last hit fills the gap and has not been compared with hit i yet, so j stays
                // where it is.
                move(n - 1, j);
                --n;
            } else {
                ++j;
            }
        }
    }
    // Hits at different parameters can still share a place, for instance where the curve crosses
    // itself. Each hit is compared with all those kept so far, so the one with the lowest
    // parameter survives and the order is preserved.
    if (merge_by_dist) {
        const double dt = BSparameters[BSTOLDIST];
        int32_t kept = 0;
        for (int32_t k = 0; k < n; ++k) {
            bool repeat = false;
            for (int32_t e = 0; e < kept && !repeat; ++e)
                repeat = dist3(pts + 3 * e, pts + 3 * k) < dt;
            if (repeat) continue;
            if (kept != k) move(k, kept);
            ++kept;
        }
        n = kept;
    }
    *count = n;
}

// Turns every table entry into Newton starts, collects the accepted hits, then sorts and merges
// them once at the end. The nodes, samples and table must come from the same pass, since the
// entries are indices into them. n_int stays 0 on every error return.
void spnpchint_in(const CvsfRanges& r, BScurve* curve, BSsurface* surface, int32_t nun, const double* cnodes,
                  const double* unodes, const double* vnodes, const double* cv_pts, const double* grid,
                  const double* mids, const double* centres, int32_t** table, int32_t block, int32_t offset,
                  double ktol_c, double ktol_s, int32_t size, double* pts_buf, double* par_buf,
                  double* uv_buf, int16_t merge_by_dist, int32_t* n_int, int16_t* alloc, double** pts,
                  double** par, double** uv, int32_t* rc) {
    *n_int = 0;
    *alloc = 0;
    // Offset counts ints, four to an entry, so block 2 with offset 12 means 203 entries.
    const int64_t entries = 100 * static_cast<int64_t>(block) + offset / 4;
    if (entries < 1) return;
    const double saved = BSparameters[BSTOLCHRDHT];
    // The chord-height tolerance is raised fiftyfold for the patch tests. floor_T reads the raised
    // value, while saved keeps the original one for the nearest-sample test further down.
    TolGuard raise(rc, BSTOLCHRDHT, 50.0 * saved);
    if (!raise.ok()) return;
    const double floor_T = BSparameters[BSTOLCHRDHT];
    // At most four hits an entry (the refinement caps it); room for four.
    const int64_t W = 4 * entries;
    if (W > INT32_MAX / 24) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // The caller's buffers are used directly only if the worst case fits: with size 400, 99
    // entries need 396 slots and go direct, while 100 entries need 400 and use working arrays.
    const bool direct = W < size;
    HitStore store(direct ? 0 : static_cast<int32_t>(W));
    WorkArray<int16_t, 400> tangential(static_cast<std::size_t>(W));
    if (!store.ok() || !tangential.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    double* hp = direct ? pts_buf : store.p.data();
    double* ht = direct ? par_buf : store.t.data();
    double* huv = direct ? uv_buf : store.uv.data();
    int32_t n = 0;
    const int32_t nu1 = nun - 1;
    for (int64_t e = 0; e < entries; ++e) {
        // An entry holds the curve interval in its first int and the patch's u and v indices in
        // its last two; the second int is not needed here.
        const int32_t* en = table[e / 100] + 4 * (e % 100);
        const int32_t ci = en[0], pi = en[2], pj = en[3];
        const double ta = cnodes[ci], tb = cnodes[ci + 1], ua = unodes[pi], ub = unodes[pi + 1];
        const double va = vnodes[pj], vb = vnodes[pj + 1];
        const double* p0 = cv_pts + 3 * ci;
        const double* p1 = p0 + 3;
        const double* m = mids + 3 * ci;
        double quad[12], seg[6], chord_mid[3], corner_mean[3];
        // The grid runs fastest in u, so the corners come as (ua, va), (ub, va), (ua, vb), (ub,
        // vb). With nun 5, patch (2, 1) has corners 7, 8, 12 and 13.
        const int32_t corner[4] = {pj * nun + pi, pj * nun + pi + 1, (pj + 1) * nun + pi,
                                   (pj + 1) * nun + pi + 1};
        for (int k = 0; k < 4; ++k)
            std::memcpy(quad + 3 * k, grid + 3 * static_cast<int64_t>(corner[k]), 3 * sizeof(double));
        std::memcpy(seg, p0, 3 * sizeof(double));
        std::memcpy(seg + 3, p1, 3 * sizeof(double));
        for (int c = 0; c < 3; ++c) {
            chord_mid[c] = 0.5 * (p0[c] + p1[c]);
            corner_mean[c] = 0.25 * (quad[c] + quad[3 + c] + quad[6 + c] + quad[9 + c]);
        }
        // The chord and the bilinear patch only approximate the true shapes. T is the larger of
        // their deviations at the middle, and never less than the raised tolerance.
        const double dc = dist3(m, chord_mid);
        const double ds = dist3(centres + 3 * (static_cast<int64_t>(pj) * nu1 + pi), corner_mean);
        const double T = std::max({dc, ds, floor_T});
        int32_t cnt = 0;
        int16_t clamped = 0;
        double qp[3], a = 0, b = 0, s = 0;
        quadln_on_patch(quad, seg, T, &cnt, qp, &a, &b, &s, &clamped, rc);
        if (*rc != 0) return;
        // The entry's hits stay within the room of four.
        const int32_t entry_end = n + 4;
        // Writes a candidate into slot n and counts it only when accepted. Stopping at entry_end
        // keeps the total within the four slots an entry was given.
        auto refine = [&](double t0, double u0, double v0) {
            if (n >= entry_end) return;
            double cosine = 0.0;
            int16_t accepted = 0;
            BSspnpchitr(curve, surface, r, t0, u0, v0, ktol_c, ktol_s, 1, 0.0, nullptr, ht + n, huv + 2 * n,
                        hp + 3 * n, &cosine, &accepted, rc);
            if (*rc != 0 || !accepted) return;
            const bool tangent = std::fabs(cosine) < kTangentCos;
            tangential[n] = tangent ? 1 : 0;
            ++n;
            if (!tangent) return;
            // A tangential hit may hide a second crossing close by.
            const double cu[4] = {ua, ua, ub, ub}, cv[4] = {va, vb, va, vb};
            const int32_t prev = n - 1;
            // Restarts from the hit's parameter and each patch corner, with first set to 0 so that
            // falling back onto the same hit is refused. The first new hit ends the search and
            // starts no corner search of its own.
            for (int k = 0; k < 4 && n < entry_end; ++k) {
                BSspnpchitr(curve, surface, r, ht[prev], cu[k], cv[k], ktol_c, ktol_s, 0, ht[prev],
                            huv + 2 * prev, ht + n, huv + 2 * n, hp + 3 * n, &cosine, &accepted, rc);
                if (*rc != 0) return;
                if (!accepted) continue;
                tangential[n] = std::fabs(cosine) < kTangentCos ? 1 : 0;
                ++n;
                break;
            }
        };
        // a, b and s are fractions of the cell: with ta 2, tb 4 and s 0.25 Newton starts at t 2.5.
        if (cnt > 0) {
            refine(ta + (tb - ta) * s, ua + (ub - ua) * a, va + (vb - va) * b);
        } else {
            double samples[15];
            // The edge midpoints are listed in the same order as su and sv below, with the centre
            // fifth; k indexes both, so the orders must change together.
            const int edge[4][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}};
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 3; ++c)
                    samples[3 * k + c] = 0.5 * (quad[3 * edge[k][0] + c] + quad[3 * edge[k][1] + c]);
            std::memcpy(samples + 12, corner_mean, 3 * sizeof(double));
            int32_t k = 0, one = 0;
            double dist = 0.0;
            BSmdstptarr(5, samples, 1, chord_mid, &k, &one, &dist, rc);
            if (*rc != 0) return;
            if (dist < 2.0 * saved) {
                const double um = 0.5 * (ua + ub), vm = 0.5 * (va + vb);
                const double su[5] = {um, ua, um, ub, um}, sv[5] = {va, vm, vb, vm, vm};
                refine(0.5 * (ta + tb), su[k], sv[k]);
            }
        }
        if (*rc != 0) return;
        // A chord may cross a twisted patch twice; the closed form above
        // keeps one crossing, so the others get their own starts.
        const double first[3] = {a, b, s};
        int32_t more = 0;
        double ma[2], mb[2], ms[2];
        // Without a first crossing a null pointer is passed, so that no crossing is left out.
        patch_crossings_besides(quad, seg, T, cnt > 0 ? first : nullptr, &more, ma, mb, ms, rc);
        if (*rc != 0) return;
        for (int32_t k = 0; k < more; ++k) {
            refine(ta + (tb - ta) * ms[k], ua + (ub - ua) * ma[k], va + (vb - va) * mb[k]);
            if (*rc != 0) return;
        }
    }
    // Neighbouring cells can refine to the same hit, so repeats are removed only once all entries
    // are done.
    BSspnpchsrt(ht, huv, hp, ktol_c, merge_by_dist, tangential.data(), &n, rc);
    if (*rc != 0) return;
    if (curve->phy_closed && n > 1 && std::fabs(ht[n - 1] - ht[0]) < ktol_c) --n;
    if (!direct) {
        // New blocks depend on the hits kept, not on the room worked in: with size 400, 150
        // entries need 600 working slots, but 20 remaining hits still go into the caller's
        // buffers.
        if (n > size) {
            *alloc = 1;
            *pts = result_doubles(3 * static_cast<int64_t>(n));
            // Each block is requested only if the one before succeeded. The test below checks them
            // in the same order, so it does not read a pointer that was never set.
            if (*pts) *par = result_doubles(n);
            if (*pts && *par) *uv = result_doubles(2 * static_cast<int64_t>(n));
            if (!*pts || !*par || !*uv) {
                *rc = BSNOMEMORY;
                return;
            }
            std::memcpy(*pts, hp, 24 * static_cast<std::size_t>(n));
            std::memcpy(*par, ht, 8 * static_cast<std::size_t>(n));
            std::memcpy(*uv, huv, 16 * static_cast<std::size_t>(n));
        } else if (n > 0) {
            std::memcpy(pts_buf, hp, 24 * static_cast<std::size_t>(n));
            std::memcpy(par_buf, ht, 8 * static_cast<std::size_t>(n));
            std::memcpy(uv_buf, huv, 16 * static_cast<std::size_t>(n));
        }
    }
    *n_int = n;
}

} // namespace splinemath::detail

extern "C" {

// Refines a candidate table supplied by the caller over the full parameter ranges of curve and
// surface, whereas BScvsfnpint calls the inner routine with its own, possibly narrower, ranges.
int32_t BSspnpchint(BScurve* curve, BSsurface* surface, int32_t ncn, int32_t nun, int32_t nvn,
                    const double* cnodes, const double* unodes, const double* vnodes, const double* cv_pts,
                    const double* grid, const double* mids, const double* centres, int32_t** table,
                    int32_t block, int32_t offset, double ktol_c, double ktol_s, int32_t size,
                    double* pts_buf, double* par_buf, double* uv_buf, int16_t merge_by_dist, int32_t* n_int,
                    int16_t* alloc, double** pts, double** par, double** uv, int32_t* rc) {
    (void)ncn;
    (void)nvn;
    *rc = 0;
    *n_int = 0;
    *alloc = 0;
    RcLog log(rc, "BSspnpchint");
    // The valid range runs from knot order - 1 to knot num_poles: with order 4 and 7 poles, from
    // knots[3] to knots[7].
    const CvsfRanges r{{curve->knots[curve->order - 1], curve->knots[curve->num_poles]},
                       {surface->u_knots[surface->u_order - 1], surface->u_knots[surface->u_num_poles]},
                       {surface->v_knots[surface->v_order - 1], surface->v_knots[surface->v_num_poles]}};
    spnpchint_in(r, curve, surface, nun, cnodes, unodes, vnodes, cv_pts, grid, mids, centres, table, block,
                 offset, ktol_c, ktol_s, size, pts_buf, par_buf, uv_buf, merge_by_dist, n_int, alloc, pts,
                 par, uv, rc);
    return *rc;
}

} // extern "C"
