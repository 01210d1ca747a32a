// Merging, sorting and handing out collected intersection hits and overlaps.
#include "splinemath/bs_intresult.h"

#include "core/detail.h"
#include "core/vec.h"
#include "intersect/intersect_detail.h"
#include "splinemath/bs_sort.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// The parameter range of a spline runs from knots[order - 1] to knots[num_poles]: a curve of order
// 4 with 7 poles runs from knots[3] to knots[7].
double range_start(const BScurve* c) { return c->knots[c->order - 1]; }
double range_end(const BScurve* c) { return c->knots[c->num_poles]; }

// Takes pole 0 as the seam. That pole is the curve's start point when the knot vector is clamped
// there.
void seam_point(const BScurve* c, double* p) {
    point_at(c->poles, c->rational ? c->weights : nullptr, 0, p);
}

// Fills tags with indices in the order of their keys and leaves keys in place, so sorted access is
// keys[tags[s]]. An empty list succeeds without touching tags.
bool tagsort(int32_t n, const double* keys, int32_t* tags) {
    if (n < 1) return true;
    int32_t rc = 0;
    BStagsort(&rc, &n, keys, tags);
    return rc == 0;
}

} // namespace

extern "C" {

// Works in stages that must stay in this order: join overlaps, drop hits the joined overlaps
// cover, reconcile hits at the seams of closed curves, drop duplicates, then write hits and
// overlaps out. The input arrays are working storage: joining rewrites the ends in over_pts,
// over_par_a and over_par_b, and the seam stage may rewrite hit_par_a and hit_par_b. Dropped hits
// are only flagged, so their numbers stay valid throughout.
void BScvcv_sort(const BScurve* curve_a, const BScurve* curve_b, int16_t merge_by_point, int16_t swapped, double kt_a,
                 double kt_b, int32_t n_hits, int32_t n_overs, double* hit_pts, double* hit_par_a, double* hit_par_b,
                 double* over_pts, double* over_par_a, double* over_par_b, int32_t pt_buf_size, int32_t over_buf_size,
                 double* pts_buf, double* par1_buf, double* par2_buf, double* over_pts_buf, double* over_par1_buf,
                 double* over_par2_buf, int32_t* n_int, int32_t* n_over, int16_t* pts_alloc, int16_t* over_alloc,
                 double** pts, double** par1, double** par2, double** over_pts_out, double** over_par1,
                 double** over_par2, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvcv_sort");
    *n_int = *n_over = 0;
    *pts_alloc = *over_alloc = 0;
    *pts = *par1 = *par2 = *over_pts_out = *over_par1 = *over_par2 = nullptr;
    if (n_hits < 0 || n_overs < 0) {
        *rc = BSINARG;
        return;
    }
    const bool by_point = merge_by_point != 0;
    double sqtol = BSparameters[BSTOLSQDIST];
    // This is a squared tolerance, so the factor 10 widens the accepted distance by about 3.16
    // when either curve is of higher order than a polyline.
    if (curve_a->order > 2 || curve_b->order > 2) sqtol *= 10.0;
    // About 5.77 times dist_tol. The duplicate sweep stops looking for partners once they are
    // further apart than this along its axis, so the window must not be narrower than the point
    // tolerance above (3.16 dist_tol when BSTOLSQDIST is the square of BSTOLDIST).
    const double window = 10.0 * BSparameters[BSTOLDIST] / std::sqrt(3.0);

    WorkArray<char, 100> keep(static_cast<size_t>(n_hits));
    WorkArray<int32_t, 100> hit_order(static_cast<size_t>(n_hits));
    WorkArray<double, 100> hit_key(static_cast<size_t>(n_hits));
    WorkArray<int32_t, 100> over_order(static_cast<size_t>(n_overs));
    WorkArray<int32_t, 100> over_kept(static_cast<size_t>(n_overs));
    WorkArray<double, 100> over_key(static_cast<size_t>(n_overs));
    if (!keep.ok() || !hit_order.ok() || !hit_key.ok() || !over_order.ok() || !over_kept.ok() || !over_key.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // keep is indexed by hit number, not by sorted position, so the flags survive the later
    // re-sorts of hit_order.
    for (int32_t i = 0; i < n_hits; ++i)
        keep[i] = 1;

    // Join overlaps that continue one another along both curves.
    int32_t kept_overs = 0;
    if (n_overs > 0) {
        for (int32_t i = 0; i < n_overs; ++i)
            over_key[i] = over_par_a[2 * i];
        // Sorting by starting A parameter brings an overlap next to its continuation, so the loop
        // below compares neighbours only.
        tagsort(n_overs, over_key.data(), over_order.data());
        // Two pieces that meet across the seam of B have end parameters a whole range apart. With
        // a range of 0 to 1, an end at 1.0 and a start at 0.0 differ by 1.0, which is not below
        // b_range, so they stay separate.
        const double b_range = range_end(curve_b) - range_start(curve_b);
        int32_t cur = over_order[0];
        over_kept[kept_overs++] = cur;
        for (int32_t s = 1; s < n_overs; ++s) {
            const int32_t nx = over_order[s];
            // The sign of each product tells whether the two overlaps run the same way along that
            // curve. A join needs the same answer on both curves, and a piece with no parameter
            // length gives 0 and is not joined.
            const double pa = (over_par_a[2 * cur + 1] - over_par_a[2 * cur]) * (over_par_a[2 * nx + 1] - over_par_a[2 * nx]);
            const double pb = (over_par_b[2 * cur + 1] - over_par_b[2 * cur]) * (over_par_b[2 * nx + 1] - over_par_b[2 * nx]);
            const bool join = distsq3(over_pts + 6 * nx, over_pts + 6 * cur + 3) < sqtol &&
                              ((pa > 0 && pb > 0) || (pa < 0 && pb < 0)) &&
                              std::fabs(over_par_b[2 * cur + 1] - over_par_b[2 * nx]) < b_range;
            if (join) {
                // cur takes over the far end of nx and remains the open piece, so a chain
                // collapses into its first member: 0 to 0.3 followed by 0.3 to 0.7 becomes 0 to
                // 0.7.
                std::copy(over_pts + 6 * nx + 3, over_pts + 6 * nx + 6, over_pts + 6 * cur + 3);
                over_par_a[2 * cur + 1] = over_par_a[2 * nx + 1];
                over_par_b[2 * cur + 1] = over_par_b[2 * nx + 1];
            } else {
                cur = nx;
                over_kept[kept_overs++] = cur;
            }
        }
    }

    // Hits in A order; drop those inside a kept overlap.
    for (int32_t i = 0; i < n_hits; ++i)
        hit_key[i] = hit_par_a[i];
    tagsort(n_hits, hit_key.data(), hit_order.data());
    for (int32_t s = 0; s < n_hits; ++s) {
        const int32_t h = hit_order[s];
        // over_kept holds the joined pieces, so a hit at a former joint counts as covered. The
        // loop ends at the first overlap that clears the flag.
        for (int32_t o = 0; o < kept_overs && keep[h]; ++o) {
            const int32_t v = over_kept[o];
            // An overlap may run backwards in parameter, hence min and max. Ends 0.6 and 0.2 with
            // kt_a 0.01 cover hits from 0.19 to 0.61.
            const double a0 = std::min(over_par_a[2 * v], over_par_a[2 * v + 1]);
            const double a1 = std::max(over_par_a[2 * v], over_par_a[2 * v + 1]);
            if (hit_par_a[h] < a0 - kt_a || hit_par_a[h] > a1 + kt_a) continue;
            // When merging by point the A range alone decides. Otherwise the hit must also lie in
            // the B range, since one place on A can meet B at several parameters.
            if (!by_point) {
                const double b0 = std::min(over_par_b[2 * v], over_par_b[2 * v + 1]);
                const double b1 = std::max(over_par_b[2 * v], over_par_b[2 * v + 1]);
                if (hit_par_b[h] < b0 - kt_b || hit_par_b[h] > b1 + kt_b) continue;
            }
            keep[h] = 0;
        }
    }
    // Seams of closed curves.
    const BScurve* curves[2] = {curve_a, curve_b};
    double* hit_par[2] = {hit_par_a, hit_par_b};
    const double* over_par[2] = {over_par_a, over_par_b};
    const double kts[2] = {kt_a, kt_b};
    // A closed curve has two parameters for its seam point, so a hit and an overlap end can be the
    // same place and still have escaped the range test above.
    for (int c = 0; c < 2 && kept_overs > 0; ++c) {
        const BScurve* cv = curves[c];
        if (!cv->phy_closed) continue;
        if (by_point) {
            double seam[3];
            seam_point(cv, seam);
            int32_t first = -1;
            // Picks the first surviving hit at the seam in A order. At most this one is dropped
            // per closed curve, and only if an overlap starts or ends at the seam too.
            for (int32_t s = 0; s < n_hits && first < 0; ++s)
                if (keep[hit_order[s]] && distsq3(hit_pts + 3 * hit_order[s], seam) < sqtol) first = hit_order[s];
            if (first < 0) continue;
            for (int32_t o = 0; o < kept_overs; ++o) {
                const int32_t v = over_kept[o];
                if (distsq3(over_pts + 6 * v, seam) < sqtol || distsq3(over_pts + 6 * v + 3, seam) < sqtol) {
                    keep[first] = 0;
                    break;
                }
            }
        } else {
            const double ends[2] = {range_start(cv), range_end(cv)};
            // Here the hit is renumbered, not dropped. If an overlap end p sits at one end of the
            // range and a hit at the same point carries the opposite end, the hit takes over p.
            // With a range of 0 to 1 and an overlap ending at 1.0, a hit at 0.0 becomes 1.0, and
            // the duplicate test below can then match it with another hit at 1.0.
            for (int32_t o = 0; o < kept_overs; ++o)
                for (int e = 0; e < 2; ++e) {
                    const int32_t v = over_kept[o];
                    const double p = over_par[c][2 * v + e];
                    for (int r = 0; r < 2; ++r) {
                        if (std::fabs(p - ends[r]) > kts[c]) continue;
                        for (int32_t h = 0; h < n_hits; ++h)
                            if (keep[h] && distsq3(hit_pts + 3 * h, over_pts + 6 * v + 3 * e) < sqtol &&
                                std::fabs(hit_par[c][h] - ends[1 - r]) <= kts[c])
                                hit_par[c][h] = p;
                    }
                }
        }
    }

    // Duplicates, swept along the axis of the largest extent of the hits.
    int32_t live = 0;
    for (int32_t i = 0; i < n_hits; ++i)
        live += keep[i];
    // A single hit has no partner, and with none left lo and hi would stay unset.
    if (live > 1) {
        double lo[3], hi[3];
        bool first = true;
        for (int32_t i = 0; i < n_hits; ++i) {
            if (!keep[i]) continue;
            for (int k = 0; k < 3; ++k) {
                const double x = hit_pts[3 * i + k];
                lo[k] = first ? x : std::min(lo[k], x);
                hi[k] = first ? x : std::max(hi[k], x);
            }
            first = false;
        }
        // The axis with the widest spread leaves the fewest hits inside the window. On a tie the
        // lower axis stays.
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
        // Dropped hits are sorted along with the others and skipped by their flag in the sweep.
        for (int32_t i = 0; i < n_hits; ++i)
            hit_key[i] = hit_pts[3 * i + axis];
        tagsort(n_hits, hit_key.data(), hit_order.data());
        for (int32_t s = 0; s < n_hits; ++s) {
            const int32_t i = hit_order[s];
            if (!keep[i]) continue;
            // Keys ascend along hit_order, so the first partner beyond the window ends the search
            // for hit i.
            for (int32_t t = s + 1; t < n_hits && hit_key[hit_order[t]] - hit_key[i] <= window; ++t) {
                const int32_t j = hit_order[t];
                if (!keep[j]) continue;
                const bool same = by_point ? distsq3(hit_pts + 3 * i, hit_pts + 3 * j) < sqtol
                                           : std::fabs(hit_par_a[i] - hit_par_a[j]) <= kt_a &&
                                                 std::fabs(hit_par_b[i] - hit_par_b[j]) <= kt_b;
                // The hit that comes first along the axis survives, and a dropped one removes
                // nobody else. Take hits at 0, 2.5 and 5 dist_tol, merged by point with a limit of
                // 3.16 dist_tol: the second falls to the first, while the third is too far from
                // the first and stays.
                if (same) keep[j] = 0;
            }
        }
    }

    // Hand out the hits in the order of the caller's first curve.
    const double* first_par = swapped ? hit_par_b : hit_par_a;
    for (int32_t i = 0; i < n_hits; ++i)
        hit_key[i] = first_par[i];
    tagsort(n_hits, hit_key.data(), hit_order.data());
    int32_t count = 0;
    for (int32_t i = 0; i < n_hits; ++i)
        count += keep[i];
    double *op = nullptr, *o1 = nullptr, *o2 = nullptr;
    // The count must be final before room is made, because it decides between the caller's buffers
    // and new arrays. A count of 0 allocates nothing.
    if (!result_room(count, pt_buf_size, 1, pts_buf, par1_buf, par2_buf, pts_alloc, pts, par1, par2, &op, &o1, &o2)) {
        *rc = BSNOMEMORY;
        return;
    }
    int32_t w = 0;
    for (int32_t s = 0; s < n_hits; ++s) {
        const int32_t h = hit_order[s];
        if (!keep[h]) continue;
        std::copy(hit_pts + 3 * h, hit_pts + 3 * h + 3, op + 3 * w);
        // swapped changes the order of the hits, not the columns: the first output array receives
        // A parameters in either case.
        o1[w] = hit_par_a[h];
        o2[w] = hit_par_b[h];
        ++w;
    }
    *n_int = count;

    // Each overlap needs two points and two parameters per curve. If this fails, *n_int goes back
    // to 0, but hit arrays allocated above stay in pts, par1 and par2 with *pts_alloc set, and
    // remain the caller's to release.
    if (!result_room(kept_overs, over_buf_size, 2, over_pts_buf, over_par1_buf, over_par2_buf, over_alloc,
                     over_pts_out, over_par1, over_par2, &op, &o1, &o2)) {
        *n_int = 0;
        *rc = BSNOMEMORY;
        return;
    }
    const double* first_over = swapped ? over_par_b : over_par_a;
    for (int32_t o = 0; o < kept_overs; ++o) {
        const int32_t v = over_kept[o];
        // Turns each overlap so that it ascends along the caller's first curve. Parameters 0.7 and
        // 0.2 give e0 = 1, so the end at 0.2 is written first. Point and both parameters move
        // together, so the other curve may still descend.
        const int e0 = first_over[2 * v] < first_over[2 * v + 1] ? 0 : 1;
        for (int e = 0; e < 2; ++e) {
            const int src = e == 0 ? e0 : 1 - e0;
            std::copy(over_pts + 6 * v + 3 * src, over_pts + 6 * v + 3 * src + 3, op + 6 * o + 3 * e);
            o1[2 * o + e] = over_par_a[2 * v + src];
            o2[2 * o + e] = over_par_b[2 * v + src];
        }
    }
    *n_over = kept_overs;
}

// Merges two hit lists into one ordered by A parameter. Both inputs must already ascend in A for
// the result to do so, and the output arrays need room for n1 + n2 hits.
void BScvcv_comb(int32_t n1, int32_t n2, int16_t loose, const double* pts1, const double* pts2, const double* a1,
                 const double* b1, const double* a2, const double* b2, int32_t* n_out, double* out_pts, double* out_a,
                 double* out_b, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvcv_comb");
    *n_out = 0;
    if (n1 < 0 || n2 < 0) {
        *rc = BSINARG;
        return;
    }
    double sqtol = BSparameters[BSTOLSQDIST];
    // On squared distances this widens the matching distance a thousandfold.
    if (loose) sqtol *= 1e6;
    auto put = [&](const double* p, double a, double b) {
        std::copy(p, p + 3, out_pts + 3 * *n_out);
        out_a[*n_out] = a;
        out_b[*n_out] = b;
        ++*n_out;
    };
    // With one list empty there is nothing to compare, so the other is copied in its given order.
    if (n1 == 0 || n2 == 0) {
        for (int32_t i = 0; i < n1; ++i)
            put(pts1 + 3 * i, a1[i], b1[i]);
        for (int32_t i = 0; i < n2; ++i)
            put(pts2 + 3 * i, a2[i], b2[i]);
        return;
    }
    WorkArray<char, 100> keep(static_cast<size_t>(n2));
    if (!keep.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t j = 0; j < n2; ++j)
        keep[j] = 1;
    // Only pairs across the two lists are compared. The hit of list 1 stands and its partner in
    // list 2 goes; coincident hits within one list both remain.
    for (int32_t i = 0; i < n1; ++i)
        for (int32_t j = 0; j < n2; ++j)
            if (keep[j] && distsq3(pts1 + 3 * i, pts2 + 3 * j) < sqtol) keep[j] = 0;
    int32_t i = 0;
    for (int32_t j = 0; j < n2; ++j) {
        if (!keep[j]) continue;
        // i carries on from one j to the next, and equal parameters let list 1 go first. Lists
        // 0.1, 0.5 and 0.3 come out as 0.1, 0.3, 0.5.
        for (; i < n1 && a1[i] <= a2[j]; ++i)
            put(pts1 + 3 * i, a1[i], b1[i]);
        put(pts2 + 3 * j, a2[j], b2[j]);
    }
    // Writes what remains of list 1 after the last kept hit of list 2, or all of it when none was
    // kept.
    for (; i < n1; ++i)
        put(pts1 + 3 * i, a1[i], b1[i]);
}

} // extern "C"
