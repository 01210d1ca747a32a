// Offsets of one cusp-free piece by a distance law: exact offset points at
// the nodes of a constant-distance template, fitted in its knot vector.
#include "splinemath/bs_arclen.h"
#include "splinemath/bs_bezier.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_curvature.h"
#include "splinemath/bs_fit.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_shape.h"
#include "splinemath/bs_spnoffset.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"
#include "splinemath/bs_vroffset.h"

#include "offset/offset_detail.h"
#include "offset/offset_prepare.h"
#include "offset/variable_offset.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace {

// Offsets a curve in the xy plane by a distance that varies along its length. Both entry points go
// through offset_entry, which protects the shared tolerance table, runs offset_piece and, if
// asked, passes the result to fix_end_legs. Inside offset_piece a refined copy of the input is
// sampled at node parameters; arc-length shares turn those into law parameters, the law gives the
// distances, and the displaced points are fitted and smoothed. A three-pole polyline skips
// sampling and gets its poles directly. The caller's curve is copied before refinement, and the
// working curves are held by record objects until one is handed out.
constexpr std::size_t kLocal = 100;
using Doubles = WorkArray<double, 3 * kLocal>;
using Ints = WorkArray<int32_t, kLocal>;

// Reads the shared table at call time, so an entry changed during an offset is seen at once.
double tol(int index) {
    return BSparameters[index];
}

// The value in t counts only when the return is 0.
int32_t knot_tol_of(const BScurve* cv, double* t) {
    int32_t rc = 0;
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, t, &rc);
    return rc;
}

// Inserts each of the n values once; they must lie strictly inside the
// curve's range.
int32_t insert_all(BScurve* cv, const std::vector<double>& us) {
    const int32_t one = 1;
    for (double u : us) {
        int32_t rc = 0;
        // The first failure ends the loop with the earlier knots already in cv, so callers drop
        // the curve instead of going on with it.
        BSadd_kt(&rc, cv, &u, &one);
        if (rc != 0) return rc;
    }
    return 0;
}

// Midpoints of the knot intervals of cv longer than len.
std::vector<double> midpoints(const BScurve* cv, double len) {
    std::vector<double> us;
    // These indices cover the curve's parameter range, and the length test drops the empty
    // intervals between repeated knots. Order 4 with knots 0 0 0 0 0.5 1 1 1 1 has five poles, so
    // k is 3 and 4 and the result is 0.25 and 0.75. The list is complete before any insertion
    // shifts the knots.
    for (int32_t k = cv->order - 1; k < cv->num_poles; ++k)
        if (cv->knots[k + 1] - cv->knots[k] > len) us.push_back(0.5 * (cv->knots[k] + cv->knots[k + 1]));
    return us;
}

// Unit normal (leg direction x (0, 0, 1)) of the leg from a to b, in x and y.
void leg_normal(const double* a, const double* b, double* n) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], l = std::hypot(dx, dy);
    // The normal points to the right of travel: a leg from (0,0) to (2,0) gives (0,-1). A leg of
    // no length gives a zero normal, so its pole stays where it is.
    n[0] = l > 0 ? dy / l : 0.0;
    n[1] = l > 0 ? -dx / l : 0.0;
    n[2] = 0.0;
}

// Evaluates n parameters in one call; the law routine receives just the low 16 bits of kind.
int32_t law_at(BScurve* law, double d0, double d1, double x0, double x1, int32_t kind, int32_t n,
               const double* t, double* out) {
    int32_t rc = 0;
    BSlawcvvals(law, d0, d1, x0, x1, n, t, static_cast<int16_t>(kind & 0xFFFF), out, &rc);
    return rc;
}

// The two-segment polyline: its end poles at the law's end distances, its
// middle pole where the offset legs meet.
void polyline_offset(const BScurve* k, BScurve* g, double sign, double va, double vb, bool straight) {
    double p0[3], p1[3], p2[3], na[3], nb[3];
    cart_pole(k, 0, p0);
    cart_pole(k, 1, p1);
    cart_pole(k, 2, p2);
    leg_normal(p0, p1, na);
    leg_normal(p1, p2, nb);
    double q0[3], q2[3], q1[3];
    // The normals have no z part, so the end poles keep their height.
    for (int c = 0; c < 3; ++c) {
        q0[c] = p0[c] + sign * va * na[c];
        q2[c] = p2[c] + sign * vb * nb[c];
    }
    const double la = std::hypot(p1[0] - p0[0], p1[1] - p0[1]), lb = std::hypot(p2[0] - p1[0], p2[1] - p1[1]);
    bool met = false;
    if (!straight) {
        // Each leg is shifted whole by its own end's distance, and the shifted lines are
        // intersected. For poles (0,0), (4,0), (4,4) with sign 1 and both distances 1, the lines
        // through (0,-1), (4,-1) and (5,0), (5,4) meet at (5,-1).
        double a1[3], b0[3];
        for (int c = 0; c < 3; ++c) {
            a1[c] = p1[c] + sign * va * na[c];
            b0[c] = p1[c] + sign * vb * nb[c];
        }
        int32_t rc = 0;
        met = BSxln(&rc, q0, a1, b0, q2, q1) && rc == 0;
    }
    // Without a meeting point the middle pole goes on the chord between the new ends, at the share
    // the source legs had: lengths 1 and 3 put it a quarter of the way along. Two legs of no
    // length take the halfway point.
    if (!met) {
        const double f = la + lb > 0 ? la / (la + lb) : 0.5;
        for (int c = 0; c < 3; ++c)
            q1[c] = q0[c] + f * (q2[c] - q0[c]);
    }
    set_pole(g, 0, q0);
    set_pole(g, 1, q1);
    set_pole(g, 2, q2);
}

// s(j), the arc length of cv from node 0 to node j (BSarclen between
// consecutive nodes, through their midpoint).
int32_t whole_lengths(BScurve* cv, const double* nodes, int32_t M, double* s) {
    s[0] = 0.0;
    // Lengths accumulate, so s[M - 1] is the total between the first and last node.
    for (int32_t j = 1; j < M; ++j) {
        const double mid = 0.5 * (nodes[j - 1] + nodes[j]);
        double len = 0.0;
        BSboolean ok = FALSE;
        int32_t rc = 0;
        BSarclen(&rc, &ok, cv, &nodes[j - 1], &nodes[j], &mid, &len);
        if (rc != 0) return rc;
        s[j] = s[j - 1] + len;
    }
    return 0;
}

// The same lengths measured on the Bezier spans of cv, each node interval
// span by span: BSarclen splits the curve it is given at both ends of the
// interval, which on the whole piece costs its pole count every time.
// Curves without a Bezier form of shared end poles are measured whole.
int32_t node_lengths(BScurve* cv, const double* nodes, int32_t M, double* s) {
    const int32_t order = cv->order, n = cv->num_poles, deg = order - 1, dim = cv->rational ? 4 : 3;
    // At most n - deg spans exist, and neighbours share a pole: six cubic poles give up to 3 spans
    // and 3 * 3 + 1 = 10 Bezier poles.
    Doubles in(static_cast<std::size_t>(dim) * n), bez(static_cast<std::size_t>(dim) * ((n - deg) * deg + 1));
    Doubles breaks(static_cast<std::size_t>(n - deg) + 1);
    if (!in.ok() || !bez.ok() || !breaks.ok()) return 33;
    // Poles are regrouped by component, all x first, then y, z and, for a rational curve, the
    // weights. The Bezier output is read back in the same layout.
    for (int32_t k = 0; k < n; ++k) {
        for (int c = 0; c < 3; ++c)
            in[static_cast<std::size_t>(c) * n + k] = cv->poles[3 * k + c];
        if (cv->rational) in[3 * static_cast<std::size_t>(n) + k] = cv->weights[k];
    }
    int32_t nb = 0, rc = 0;
    BSbstobez(deg, dim, cv->num_knots, cv->knots, in.data(), &nb, bez.data(), &rc);
    int32_t spans = 0;
    breaks[0] = cv->knots[deg];
    // Repeated knots collapse into one break, as do knots within 1e-10 of the last one kept, so
    // breaks[sp] and breaks[sp + 1] bound span sp.
    for (int32_t k = order; k <= n; ++k)
        if (cv->knots[k] - breaks[spans] > 1e-10) breaks[++spans] = cv->knots[k];
    // The indexing in fill holds only if consecutive spans share their end pole, which this count
    // confirms.
    if (rc != 0 || nb != spans * deg + 1) return whole_lengths(cv, nodes, M, s);

    // The span curve borrows these local arrays, which hold orders up to 16, so it must not
    // outlive this function or be released as a record.
    double poles[3 * 16], knots[32], weights[16];
    BScurve span{};
    span.order = order;
    span.num_poles = order;
    span.num_knots = 2 * order;
    span.poles = poles;
    span.knots = knots;
    span.rational = cv->rational;
    span.weights = cv->rational ? weights : nullptr;
    // Remembers which span is loaded, so several node intervals inside one span don't reload it.
    int32_t filled = -1;
    const auto fill = [&](int32_t sp) {
        for (int32_t i = 0; i < order; ++i) {
            const std::size_t q = static_cast<std::size_t>(sp) * deg + i;
            for (int c = 0; c < 3; ++c)
                poles[3 * i + c] = bez[static_cast<std::size_t>(c) * nb + q];
            if (cv->rational) weights[i] = bez[3 * static_cast<std::size_t>(nb) + q];
            // End knots repeated order times make a Bezier segment that keeps the source
            // parameters, so lo and hi need no rescaling.
            knots[i] = breaks[sp];
            knots[order + i] = breaks[sp + 1];
        }
        filled = sp;
    };
    s[0] = 0.0;
    int32_t sp = 0;
    for (int32_t j = 1; j < M; ++j) {
        const double a = nodes[j - 1], b = nodes[j];
        double len = 0.0;
        // The start span never moves back, which relies on ascending nodes.
        while (sp + 1 < spans && breaks[sp + 1] <= a)
            ++sp;
        for (int32_t t = sp; t < spans && breaks[t] < b; ++t) {
            // Clips the node interval to the span. With breaks 0, 1, 2 the interval 0.5 to 1.5 is
            // the sum of 0.5 to 1 on the first span and 1 to 1.5 on the second.
            const double lo = std::fmax(a, breaks[t]), hi = std::fmin(b, breaks[t + 1]);
            if (!(hi > lo)) continue;
            if (filled != t) fill(t);
            const double mid = 0.5 * (lo + hi);
            double part = 0.0;
            BSboolean ok = FALSE;
            BSarclen(&rc, &ok, &span, &lo, &hi, &mid, &part);
            if (rc != 0) return rc;
            len += part;
        }
        s[j] = s[j - 1] + len;
    }
    return 0;
}

} // namespace

// Moves each pole reported by BScvktncsp onto the chord between its two neighbours, which lines up
// the three poles. A degenerate curve is left unchanged and counts as success. Poles are rewritten
// in place, so a later step sees neighbours already moved.
int32_t splinemath::detail::offset::smooth_corners(BScurve* res) {
    int16_t degen = 0;
    int32_t rc = 0;
    BStstcvdegn(res, &degen, &rc);
    if (rc != 0 || degen) return rc;
    Doubles params(res->num_knots);
    Ints first(res->num_knots);
    if (!params.ok() || !first.ok()) return 33;
    int32_t count = 0;
    BScvktncsp(res, &count, params.data(), first.data(), &rc);
    if (rc != 0) return rc;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = first[i] - 1;
        // An end pole lacks a neighbour on one side and must stay put, because it fixes the
        // curve's end point.
        if (k < 1 || k + 1 >= res->num_poles) continue;
        double pp[3], p[3], pn[3];
        cart_pole(res, k - 1, pp);
        cart_pole(res, k, p);
        cart_pole(res, k + 1, pn);
        const double la = dist3(p, pp), lb = dist3(pn, p);
        // Neighbours this close give no usable ratio and would bring the division near zero.
        if (la + lb <= tol(BSTOLDIST)) continue;
        // The split keeps the old ratio of leg lengths: legs of 1 and 3 put the pole a quarter of
        // the way from pp to pn.
        const double f = la / (la + lb);
        double q[3];
        for (int c = 0; c < 3; ++c)
            q[c] = pp[c] + f * (pn[c] - pp[c]);
        set_pole(res, k, q);
    }
    return 0;
}

namespace {

// The offset of one piece; -1 for a failure of a routine called, which
// logged its own code.
int32_t offset_piece(BScurve* piece, const double* side_point, int32_t side_given, int16_t side_flag,
                     double d0, double d1, int32_t law_kind, BScurve* law, double x0, double x1, double ta,
                     double tb, OwnedRecord& result) {
    // A return of -2 marks input that cannot be offset, as opposed to a routine that failed.
    if (!sound_curve(piece) || piece->num_knots != piece->num_poles + piece->order) return -2;
    // The distance may reach zero at an end but must not change sign, since one side is used for
    // the whole piece.
    if ((d0 > 0 && d1 < 0) || (d0 < 0 && d1 > 0)) return -2;
    // Negative distances become positive ones on the opposite side, so the law is evaluated on
    // magnitudes.
    const bool flip = d0 < 0 || d1 < 0;
    if (flip) {
        d0 = -d0;
        d1 = -d1;
    }
    // Knot changes are made on a copy, leaving the caller's piece as it was.
    OwnedRecord work;
    if (copy_curve(work, piece) != 0) return -1;
    int32_t rc = 0;
    BScnvtomkt(&rc, work.get());
    if (rc != 0) return -1;

    // Refinement of short pieces.
    OwnedRecord ir;
    BScurve* w = work.get();
    if (w->order == 3 && w->num_poles == 3) {
        BScurve* p = nullptr;
        prepare_piece(w, &p, &rc);
        ir.reset(p);
        if (rc != 0) return -1;
    } else {
        if (copy_curve(ir, w) != 0) return -1;
        // The threshold of twice the knot tolerance keeps both halves of a split interval longer
        // than the tolerance. A four-pole cubic with one interval becomes a five-pole one.
        if (w->order >= 3 && w->num_poles < 8 && insert_all(ir.get(), midpoints(w, 2 * tol(BSTOLKNOT))) != 0)
            return -1;
    }
    BScurve* I = ir.get();

    // Length and straightness are judged in the xy plane, so height is dropped.
    Doubles flat(3 * static_cast<std::size_t>(I->num_poles));
    if (!flat.ok()) return -1;
    for (int32_t k = 0; k < I->num_poles; ++k) {
        cart_pole(I, k, &flat[3 * k]);
        flat[3 * k + 2] = 0.0;
    }
    double polygon = 0.0;
    const int32_t np = I->num_poles;
    BScumdist(&rc, &np, flat.data(), nullptr, &polygon);
    if (rc != 0) return -1;
    // A piece of no length has no arc-length share to sample by.
    if (!(polygon > tol(BSTOLDIST))) return -2;
    int32_t cls = 0;
    double dir[3];
    BSptlnplan(np, FALSE, flat.data(), nullptr, &cls, dir, &rc);
    if (rc != 0) return -1;
    // Used for the polyline case, where the legs of a straight piece have no single crossing
    // point.
    const bool straight = cls <= 2;

    if (side_given == 0) {
        if (!side_point) return -2;
        const double sp[3] = {side_point[0], side_point[1], 0.0};
        double u = 0.0, foot[3], dist = 0.0, der[6];
        BSmdstptcv(I, sp, &u, foot, &dist, &rc);
        if (rc != 0) return -1;
        // A point on the curve cannot tell which side is meant.
        if (dist < tol(BSTOLDIST)) return -1;
        BScveval(I, u, 1, der, &rc);
        if (rc != 0) return -1;
        // The sign of this cross product matches the normal used for sampling. With tangent (1,0)
        // and the side point at (0,-1) from the foot, cz is 1, the flag is 1, and the normal
        // (0,-1) points towards the side point.
        const double cz = (sp[0] - foot[0]) * der[4] - (sp[1] - foot[1]) * der[3];
        side_flag = cz >= 0 ? 1 : 0;
    }
    double sign = side_flag != 0 ? 1.0 : -1.0;
    if (flip) sign = -sign;

    OwnedRecord kr;
    if (copy_curve(kr, I) != 0) return -1;
    BScurve* K = kr.get();
    if (K->order == 3 && K->num_poles == 3) {
        if (insert_all(K, {0.5 * (start_of(K) + end_of(K))}) != 0) return -1;
    }
    double ends[2] = {ta, tb}, v[2];
    if (law_at(law, d0, d1, x0, x1, law_kind, 2, ends, v) != 0) return -1;
    const double va = v[0], vb = v[1];
    OwnedRecord gr;
    if (alloc_curve(gr, K->order, K->num_poles, K->rational != 0) != 0) return -1;
    BScv_copy(&rc, K, gr.get());
    if (rc != 0) return -1;
    const double up[3] = {0, 0, 1};
    // The larger end distance shapes the template. In the sampled case the fit takes G's order,
    // knots and periodic flag, not its poles.
    BSspnoffset(K, std::fmax(va, vb), up, sign > 0 ? 1 : -1, gr.get(), &rc);
    if (rc != 0) return -1;
    BScurve* G = gr.get();

    // Returns before the sampling, replacing all three template poles.
    if (K->order == 2 && K->num_poles == 3) {
        polyline_offset(K, G, sign, va, vb, straight);
        result.reset(gr.take());
        return 0;
    }
    std::vector<double> extra;
    // Extra knots go into G alone and add nodes, so the law is sampled more densely. A four-pole
    // cubic on 0 to 3 gains knots at 1 and 2 and ends with six poles.
    if (K->order == 4 && K->num_poles == 4) {
        const double a = start_of(K), b = end_of(K);
        extra = {a + (b - a) / 3.0, a + 2.0 * (b - a) / 3.0};
    } else if (K->order >= 3 && K->num_poles < 6) {
        double ktol = 0.0;
        if (knot_tol_of(K, &ktol) != 0) return -1;
        extra = midpoints(K, ktol);
    }
    if (insert_all(G, extra) != 0) return -1;

    // Sampling at G's nodes by arc-length share.
    const int32_t M = G->num_poles;
    Doubles nodes(static_cast<std::size_t>(M) + 4), s(M), t(M), r(M);
    if (!nodes.ok() || !s.ok() || !t.ok() || !r.ok()) return -1;
    int32_t count = 0;
    BSnodevals(G->order, G->num_knots, G->knots, 0, &count, nodes.data(), &rc);
    // One node per pole is required, because the arrays and the fit below are all sized by M.
    if (rc != 0 || count != M) return -1;
    ScratchRecord kflat;
    if (flat_copy(kflat, K) != 0) return -1;
    // Arc-length tolerance is tied to the size of the piece: a polygon length of 50 gives 0.5.
    // This writes the shared table, so it depends on the guard held by offset_entry.
    BSparameters[BSTOLARCLEN] = 0.01 * polygon;
    if (node_lengths(kflat.get(), nodes.data(), M, s.data()) != 0) return -1;
    // The total length is the divisor below.
    if (!(s[M - 1] > 0.0)) return -2;
    // With ta = 0 and tb = 2, a node at length 3 of 12 gets the law parameter 0.5. The clamp
    // absorbs rounding, and its fmin and fmax bounds allow ta greater than tb.
    for (int32_t j = 0; j < M; ++j)
        t[j] = std::clamp(ta + (tb - ta) * s[j] / s[M - 1], std::fmin(ta, tb), std::fmax(ta, tb));
    if (law_at(law, d0, d1, x0, x1, law_kind, M, t.data(), r.data()) != 0) return -1;

    Doubles der(6 * static_cast<std::size_t>(M)), pts(3 * static_cast<std::size_t>(M)), wts(M);
    Doubles hom(4 * static_cast<std::size_t>(M));
    if (!der.ok() || !pts.ok() || !wts.ok() || !hom.ok()) return -1;
    // Positions and tangents come from K, the undisplaced curve, so the template's own
    // approximation does not enter the points.
    BScvarreval(&rc, K, nodes.data(), M, 1, der.data());
    if (rc != 0) return -1;
    if (K->rational) {
        BScvarrev0w(K, M, nodes.data(), hom.data(), &rc);
        if (rc != 0) return -1;
    }
    for (int32_t j = 0; j < M; ++j) {
        const double* p = &der[6 * j];
        const double tx = p[3], ty = p[4], tl = std::hypot(tx, ty);
        // No tangent in the xy plane means no normal to offset along.
        if (!(tl > 0.0)) return -1;
        const double n[2] = {ty / tl, -tx / tl};
        const double wj = K->rational ? hom[4 * j + 3] : 1.0;
        wts[j] = wj;
        // Points are multiplied by their weight because the rational fit takes them together with
        // wts; for other curves the factor is 1.
        pts[3 * j] = (p[0] + sign * r[j] * n[0]) * wj;
        pts[3 * j + 1] = (p[1] + sign * r[j] * n[1]) * wj;
        pts[3 * j + 2] = p[2] * wj;
    }
    Ints spans(M);
    if (!spans.ok()) return -1;
    BSfndspnarr(G->order, G->num_poles, M, nodes.data(), G->knots, spans.data(), &rc);
    if (rc != 0) return -1;
    double mean = 0.0, maxd = 0.0, nearest[3], sv[3] = {0, 0, 0}, ev[3] = {0, 0, 0};
    int32_t worst = 0;
    OwnedRecord fit;
    BSfitratcv(M, pts.data(), K->rational ? wts.data() : nullptr, nodes.data(), spans.data(), G->order,
               G->num_knots, G->knots, G->periodic, 1, 0, 0, sv, ev, nullptr, nullptr, 0.0, 0.0, 0.0, 0.0, 1,
               0.0, fit.slot(), &mean, &maxd, &worst, nearest, &rc);
    if (rc != 0 || !fit.get()) return -1;
    // Smoothing follows the fit because it works on the fitted poles.
    if (smooth_corners(fit.get()) != 0) return -1;
    result.reset(fit.take());
    return 0;
}

// The end legs of o turned parallel to the piece's own, keeping their
// lengths and o's end points.
int32_t fix_end_legs(const BScurve* piece, BScurve* o, bool fix_start, bool fix_end) {
    int16_t degen = 0;
    int32_t r = 0;
    BStstcvdegn(o, &degen, &r);
    if (r != 0) return -1;
    // With three poles or fewer, one pole would serve both end legs, so such a curve is returned
    // unchanged.
    if (!(fix_start || fix_end) || degen || o->num_poles <= 3) return 0;
    const int32_t n = o->num_poles, m = piece->num_poles;
    double p0[3], p1[3], pl[3], pm[3], q0[3], q1[3], ql[3], qm[3];
    cart_pole(o, 0, p0);
    cart_pole(o, 1, p1);
    cart_pole(o, n - 2, pm);
    cart_pole(o, n - 1, pl);
    cart_pole(piece, 0, q0);
    cart_pole(piece, 1, q1);
    cart_pole(piece, m - 2, qm);
    cart_pole(piece, m - 1, ql);
    const double la = std::hypot(p1[0] - p0[0], p1[1] - p0[1]);
    const double lb = std::hypot(pl[0] - pm[0], pl[1] - pm[1]);
    const double l0 = std::hypot(q1[0] - q0[0], q1[1] - q0[1]);
    const double l1 = std::hypot(ql[0] - qm[0], ql[1] - qm[1]);
    // A source leg of no length has no direction to copy.
    if (!(l0 > 0.0) || !(l1 > 0.0)) return -1;
    // From p0 = (0,-1) with an offset leg of length 2 and a source leg along (1,0), the second
    // pole moves to (2,-1). Its height is kept.
    const double s0[3] = {p0[0] + la * (q1[0] - q0[0]) / l0, p0[1] + la * (q1[1] - q0[1]) / l0, p1[2]};
    // Subtracted because the source's last leg points towards the end, while this pole lies before
    // it.
    const double s1[3] = {pl[0] - lb * (ql[0] - qm[0]) / l1, pl[1] - lb * (ql[1] - qm[1]) / l1, pm[2]};
    BSmodcvtnpl(o, fix_start ? 1 : 0, s0, fix_end ? 1 : 0, s1, &r);
    return r != 0 ? -1 : 0;
}

// Both entries: rc and its trace, the tolerance table kept on every path,
// out written only with a finished result.
void offset_entry(const char* name, BScurve* piece, const double* side_point, int32_t side_given,
                  int16_t side_flag, double d0, double d1, int32_t law_kind, BScurve* law_curve, double x0,
                  double x1, double ta, double tb, bool fix_start, bool fix_end, BScurve** out, int32_t* rc) {
    // Without rc there is nowhere to report a result, so nothing is done.
    if (!rc) return;
    *rc = 0;
    RcLog log(rc, name);
    if (!out) {
        *rc = -2;
        return;
    }
    // Must be in place before offset_piece, which overwrites the arc-length tolerance.
    TableGuard guard;
    OwnedRecord res;
    *rc = offset_piece(piece, side_point, side_given, side_flag, d0, d1, law_kind, law_curve, x0, x1, ta, tb,
                       res);
    // Leg turning reads the finished curve, so it runs only after success; if it fails, res is
    // dropped and out stays untouched.
    if (*rc == 0 && (fix_start || fix_end)) *rc = fix_end_legs(piece, res.get(), fix_start, fix_end);
    if (*rc == 0) *out = res.take();
}

} // namespace

// The normal argument is ignored, since offsets are taken in the xy plane. The end legs stay as
// the fit left them.
void BSvrcvofntp(BScurve* piece, const double* side_point, int32_t side_given, const double* normal,
                 int16_t side_flag, double d0, double d1, int32_t law_kind, BScurve* law_curve, double x0,
                 double x1, double ta, double tb, BScurve** out, int32_t* rc) {
    (void)normal;
    offset_entry("BSvrcvofntp", piece, side_point, side_given, side_flag, d0, d1, law_kind, law_curve, x0, x1, ta,
                 tb, false, false, out, rc);
}

// Differs from BSvrcvofntp in turning the requested end legs parallel to the source's; any nonzero
// flag selects that end.
void BSvrcvofwtp(BScurve* piece, const double* side_point, int32_t side_given, const double* normal,
                 int16_t side_flag, double d0, double d1, int32_t law_kind, BScurve* law_curve, double x0,
                 double x1, double ta, double tb, int16_t fix_start, int16_t fix_end, BScurve** out,
                 int32_t* rc) {
    (void)normal;
    offset_entry("BSvrcvofwtp", piece, side_point, side_given, side_flag, d0, d1, law_kind, law_curve, x0, x1, ta,
                 tb, fix_start != 0, fix_end != 0, out, rc);
}
