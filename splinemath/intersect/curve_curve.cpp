// Intersection of two B-spline curves span pair by span pair.
#include "splinemath/bs_cvcvint.h"

#include "core/detail.h"
#include "core/knot_checks.h"
#include "core/vec.h"
#include "intersect/intersect_detail.h"
#include "intersect/span_intersect.h"
#include "splinemath/bs_bzint.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_intresult.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_linestrings.h"
#include "splinemath/bs_rangetree.h"
#include "splinemath/bs_split.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

constexpr int32_t kStep = 100;    // accumulator entries per enlargement
constexpr int32_t kPairRoom = 256; // entries of one span pair's output
constexpr int kSlots = 32;         // cached spans of curve A
constexpr int kMaxOrder = 16;
// Curves of more spans keep the tree (its level limit and allocation codes).
constexpr int32_t kScanSpans = 1 << 16;

// A working span record with its own arrays.
struct Span {
    BScurve cv{};
    double poles[3 * kMaxOrder];
    double weights[kMaxOrder];
    double knots[2 * kMaxOrder];
    double box[6];
    int32_t kind = 3;
    int32_t index = -1;

    void bind() {
        cv = BScurve{};
        cv.poles = poles;
        cv.weights = weights;
        cv.knots = knots;
    }
    void take_box(int32_t* rc) {
        const int32_t n = cv.num_poles;
        BSbx2(rc, &n, cv.poles, cv.rational ? cv.weights : nullptr, box, box + 3);
    }
};

int32_t span_count(const BScurve* c) { return c->num_poles - c->order + 1; }

bool apart(const double* b1, const double* b2, double tol) {
    for (int k = 0; k < 3; ++k)
        if (b1[3 + k] + tol < b2[k] || b2[3 + k] + tol < b1[k]) return true;
    return false;
}

bool short_span(const BScurve* c, int32_t s, double kt) {
    return c->knots[c->order + s] - c->knots[c->order - 1 + s] < kt;
}

// Whether the box of span s's poles, widened as in the span range tree,
// meets box (min, max): the tree's leaf test.
bool span_box_meets(const BScurve* c, int32_t s, const double* box) {
    const int32_t k = c->order;
    const double widen = 10.0 * BSparameters[BSTOLDIST];
    double lo[3], hi[3];
    int32_t rc = 0;
    BSbx2(&rc, &k, c->poles + 3 * static_cast<int64_t>(s), c->rational ? c->weights + s : nullptr, lo, hi);
    for (int i = 0; i < 3; ++i) {
        lo[i] -= widen;
        hi[i] += widen;
        if (hi[i] < box[i] || lo[i] > box[3 + i]) return false;
    }
    return true;
}

// The poles of one span, weights divided out when given.
struct PoleSet {
    int32_t n;
    const double* poles;
    const double* weights;
};

PoleSet poles_of(const BScurve& c) { return {c.num_poles, c.poles, c.rational ? c.weights : nullptr}; }

// Interval of n Cartesian points along the axis u.
inline void project(int32_t n, const double* p, const double* u, double* lo, double* hi) {
    *lo = INFINITY;
    *hi = -INFINITY;
    for (int32_t i = 0; i < n; ++i) {
        const double t = dot3(p + 3 * i, u);
        *lo = std::min(*lo, t);
        *hi = std::max(*hi, t);
    }
}

// The Cartesian poles of c: its own array, or the weights divided out into
// room (kMaxOrder poles; null when c has more, which no span has).
const double* cartesian(const PoleSet& c, double* room) {
    if (!c.weights) return c.poles;
    if (c.n > kMaxOrder) return nullptr;
    for (int32_t i = 0; i < c.n; ++i)
        point_at(c.poles, c.weights, i, room + 3 * i);
    return room;
}

// True when the pole hulls of two spans lie farther apart than tol along an
// axis across their chords (for planar spans the normals of the two chords
// in their plane): a span lies in the hull of its poles (clamped or not), so
// such a pair cannot meet.
bool hulls_apart(const PoleSet& a, const PoleSet& b, double tol) {
    double ra[3 * kMaxOrder], rb[3 * kMaxOrder];
    const double* pa = cartesian(a, ra);
    const double* pb = cartesian(b, rb);
    if (!pa || !pb || a.n < 1 || b.n < 1) return false; // the boxes decide
    const double *a0 = pa, *a1 = pa + 3 * (a.n - 1), *b0 = pb, *b1 = pb + 3 * (b.n - 1);
    double ca[3], cb[3], n[3], axes[3][3];
    sub3(ca, a1, a0);
    sub3(cb, b1, b0);
    cross3(ca, cb, n);
    if (!normalize3(n)) return false; // parallel chords: the boxes decide
    cross3(ca, n, axes[0]);
    cross3(cb, n, axes[1]);
    std::copy(n, n + 3, axes[2]);
    for (double* u : axes) {
        if (!normalize3(u)) continue;
        double alo, ahi, blo, bhi;
        project(a.n, pa, u, &alo, &ahi);
        project(b.n, pb, u, &blo, &bhi);
        if (blo > ahi + tol || alo > bhi + tol) return true;
    }
    return false;
}

// Span s of curve (counted from 0) into a working record, clamped to
// Bezier form when asked, with its box (of the unclamped poles otherwise)
// and kind.
bool extract(BScurve* curve, int32_t s, bool clamp, Span* out, int32_t* rc) {
    out->bind();
    const int32_t knot_index = curve->order - 1 + s;
    const BSboolean no = FALSE;
    BSextrcvspn(rc, &knot_index, curve, &out->cv, &no, &no);
    if (*rc) return false;
    if (!out->cv.rational) out->cv.weights = nullptr;
    if (clamp && !BScnvtomkt(rc, &out->cv)) return false;
    if (*rc) return false;
    out->take_box(rc);
    out->index = s;
    // Poles spread wider than 2 dist_tol in a coordinate cannot all lie
    // within dist_tol of their centroid: not degenerate, no test needed.
    for (int k = 0; k < 3; ++k)
        if (out->box[3 + k] - out->box[k] > 2.0 * BSparameters[BSTOLDIST]) {
            out->kind = out->cv.order == 2 && out->cv.num_poles == 2 ? 2 : 3;
            return true;
        }
    BScvintkind(&out->cv, &out->kind, rc);
    return *rc == 0;
}

// A one-span curve as a working record (boundaries dropped).
bool copy_whole(const BScurve* curve, Span* out, int32_t* rc) {
    out->bind();
    if (!BScv_copy(rc, curve, &out->cv) || *rc) return false;
    out->cv.num_boundaries = 0;
    out->cv.boundaries = nullptr;
    if (!out->cv.rational) out->cv.weights = nullptr;
    return true;
}

// Parameter on a rational two-pole line of the point at the linear
// parameter u (which maps the fraction along the segment onto the knots).
double rational_line_param(const BScurve* c, double u) {
    const double k0 = c->knots[1], k1 = c->knots[2];
    if (!c->rational || k1 == k0) return u;
    return segment_parameter(c->knots, c->weights, 0, (u - k0) / (k1 - k0));
}

// Moves one accumulator to arrays of `room` entries (`per` points and
// parameters each); the old arrays are freed unless they are the caller's
// working storage (no enlargement yet).
bool grow(int32_t n, int64_t room, int per, int32_t steps, int32_t* grown, double** p, double** a, double** b) {
    double* np = result_doubles(3 * per * room);
    double* na = np ? result_doubles(per * room) : nullptr;
    double* nb = na ? result_doubles(per * room) : nullptr;
    if (!nb) {
        for (double* x : {np, na})
            if (x) BSdbgfree(x);
        return false;
    }
    std::copy(*p, *p + 3 * per * static_cast<int64_t>(n), np);
    std::copy(*a, *a + per * static_cast<int64_t>(n), na);
    std::copy(*b, *b + per * static_cast<int64_t>(n), nb);
    if (*grown > 0) {
        BSdbgfree(*p);
        BSdbgfree(*a);
        BSdbgfree(*b);
    }
    *p = np;
    *a = na;
    *b = nb;
    *grown += steps;
    return true;
}

// Hits at the range end of a physically closed curve whose twin (the same
// point within pt_tol, the same other parameter within kt_other) lies at the
// range start get the start's parameter.
void join_seam_hits(const BScurve* c, double kt, double kt_other, double pt_tol, int32_t n, const double* pts,
                    double* par, const double* other) {
    if (!c->phy_closed) return;
    const double start = c->knots[c->order - 1], end = c->knots[c->num_poles];
    for (int32_t i = 0; i < n; ++i) {
        if (std::fabs(par[i] - end) > kt) continue;
        for (int32_t j = 0; j < n; ++j)
            if (j != i && std::fabs(par[j] - start) <= kt && std::fabs(other[j] - other[i]) <= kt_other &&
                distsq3(pts + 3 * i, pts + 3 * j) < pt_tol) {
                par[i] = par[j];
                break;
            }
    }
}

} // namespace

extern "C" {

void BScvintkind(const BScurve* curve, int32_t* kind, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvintkind");
    int16_t degenerate = 0;
    BStstcvdegn(curve, &degenerate, rc);
    if (*rc) return;
    *kind = degenerate ? 1 : (curve->order == 2 && curve->num_poles == 2 ? 2 : 3);
}

void BSxspnspn(BScurve* span_a, BScurve* span_b, int32_t kind_a, int32_t kind_b, int32_t* n, double* points,
               double* par_a, double* par_b, int16_t* overlap, int32_t* rc) {
    *rc = 0;
    *n = 0;
    *overlap = 0;
    RcLog log(rc, "BSxspnspn");
    if (kind_a == 1 && kind_b == 1)
        BSpt_pt(rc, span_a, span_b, n, points, par_a, par_b);
    else
        BSbzbz_int(span_a, span_b, n, points, par_a, par_b, overlap, rc);
    if (*rc) {
        *n = 0;
        *overlap = 0;
    }
}

void BSspnspnmem(int32_t n, const double* points, const double* par_a, const double* par_b, int16_t overlap,
                 double /*tol*/, int32_t* n_hits, double** hit_pts, double** hit_a, double** hit_b, int32_t* n_overs,
                 double** over_pts, double** over_a, double** over_b, int32_t* hit_grown, int32_t* over_grown,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSspnspnmem");
    if (overlap) {
        const int64_t cap = kStep + int64_t{kStep} * *over_grown;
        if (*n_overs >= cap && !grow(*n_overs, cap + kStep, 2, 1, over_grown, over_pts, over_a, over_b)) {
            *rc = BSNOMEMORY;
            return;
        }
        const int32_t o = *n_overs;
        std::copy(points, points + 6, *over_pts + 6 * static_cast<int64_t>(o));
        std::copy(par_a, par_a + 2, *over_a + 2 * static_cast<int64_t>(o));
        std::copy(par_b, par_b + 2, *over_b + 2 * static_cast<int64_t>(o));
        ++*n_overs;
        return;
    }
    if (n < 0) {
        *rc = BSINARG;
        return;
    }
    const int64_t cap = kStep + int64_t{kStep} * *hit_grown;
    const int64_t need = int64_t{*n_hits} + n;
    if (need > cap) {
        const int32_t steps = static_cast<int32_t>((need - cap + kStep - 1) / kStep);
        if (!grow(*n_hits, cap + int64_t{kStep} * steps, 1, steps, hit_grown, hit_pts, hit_a, hit_b)) {
            *rc = BSNOMEMORY;
            return;
        }
    }
    for (int32_t e = 0; e < n; ++e) {
        const int64_t h = *n_hits;
        std::copy(points + 3 * e, points + 3 * e + 3, *hit_pts + 3 * h);
        (*hit_a)[h] = par_a[e];
        (*hit_b)[h] = par_b[e];
        ++*n_hits;
    }
}

void BScvcvint(BScurve* curve1, BScurve* curve2, int16_t merge_by_point, int32_t pt_buf_size, int32_t over_buf_size,
               double* pts_buf, double* par1_buf, double* par2_buf, double* over_pts_buf, double* over_par1_buf,
               double* over_par2_buf, int32_t* n_int, int32_t* n_over, int16_t* pts_alloc, int16_t* over_alloc,
               double** pts, double** par1, double** par2, double** over_pts, double** over_par1, double** over_par2,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvcvint");
    *n_int = *n_over = 0;
    *pts_alloc = *over_alloc = 0;
    *pts = *par1 = *par2 = *over_pts = *over_par1 = *over_par2 = nullptr;
    for (BScurve* c : {curve1, curve2}) {
        if ((*rc = check_curve_record(c)) != 0) return;
        if (c->order > kMaxOrder) {
            *rc = BSINVORDER;
            return;
        }
    }
    const double dtol = BSparameters[BSTOLDIST], sqtol = BSparameters[BSTOLSQDIST];
    const double hull_tol = 10.0 * std::max(dtol, BSparameters[BSTOLENDPT]);

    // Two straight segments.
    int32_t kind1 = 0, kind2 = 0;
    if (curve1->order == 2 && curve1->num_poles == 2 && curve2->order == 2 && curve2->num_poles == 2) {
        double l1[6], l2[6];
        for (int e = 0; e < 2; ++e) {
            point_at(curve1->poles, curve1->rational ? curve1->weights : nullptr, e, l1 + 3 * e);
            point_at(curve2->poles, curve2->rational ? curve2->weights : nullptr, e, l2 + 3 * e);
        }
        if (distsq3(l1, l1 + 3) < sqtol) kind1 = 1;
        if (distsq3(l2, l2 + 3) < sqtol) kind2 = 1;
        if (!kind1 && !kind2) {
            BSlnln_int(l1, l2, curve1->knots, curve2->knots, pt_buf_size, over_buf_size, pts_buf, par1_buf, par2_buf,
                       over_pts_buf, over_par1_buf, over_par2_buf, n_int, n_over, pts_alloc, over_alloc, pts, par1,
                       par2, over_pts, over_par1, over_par2, rc);
            if (*rc) return;
            // The line intersector maps fractions linearly onto the knots.
            double* h1 = *pts_alloc ? *par1 : par1_buf;
            double* h2 = *pts_alloc ? *par2 : par2_buf;
            for (int32_t i = 0; i < *n_int; ++i) {
                h1[i] = rational_line_param(curve1, h1[i]);
                h2[i] = rational_line_param(curve2, h2[i]);
            }
            double* o1 = *over_alloc ? *over_par1 : over_par1_buf;
            double* o2 = *over_alloc ? *over_par2 : over_par2_buf;
            for (int32_t i = 0; i < 2 * *n_over; ++i) {
                o1[i] = rational_line_param(curve1, o1[i]);
                o2[i] = rational_line_param(curve2, o2[i]);
            }
            return;
        }
    }

    for (BScurve* c : {curve1, curve2})
        if (!c->rational) c->weights = nullptr;
    double box1[6], box2[6];
    BSbx2(rc, &curve1->num_poles, curve1->poles, curve1->weights, box1, box1 + 3);
    BSbx2(rc, &curve2->num_poles, curve2->poles, curve2->weights, box2, box2 + 3);
    if (!BSbxint(rc, box1, box1 + 3, box2, box2 + 3)) {
        *rc = 0;
        return;
    }

    // A curve collapsed to a point: at most one hit.
    if (!kind1) BScvintkind(curve1, &kind1, rc);
    if (*rc == 0 && !kind2) BScvintkind(curve2, &kind2, rc);
    if (*rc) return;
    if (kind1 == 1 || kind2 == 1) {
        int32_t n = 0;
        double p[3], u1 = 0, u2 = 0;
        if (kind1 == 1)
            BSptcv_int(curve1, curve2, kind2, &n, p, &u1, &u2, rc);
        else
            BSptcv_int(curve2, curve1, kind1, &n, p, &u2, &u1, rc);
        if (*rc || n < 1) return;
        double *hp = nullptr, *h1 = nullptr, *h2 = nullptr;
        if (!result_room(1, pt_buf_size, 1, pts_buf, par1_buf, par2_buf, pts_alloc, pts, par1, par2, &hp, &h1, &h2)) {
            *rc = BSNOMEMORY;
            return;
        }
        std::copy(p, p + 3, hp);
        h1[0] = u1;
        h2[0] = u2;
        *n_int = 1;
        return;
    }
    if (curve1->order == 2 && curve2->order == 2) {
        BSlsls_int(curve1, curve2, merge_by_point, pt_buf_size, over_buf_size, pts_buf, par1_buf, par2_buf,
                   over_pts_buf, over_par1_buf, over_par2_buf, n_int, n_over, pts_alloc, over_alloc, pts, par1, par2,
                   over_pts, over_par1, over_par2, rc);
        return;
    }

    // Curve A has more spans (the first curve on equal counts).
    const bool swapped = span_count(curve2) > span_count(curve1);
    BScurve* A = swapped ? curve2 : curve1;
    BScurve* B = swapped ? curve1 : curve2;
    const double* box_a = swapped ? box2 : box1;
    const double* box_b = swapped ? box1 : box2;
    const int32_t kind_b = swapped ? kind1 : kind2;
    double kt_a = 0, kt_b = 0;
    if ((*rc = curve_knot_tol(A, &kt_a)) != 0 || (*rc = curve_knot_tol(B, &kt_b)) != 0) return;

    // Accumulators: local working storage, enlarged into BSdbgalloc arrays.
    double l_hp[3 * kStep], l_ha[kStep], l_hb[kStep], l_op[6 * kStep], l_oa[2 * kStep], l_ob[2 * kStep];
    double *hp = l_hp, *ha = l_ha, *hb = l_hb, *op = l_op, *oa = l_oa, *ob = l_ob;
    int32_t nh = 0, no = 0, hgrown = 0, ogrown = 0;
    int32_t* cand = nullptr;
    BSrangenode* levels[20] = {};
    struct Cleanup {
        int32_t *hg, *og;
        double **hp, **ha, **hb, **op, **oa, **ob;
        int32_t** cand;
        BSrangenode** levels;
        ~Cleanup() {
            if (*cand) BSdbgfree(*cand);
            if (*hg > 0)
                for (double* x : {*hp, *ha, *hb})
                    BSdbgfree(x);
            if (*og > 0)
                for (double* x : {*op, *oa, *ob})
                    BSdbgfree(x);
            for (int i = 19; i >= 0; --i)
                if (levels[i]) BSdbgfree(levels[i]);
        }
    } cleanup{&hgrown, &ogrown, &hp, &ha, &hb, &op, &oa, &ob, &cand, levels};

    // A span of B meets many spans of A: its node polygon is made once.
    NodeMemo memo;
    NodeMemoScope memo_scope(&memo);
    int32_t n = 0;
    int16_t overlap = 0;
    double xp[3 * kPairRoom], xa[kPairRoom], xb[kPairRoom];
    auto pair = [&](Span& sa, Span& sb) {
        BSxspnspn(&sa.cv, &sb.cv, sa.kind, sb.kind, &n, xp, xa, xb, &overlap, rc);
        if (*rc == 0 && n > 0)
            BSspnspnmem(n, xp, xa, xb, overlap, sqtol, &nh, &hp, &ha, &hb, &no, &op, &oa, &ob, &hgrown, &ogrown, rc);
        return *rc == 0;
    };

    Span span_b;
    if (span_count(A) == 1) {
        // Both curves are single spans.
        Span span_a;
        if (!copy_whole(A, &span_a, rc) || !copy_whole(B, &span_b, rc)) return;
        span_a.kind = swapped ? kind2 : kind1;
        span_b.kind = kind_b;
        if (!BScnvtomkt(rc, &span_a.cv) || *rc || !BScnvtomkt(rc, &span_b.cv) || *rc) return;
        if (!pair(span_a, span_b)) return;
    } else {
        const int32_t spans_a = span_count(A), spans_b = span_count(B);
        // One span of B makes one query, with the box the tree is pruned
        // against: the spans of A whose boxes meet it, in ascending order,
        // which one pass over A finds without building the tree.
        const bool scan = spans_b == 1 && spans_a <= kScanSpans;
        int32_t num_levels = 0, counts[20] = {};
        if (!scan) {
            BScvspnrgtr(A, box_b, box_b + 3, &num_levels, counts, levels, rc);
            if (*rc) return;
            cand = static_cast<int32_t*>(BSdbgalloc(200 * sizeof(int32_t)));
            if (!cand) {
                *rc = BSNOMEMORY;
                return;
            }
        }
        Span cache[kSlots];
        Span spare;
        int32_t taken = 0;
        for (int32_t s = 0; s < spans_b; ++s) {
            if (short_span(B, s, kt_b)) continue;
            if (spans_b == 1) {
                if (!copy_whole(B, &span_b, rc)) return;
                std::copy(box_b, box_b + 6, span_b.box);
                span_b.kind = kind_b;
            } else if (!extract(B, s, false, &span_b, rc)) {
                return;
            }
            if (span_b.kind == 1 || apart(span_b.box, box_a, dtol)) continue;
            bool clamped = false;
            // False when a call failed (rc set).
            auto visit = [&](int32_t ia) {
                if (short_span(A, ia, kt_a)) return true;
                // The unclamped poles decide many pairs before any span is
                // converted.
                const PoleSet raw_a{A->order, A->poles + 3 * static_cast<int64_t>(ia),
                                    A->rational ? A->weights + ia : nullptr};
                if (hulls_apart(raw_a, poles_of(span_b.cv), hull_tol)) return true;
                Span* sa = nullptr;
                for (int k = 0; k < std::min(taken, kSlots) && !sa; ++k)
                    if (cache[k].index == ia) sa = &cache[k];
                if (!sa) {
                    sa = taken < kSlots ? &cache[taken] : &spare;
                    ++taken;
                    if (!extract(A, ia, true, sa, rc)) return false;
                }
                if (sa->kind == 1) return true;
                if (!clamped) {
                    if (!BScnvtomkt(rc, &span_b.cv) || *rc) return false;
                    span_b.take_box(rc);
                    clamped = true;
                }
                if (apart(sa->box, span_b.box, dtol) || hulls_apart(poles_of(sa->cv), poles_of(span_b.cv), hull_tol))
                    return true;
                return pair(*sa, span_b);
            };
            if (scan) {
                // The query's box: the clamping of span_b below replaces its box.
                double query[6];
                std::copy(span_b.box, span_b.box + 6, query);
                for (int32_t ia = 0; ia < spans_a; ++ia)
                    if (!short_span(A, ia, kt_a) && span_box_meets(A, ia, query) && !visit(ia)) return;
                continue;
            }
            int32_t count = 0;
            BScvcmp_rng(span_b.box, num_levels, levels, 0, &count, &cand, rc);
            if (*rc) return;
            for (int32_t c = 0; c < count; ++c)
                if (!visit(cand[c])) return;
        }
    }
    if (nh == 0 && no == 0) return;
    if (!merge_by_point) {
        // A closed curve's seam is reached from both of its spans: the hit
        // at the range end gives way to its twin at the range start, which
        // the sort then takes as the same parameters.
        const double pt_tol = (A->order > 2 || B->order > 2) ? 10.0 * sqtol : sqtol;
        join_seam_hits(A, kt_a, kt_b, pt_tol, nh, hp, ha, hb);
        join_seam_hits(B, kt_b, kt_a, pt_tol, nh, hp, hb, ha);
    }
    BScvcv_sort(A, B, merge_by_point, swapped ? 1 : 0, kt_a, kt_b, nh, no, hp, ha, hb, op, oa, ob, pt_buf_size,
                over_buf_size, pts_buf, swapped ? par2_buf : par1_buf, swapped ? par1_buf : par2_buf, over_pts_buf,
                swapped ? over_par2_buf : over_par1_buf, swapped ? over_par1_buf : over_par2_buf, n_int, n_over,
                pts_alloc, over_alloc, pts, swapped ? par2 : par1, swapped ? par1 : par2, over_pts,
                swapped ? over_par2 : over_par1, swapped ? over_par1 : over_par2, rc);
}

} // extern "C"
