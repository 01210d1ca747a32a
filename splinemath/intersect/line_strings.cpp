// Intersection of two-pole lines, line strings and point-like curves.
#include "splinemath/bs_linestrings.h"

#include "core/detail.h"
#include "core/knot_checks.h"
#include "core/vec.h"
#include "intersect/intersect_detail.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_intresult.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_rangetree.h"
#include "splinemath/bs_segments.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// Capacity of the working lists at the start and the amount added by each growth. BSlslsmem
// recomputes the capacity from this and the block count, so the local arrays in BSlsls_int and the
// step in grow must stay in line with it.
constexpr int32_t kBlock = 100;

double sq(double x) { return x * x; }

// Foot of q on the segment first..second into slot k of points; whether it
// lies within endpt_tol of q (close: within dist_tol). -6 for a segment
// shorter than basis_tol.
int32_t end_projection(const double* q, const double* first, const double* second, double* foot, double* t,
                       bool* found, bool* close) {
    double d[3], dq[3];
    sub3(d, first, second);
    sub3(dq, first, q);
    const double dd = lensq3(d);
    // Returns before t, found and close are written, so the caller must look at the code before
    // using them.
    if (dd < sq(BSparameters[BSTOLBASIS])) return BSDEGEN;
    *t = std::clamp(dot3(dq, d) / dd, 0.0, 1.0);
    // A q beyond an end is measured to that pole: on a segment from 0 to 4, q = 5 gives 20 / 16 =
    // 1.25, clamped to 1, so the foot is 4 and the distance 1.
    for (int c = 0; c < 3; ++c)
        foot[c] = first[c] + *t * d[c];
    const double e = distsq3(foot, q);
    *found = e < sq(BSparameters[BSTOLENDPT]);
    *close = *found && e < BSparameters[BSTOLSQDIST];
    return 0;
}

// Records the coincidence in slot k unless it repeats slot 0.
void end_add(int32_t* k, double* points, double* fa, double* fb, double a, double b) {
    // The caller has already put the point into slot k. A repeat leaves its data in slot 1 but
    // does not count it, so the next candidate overwrites it. k must be 0 or 1 on entry.
    fa[*k] = a;
    fb[*k] = b;
    if (*k >= 1 && distsq3(points + 3, points) < BSparameters[BSTOLSQDIST]) return;
    ++*k;
}

// Parameter of a fraction along the segment from pole i to pole i + 1 of an
// order-2 curve: the rational map is inverted for a rational curve.
double segment_param(const BScurve* cv, int32_t i, double f) {
    return segment_parameter(cv->knots, cv->rational ? cv->weights : nullptr, i, f);
}

void copy_pt(const double* from, double* to) { std::copy(from, from + 3, to); }

// Grows one list of n entries of (3 per points, per parameters each) to
// capacity cap + 100; the old arrays are freed unless they were working storage.
bool grow(int32_t n, int32_t cap, int per, int32_t* blocks, double** p, double** a, double** b) {
    // Widened to 64 bits before the sum and the products below, so that they cannot overflow
    // int32_t.
    const int64_t room = static_cast<int64_t>(cap) + kBlock;
    double* np = result_doubles(3 * per * room);
    double* na = result_doubles(per * room);
    double* nb = result_doubles(per * room);
    if (!np || !na || !nb) {
        // All three arrays are obtained before anything is replaced, so on failure the old lists
        // and the block count still hold and the caller's cleanup works unchanged.
        for (double* x : {np, na, nb})
            if (x) BSdbgfree(x);
        return false;
    }
    std::copy(*p, *p + 3 * per * static_cast<int64_t>(n), np);
    std::copy(*a, *a + per * static_cast<int64_t>(n), na);
    std::copy(*b, *b + per * static_cast<int64_t>(n), nb);
    // A block count of 0 means the lists are still the caller's local arrays, which must not be
    // freed.
    if (*blocks > 0) {
        BSdbgfree(*p);
        BSdbgfree(*a);
        BSdbgfree(*b);
    }
    *p = np;
    *a = na;
    *b = nb;
    // Raises the capacity that BSlslsmem computes next time and marks the lists as allocated for
    // the cleanup in BSlsls_int.
    ++*blocks;
    return true;
}

} // namespace

extern "C" {

// Projects the ends of b onto a, then the ends of a onto b, and stops at two coincidences. For a
// from 0 to 4 and b from 2 to 6, b0 gives fractions (0.5, 0) and a1 gives (1, 0.5): the common
// piece 2..4. Two results come out in ascending frac_a. close reports that some tested end lay
// within the tighter distance tolerance, even if its coincidence was dropped as a repeat.
void BSlnendpt(const double* a0, const double* a1, const double* b0, const double* b1, int32_t* k, double* points,
               double* frac_a, double* frac_b, int16_t* close, int32_t* rc) {
    *rc = 0;
    *k = 0;
    *close = 0;
    RcLog log(rc, "BSlnendpt");
    double t = 0;
    bool found = false, near = false;
    // The foot goes straight into slot k of points, so this may run only while k is below 2.
    auto step = [&](const double* q, const double* f, const double* s) {
        *rc = end_projection(q, f, s, points + 3 * *k, &t, &found, &near);
        if (near) *close = 1;
        return *rc == 0;
    };
    if (!step(b0, a0, a1)) return;
    if (found) end_add(k, points, frac_a, frac_b, t, 0.0);
    if (!step(b1, a0, a1)) return;
    if (found) end_add(k, points, frac_a, frac_b, t, 1.0);
    // Both ends of b fell on the same spot of a, for instance both clamped to one end. That is a
    // single contact and not a piece of positive length, and the ends of a are not tried.
    if (*k == 2 && frac_a[0] == frac_a[1]) {
        *k = 1;
        return;
    }
    // Here the roles are swapped: the fraction on a is exactly 0 or 1 and the projection gives the
    // one on b. The loop still tries a1 when the pair found with a0 has collapsed to one.
    for (int e = 0; e < 2 && *k < 2; ++e) {
        if (!step(e == 0 ? a0 : a1, b0, b1)) return;
        if (found) end_add(k, points, frac_a, frac_b, e, t);
        if (*k == 2 && (frac_a[0] == frac_a[1] || frac_b[0] == frac_b[1])) *k = 1;
    }
    // Point and both fractions move together. A b running against a, from 3 to 1 on a = 0..4, ends
    // with frac_a 0.25, 0.75 and frac_b 1, 0.
    if (*k == 2 && frac_a[0] > frac_a[1]) {
        for (int c = 0; c < 3; ++c)
            std::swap(points[c], points[3 + c]);
        std::swap(frac_a[0], frac_a[1]);
        std::swap(frac_b[0], frac_b[1]);
    }
}

// Intersects two single segments and reports at most one point or one overlap, never both. k
// counts the distinct points found: one is an intersection, two bound an overlap. The results go
// to the caller's buffers or to allocated arrays, as the alloc flags tell.
void BSlnln_int(const double* line1, const double* line2, const double* knots1, const double* knots2,
                int32_t pt_buf_size, int32_t over_buf_size, double* pts_buf, double* par1_buf, double* par2_buf,
                double* over_pts_buf, double* over_par1_buf, double* over_par2_buf, int32_t* n_int, int32_t* n_over,
                int16_t* pts_alloc, int16_t* over_alloc, double** pts, double** par1, double** par2,
                double** over_pts, double** over_par1, double** over_par2, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSlnln_int");
    *n_int = *n_over = 0;
    *pts_alloc = *over_alloc = 0;
    *pts = *par1 = *par2 = *over_pts = *over_par1 = *over_par2 = nullptr;
    int32_t k = 0;
    double cp[6], fa[2], fb[2];
    int16_t close = 0;
    // This switch turns on the endpoint tests; without them k stays 0 and the crossing below
    // decides alone.
    if (BSiparameters[2] != 0) {
        BSlnendpt(line1, line1 + 3, line2, line2 + 3, &k, cp, fa, fb, &close, rc);
        if (*rc) return;
    }
    if (k < 2) {
        int32_t n = 0;
        double xp[6], xa[2], xb[2];
        BSxlnlnopt(line1, line2, 0, &n, xp, xa, xb, rc);
        if (*rc) return;
        if (n > 0) {
            // A crossing near the endpoint coincidence replaces it in slot 0. One further away
            // takes slot 1, and the two points then count as an overlap.
            const int32_t slot = k == 1 && distsq3(xp, cp) < BSparameters[BSTOLSQDIST] ? 0 : k;
            copy_pt(xp, cp + 3 * slot);
            fa[slot] = xa[0];
            fb[slot] = xb[0];
            k = slot + 1;
        } else if (k == 1 && !close) {
            // The endpoint lay within the endpoint tolerance but not the distance tolerance, and
            // no crossing confirms it, so it is dropped.
            k = 0;
        }
    }
    // Fractions map linearly onto the span between the second and third knot: 0.25 on the span
    // 2..6 gives 3.
    auto u1 = [&](double f) { return knots1[1] + (knots1[2] - knots1[1]) * f; };
    auto u2 = [&](double f) { return knots2[1] + (knots2[2] - knots2[1]) * f; };
    double *op = nullptr, *o1 = nullptr, *o2 = nullptr;
    if (k == 1) {
        if (!result_room(1, pt_buf_size, 1, pts_buf, par1_buf, par2_buf, pts_alloc, pts, par1, par2, &op, &o1, &o2)) {
            *rc = BSNOMEMORY;
            return;
        }
        copy_pt(cp, op);
        o1[0] = u1(fa[0]);
        o2[0] = u2(fb[0]);
        *n_int = 1;
    } else if (k == 2) {
        if (!result_room(1, over_buf_size, 2, over_pts_buf, over_par1_buf, over_par2_buf, over_alloc, over_pts,
                         over_par1, over_par2, &op, &o1, &o2)) {
            *rc = BSNOMEMORY;
            return;
        }
        const int first = u1(fa[0]) <= u1(fa[1]) ? 0 : 1;
        for (int e = 0; e < 2; ++e) {
            const int s = e == 0 ? first : 1 - first;
            copy_pt(cp + 3 * s, op + 3 * e);
            o1[e] = u1(fa[s]);
            o2[e] = u2(fb[s]);
        }
        *n_over = 1;
    }
}

// Appends the result of one segment pair to the working lists. Two points form an overlap while
// the endpoint switch is on; with it off they are stored as two separate hits. merge_tol is a
// squared distance.
void BSlslsmem(int32_t k, const double* points, const double* par_walk, const double* par_tree, double merge_tol,
               int32_t* n_hits, double** hit_pts, double** hit_walk, double** hit_tree, int32_t* n_overs,
               double** over_pts, double** over_walk, double** over_tree, int32_t* hit_blocks, int32_t* over_blocks,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSlslsmem");
    if (k < 1 || k > 2) {
        *rc = BSINARG;
        return;
    }
    if (k == 2 && BSiparameters[2] != 0) {
        const int32_t cap = kBlock + kBlock * *over_blocks;
        // Room is made before the merge test, so a full list grows even if this overlap only
        // extends the last one.
        if (*n_overs >= cap && !grow(*n_overs, cap, 2, over_blocks, over_pts, over_walk, over_tree)) {
            *rc = BSNOMEMORY;
            return;
        }
        const int32_t last = *n_overs - 1;
        // An overlap that starts where the last stored one ended prolongs it: 0..2 followed by
        // 2..5 becomes 0..5. Only the end is replaced, and only the last entry is compared, so
        // this relies on the pieces arriving in walking order.
        if (last >= 0 && distsq3(*over_pts + 6 * last + 3, points) < merge_tol) {
            copy_pt(points + 3, *over_pts + 6 * last + 3);
            (*over_walk)[2 * last + 1] = par_walk[1];
            (*over_tree)[2 * last + 1] = par_tree[1];
            return;
        }
        const int32_t o = *n_overs;
        std::copy(points, points + 6, *over_pts + 6 * o);
        (*over_walk)[2 * o] = par_walk[0];
        (*over_walk)[2 * o + 1] = par_walk[1];
        (*over_tree)[2 * o] = par_tree[0];
        (*over_tree)[2 * o + 1] = par_tree[1];
        ++*n_overs;
        return;
    }
    const int32_t cap = kBlock + kBlock * *hit_blocks;
    // Since k is at most 2, one block is always enough: 99 hits plus 2 exceed 100 and raise the
    // capacity to 200.
    if (*n_hits + k > cap && !grow(*n_hits, cap, 1, hit_blocks, hit_pts, hit_walk, hit_tree)) {
        *rc = BSNOMEMORY;
        return;
    }
    for (int32_t e = 0; e < k; ++e) {
        copy_pt(points + 3 * e, *hit_pts + 3 * *n_hits);
        (*hit_walk)[*n_hits] = par_walk[e];
        (*hit_tree)[*n_hits] = par_tree[e];
        ++*n_hits;
    }
}

// Walks the segments of the curve with fewer poles and looks up candidate segments of the other in
// a range tree. BSlslsmem gathers the results of each pair, and BScvcv_sort turns the raw lists
// into the final output. Both curves must have order 2. Inside, parameters are kept as walk and
// tree, and the exchange is undone at the end.
void BSlsls_int(BScurve* curve1, BScurve* curve2, int16_t merge_by_point, int32_t pt_buf_size, int32_t over_buf_size,
                double* pts_buf, double* par1_buf, double* par2_buf, double* over_pts_buf, double* over_par1_buf,
                double* over_par2_buf, int32_t* n_int, int32_t* n_over, int16_t* pts_alloc, int16_t* over_alloc,
                double** pts, double** par1, double** par2, double** over_pts, double** over_par1, double** over_par2,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSlsls_int");
    *n_int = *n_over = 0;
    *pts_alloc = *over_alloc = 0;
    *pts = *par1 = *par2 = *over_pts = *over_par1 = *over_par2 = nullptr;
    for (BScurve* c : {curve1, curve2}) {
        if (int32_t code = check_curve_record(c)) {
            *rc = code;
            return;
        }
        if (c->order != 2) {
            *rc = BSINARG;
            return;
        }
        // Clears the pointer in the caller's record. From here on null weights stand for a
        // polynomial curve in the calls that take poles and weights.
        if (!c->rational) c->weights = nullptr;
    }
    // Both curves' boxes are widened by this half tolerance, so boxes a full tolerance apart still
    // meet.
    const double w = 0.5 * std::max(BSparameters[BSTOLDIST], BSparameters[BSTOLENDPT]);
    // Squared like BSTOLSQDIST, so the factor 10 allows about 3.2 times the distance.
    const double merge_tol = 10.0 * BSparameters[BSTOLSQDIST];
    const double degen = sq(BSparameters[BSTOLBASIS]);
    const bool prepass = BSiparameters[2] != 0;
    const bool exchanged = curve1->num_poles > curve2->num_poles;
    BScurve* tree_cv = exchanged ? curve1 : curve2;
    BScurve* walk_cv = exchanged ? curve2 : curve1;
    const int32_t nt = tree_cv->num_poles, nw = walk_cv->num_poles;

    // Working result lists; grown lists move to BSdbgalloc arrays.
    double lh_p[3 * kBlock], lh_w[kBlock], lh_t[kBlock], lo_p[6 * kBlock], lo_w[2 * kBlock], lo_t[2 * kBlock];
    // These start at the local arrays and are redirected by grow. Everything below must go through
    // them and not through the arrays.
    double *hp = lh_p, *hw = lh_w, *ht = lh_t, *op = lo_p, *ow = lo_w, *ot = lo_t;
    int32_t nh = 0, no = 0, hblocks = 0, oblocks = 0;
    int32_t* cand = nullptr;
    BSrangenode* levels[20] = {};
    WorkArray<double, 3 * kBlock> tree_pts(tree_cv->rational ? 3 * static_cast<size_t>(nt) : 0);
    // Releases the working memory on every return path. It holds addresses of the variables and
    // not their values, since the lists and cand can be replaced after this point; the block
    // counts tell whether a list was allocated.
    struct Cleanup {
        int32_t *hb, *ob;
        double **hp, **hw, **ht, **op, **ow, **ot;
        int32_t** cand;
        BSrangenode** levels;
        ~Cleanup() {
            if (*cand) BSdbgfree(*cand);
            if (*hb > 0)
                for (double* x : {*hp, *hw, *ht})
                    BSdbgfree(x);
            if (*ob > 0)
                for (double* x : {*op, *ow, *ot})
                    BSdbgfree(x);
            for (int i = 19; i >= 0; --i)
                if (levels[i]) BSdbgfree(levels[i]);
        }
    } cleanup{&hblocks, &oblocks, &hp, &hw, &ht, &op, &ow, &ot, &cand, levels};

    const double* tp = tree_cv->poles;
    if (tree_cv->rational) {
        if (!tree_pts.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        // Rational poles are converted to points once, because the pair loop reads a tree segment
        // as two adjacent triples of tp.
        for (int32_t i = 0; i < nt; ++i)
            point_at(tree_cv->poles, tree_cv->weights, i, &tree_pts[3 * static_cast<size_t>(i)]);
        tp = tree_pts.data();
    }
    double wmin[3], wmax[3], tmin[3], tmax[3];
    BSbx2(rc, &nw, walk_cv->poles, walk_cv->weights, wmin, wmax);
    BSbx2(rc, &nt, tree_cv->poles, tree_cv->weights, tmin, tmax);
    for (int c = 0; c < 3; ++c) {
        wmin[c] -= w;
        wmax[c] += w;
        tmin[c] -= w;
        tmax[c] += w;
    }
    int32_t num_levels = 0, counts[20] = {};
    BScvrngtree(nt, tp, nullptr, wmin, wmax, 1, &num_levels, counts, levels, rc);
    if (*rc) return;
    cand = static_cast<int32_t*>(BSdbgalloc(200 * sizeof(int32_t)));
    if (!cand) {
        *rc = BSNOMEMORY;
        return;
    }
    for (int32_t i = 0; i + 1 < nw; ++i) {
        double seg[6];
        point_at(walk_cv->poles, walk_cv->weights, i, seg);
        point_at(walk_cv->poles, walk_cv->weights, i + 1, seg + 3);
        // Segments this short would make BSlnendpt return BSDEGEN and end the whole run, so they
        // are skipped, here and on the tree side.
        if (distsq3(seg, seg + 3) < degen) continue;
        double box[6];
        int16_t active = 0;
        BScvset_rng(seg, seg + 3, w, tmin, tmax, box, &active, rc);
        if (!active) continue;
        int32_t count = 0;
        BScvcmp_rng(box, num_levels, levels, 0, &count, &cand, rc);
        if (*rc) return;
        for (int32_t c = 0; c < count; ++c) {
            const int32_t j = cand[c];
            // Candidate j is the segment from point j to point j + 1.
            const double* tseg = tp + 3 * static_cast<int64_t>(j);
            if (distsq3(tseg, tseg + 3) < degen) continue;
            int32_t k = 0, nx = 0;
            double kp[6], fa[2], fb[2], xp[6], xa[2], xb[2];
            if (prepass) {
                int16_t close = 0;
                BSlnendpt(seg, seg + 3, tseg, tseg + 3, &k, kp, fa, fb, &close, rc);
                if (*rc) return;
                if (k < 2) {
                    BSxlnlnopt(seg, tseg, 0, &nx, xp, xa, xb, rc);
                    if (*rc) return;
                    if (nx == 2) {
                        // Both points of a common piece: an overlap.
                        std::copy(xp, xp + 6, kp);
                        std::copy(xa, xa + 2, fa);
                        std::copy(xb, xb + 2, fb);
                        k = 2;
                    } else if (nx == 1) {
                        // A crossing close to the endpoint coincidence is discarded and the
                        // endpoint kept, the reverse of BSlnln_int. A distant one becomes the
                        // second point, which makes the pair an overlap.
                        if (!(k == 1 && distsq3(xp, kp) < merge_tol)) {
                            copy_pt(xp, kp + 3 * k);
                            fa[k] = xa[0];
                            fb[k] = xb[0];
                            ++k;
                        }
                    } else if (k == 1 && !close) {
                        // An endpoint match outside the distance tolerance does not stand without
                        // a crossing.
                        k = 0;
                    }
                }
            } else {
                BSxlnlnopt(seg, tseg, 0, &k, kp, fa, fb, rc);
                if (*rc) return;
            }
            if (k == 0) continue;
            double uw[2], ut[2];
            for (int e = 0; e < k; ++e) {
                // Fractions become curve parameters before storing, since the lists do not record
                // which segments a result came from.
                uw[e] = segment_param(walk_cv, i, fa[e]);
                ut[e] = segment_param(tree_cv, j, fb[e]);
            }
            BSlslsmem(k, kp, uw, ut, merge_tol, &nh, &hp, &hw, &ht, &no, &op, &ow, &ot, &hblocks, &oblocks, rc);
            if (*rc) return;
        }
    }
    if (nh == 0 && no == 0) return;
    double kt_w = 0, kt_t = 0;
    if ((*rc = curve_knot_tol(walk_cv, &kt_w)) != 0 || (*rc = curve_knot_tol(tree_cv, &kt_t)) != 0) return;
    const double w0 = walk_cv->knots[1], w1 = walk_cv->knots[nw], t0 = tree_cv->knots[1], t1 = tree_cv->knots[nt];
    // Rounding in the parameter mapping could leave a value just outside the domain, which for
    // order 2 runs from the second knot to the knot at index num_poles.
    for (int32_t i = 0; i < nh; ++i) {
        hw[i] = std::clamp(hw[i], w0, w1);
        ht[i] = std::clamp(ht[i], t0, t1);
    }
    for (int32_t i = 0; i < 2 * no; ++i) {
        ow[i] = std::clamp(ow[i], w0, w1);
        ot[i] = std::clamp(ot[i], t0, t1);
    }
    BScvcv_sort(walk_cv, tree_cv, merge_by_point, exchanged ? 1 : 0, kt_w, kt_t, nh, no, hp, hw, ht, op, ow, ot,
                pt_buf_size, over_buf_size, pts_buf, par1_buf, par2_buf, over_pts_buf, over_par1_buf, over_par2_buf,
                n_int, n_over, pts_alloc, over_alloc, pts, par1, par2, over_pts, over_par1, over_par2, rc);
    if (*rc || !exchanged) return;
    // The sorted parameters are in walk and tree order, so when the curves were exchanged the two
    // lists are swapped back. The alloc flag tells which storage holds them, and overlaps carry
    // two parameters each.
    double* a = *pts_alloc ? *par1 : par1_buf;
    double* b = *pts_alloc ? *par2 : par2_buf;
    for (int32_t i = 0; i < *n_int; ++i)
        std::swap(a[i], b[i]);
    a = *over_alloc ? *over_par1 : over_par1_buf;
    b = *over_alloc ? *over_par2 : over_par2_buf;
    for (int32_t i = 0; i < 2 * *n_over; ++i)
        std::swap(a[i], b[i]);
}

// Compares both ends of a with both ends of b and returns the midpoints of the pairs that match,
// with fractions 0 or 1. tol is compared with squared distances. The outputs need room for four
// entries.
void BSendpt_int(int32_t n_a, int32_t n_b, int16_t rational_a, int16_t rational_b, const double* poles_a,
                 const double* poles_b, const double* weights_a, const double* weights_b, int16_t use_tol, double tol,
                 int32_t* count, double* points, double* frac_a, double* frac_b, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSendpt_int");
    if (n_a < 1 || n_b < 1) {
        *rc = BSINARG;
        return;
    }
    const double t = use_tol ? tol : BSparameters[BSTOLSQDIST];
    double ea[2][3], eb[2][3];
    point_at(poles_a, rational_a ? weights_a : nullptr, 0, ea[0]);
    point_at(poles_a, rational_a ? weights_a : nullptr, n_a - 1, ea[1]);
    point_at(poles_b, rational_b ? weights_b : nullptr, 0, eb[0]);
    point_at(poles_b, rational_b ? weights_b : nullptr, n_b - 1, eb[1]);
    bool kept[4] = {};
    double mid[4][3], d2[4];
    for (int c = 0; c < 4; ++c) {
        // The index encodes the pair: c = 2 is the last end of a with the first end of b.
        const double* p = ea[c / 2];
        const double* q = eb[c % 2];
        d2[c] = distsq3(p, q);
        if (d2[c] >= t) continue;
        kept[c] = true;
        for (int x = 0; x < 3; ++x)
            mid[c][x] = 0.5 * (p[x] + q[x]);
        for (int e = 0; e < c; ++e) {
            if (!kept[e] || distsq3(mid[e], mid[c]) >= t) continue;
            // Of two pairs with nearly the same midpoint the closer one stays, and a tie goes to
            // the earlier. A closed curve, whose two ends match the same point, thus gives one
            // result.
            if (d2[e] > d2[c]) {
                kept[e] = false;
            } else {
                // A dropped pair drops nothing further.
                kept[c] = false;
                break;
            }
        }
    }
    for (int c = 0; c < 4; ++c) {
        if (!kept[c]) continue;
        copy_pt(mid[c], points + 3 * *count);
        frac_a[*count] = c / 2;
        frac_b[*count] = c % 2;
        ++*count;
    }
}

// Treats the first curve as a point. Matching ends are tried first, as they give exact end
// parameters; failing that, the average of its poles is tested against the other curve by kind: 1
// for another point-like curve, 2 for a line, 3 for a general curve.
void BSptcv_int(BScurve* degenerate, BScurve* other, int32_t kind, int32_t* n, double* point, double* par_degenerate,
                double* par_other, int32_t* rc) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSptcv_int");
    for (BScurve* c : {degenerate, other})
        if (int32_t code = check_curve_record(c)) {
            *rc = code;
            return;
        }
    if (kind < 1 || kind > 3) {
        *rc = BSINARG;
        return;
    }
    BScurve* P = degenerate;
    BScurve* R = other;
    const double ps = P->knots[P->order - 1], pe = P->knots[P->num_poles];
    const double rs = R->knots[R->order - 1], re = R->knots[R->num_poles];
    double kt_p = 0, kt_r = 0;
    if ((*rc = curve_knot_tol(P, &kt_p)) != 0 || (*rc = curve_knot_tol(R, &kt_r)) != 0) return;
    int32_t m = 0;
    // Sized for the four pairs BSendpt_int can return, of which the first is used.
    double ep[12], fa[4], fb[4];
    BSendpt_int(P->num_poles, R->num_poles, P->rational, R->rational, P->poles, R->poles, P->weights, R->weights, 0,
                0.0, &m, ep, fa, fb, rc);
    if (*rc) return;
    double up = 0, ur = 0;
    if (m > 0) {
        copy_pt(ep, point);
        up = ps + (pe - ps) * fa[0];
        ur = rs + (re - rs) * fb[0];
        *n = 1;
    } else {
        double avg[3];
        BSavgpts(rc, P->num_poles, P->poles, P->weights, avg);
        if (*rc) return;
        // No end matched, so the middle of the domain stands for the whole point-like curve.
        up = 0.5 * (ps + pe);
        if (kind == 1) {
            double ravg[3];
            BSavgpts(rc, R->num_poles, R->poles, R->weights, ravg);
            if (*rc) return;
            if (distsq3(avg, ravg) < BSparameters[BSTOLSQDIST]) {
                for (int c = 0; c < 3; ++c)
                    point[c] = 0.5 * (avg[c] + ravg[c]);
                ur = 0.5 * (rs + re);
                *n = 1;
            }
        } else if (kind == 2) {
            double r0[3], r1[3], t = 0;
            BSboolean on = 0;
            point_at(R->poles, R->weights, 0, r0);
            point_at(R->poles, R->weights, R->num_poles - 1, r1);
            BSpt_on_lne(rc, r0, r1, avg, &t, &on);
            if (*rc) return;
            if (on) {
                copy_pt(avg, point);
                // t is a fraction of the chord between the end poles. With two poles segment_param
                // accounts for the weights; with more, the fraction is spread evenly over the
                // domain, so 0.25 on 0..8 gives 2.
                ur = R->num_poles == 2 ? segment_param(R, 0, t) : rs + (re - rs) * t;
                *n = 1;
            }
        } else {
            double par = 0;
            BSboolean on = 0;
            BSprptoncv(rc, R, avg, &par, &on);
            if (*rc) return;
            if (on) {
                copy_pt(avg, point);
                ur = par;
                *n = 1;
            }
        }
    }
    // Without a hit, point and both parameters stay unwritten.
    if (*n == 0) return;
    // Replaces a parameter within the knot tolerance of a domain end by that exact end value.
    auto snap = [](double u, double s, double e, double kt) {
        if (std::fabs(u - s) <= kt) return s;
        if (std::fabs(u - e) <= kt) return e;
        return u;
    };
    *par_degenerate = snap(up, ps, pe, kt_p);
    *par_other = snap(ur, rs, re, kt_r);
}

} // extern "C"
