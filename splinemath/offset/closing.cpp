// Closing the offset of a closed curve at its seam.
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_cvoffset.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_merge.h"
#include "splinemath/bs_ofcorner.h"
#include "splinemath/bs_ofutil.h"
#include "splinemath/bs_slfint.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"

#include "offset/offset_detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace {

// The parameters (on the offset) where the end of an inside seam crosses
// its start, from the hits of A (near the end) with B (near the start).
bool seam_crossing(const Hits& h, double* ua, double* ub) {
    if (h.hits() > 0) {
        // The hit farthest along A wins: with hits at 0.7 and 0.9 on A, 0.9 is taken together with
        // its partner on B. Both parameters must come from the same hit, or the trimmed ends would
        // not meet.
        int32_t best = 0;
        for (int32_t i = 1; i < h.hits(); ++i)
            if (h.par1(i) > h.par1(best)) best = i;
        *ua = h.par1(best);
        *ub = h.par2(best);
        return true;
    }
    // Overlaps count only when there is no isolated hit. The first one is read at the same index
    // on both curves, so the two parameters still belong together. On a false return both outputs
    // keep their old values.
    if (h.overlaps() > 0) {
        *ua = h.over_par1(0, 1);
        *ub = h.over_par2(0, 1);
        return true;
    }
    return false;
}

// Span index k of cv (order - 1 to num_poles - 1) has length.
bool span_has_length(const BScurve* cv, int32_t k) {
    // Strictly greater, so the empty spans between repeated knots are rejected.
    return cv->knots[k + 1] > cv->knots[k];
}

// Copies span k into rec as a curve of its own, with order poles and room for 2 * order knots, and
// returns the first code that is not 0.
int32_t extract_span(BScurve* cv, int32_t k, ScratchRecord& rec) {
    int32_t rc = rec.make(cv->order, cv->rational != 0, 2 * cv->order);
    const BSboolean no = FALSE;
    if (rc == 0) BSextrcvspn(&rc, &k, cv, rec.get(), &no, &no);
    // The crossing is sought in plan, so the heights are cleared. Poles are stored multiplied by
    // their weight, but a zero needs no scaling.
    if (rc == 0)
        for (int32_t i = 0; i < cv->order; ++i)
            rec.get()->poles[3 * i + 2] = 0.0;
    return rc;
}

// Trims the overlapping ends of an inside seam: the part of the offset
// between the crossing of its end with its start, closed by a gap line
// where its ends still lie apart.
int32_t inside_seam(BScurve* offset, OwnedRecord& out) {
    const int32_t order = offset->order, n = offset->num_poles;
    const double t0 = start_of(offset), t1 = end_of(offset);
    ScratchRecord a, b;
    Hits h;
    double ua = 0.0, ub = 0.0;
    int32_t rc = 0;
    bool found = false;
    // With as many poles as its order the curve has a single span, so there are no separate end
    // spans to intersect. It is cut at the middle parameter instead, and the halves are tested
    // against one another.
    const bool single = n == order;
    if (single) {
        const double mid = 0.5 * (t0 + t1);
        rc = a.make(n + order, offset->rational != 0, n + 2 * order);
        if (rc == 0) rc = b.make(n + order, offset->rational != 0, n + 2 * order);
        const BSboolean no = FALSE;
        if (rc == 0) BScvsplit(&rc, offset, &mid, a.get(), b.get(), &no);
        for (ScratchRecord* r : {&a, &b})
            if (rc == 0)
                for (int32_t i = 0; i < r->get()->num_poles; ++i)
                    r->get()->poles[3 * i + 2] = 0.0;
        if (rc == 0) rc = h.run(a.get(), b.get());
        if (rc != 0) return rc;
        found = seam_crossing(h, &ua, &ub);
        if (!found) return -6;
    } else {
        // Start with the outermost spans: for order 4 and 7 poles these are span 6 for the end and
        // span 3 for the start.
        int32_t ia = n - 1, ib = order - 1;
        rc = extract_span(offset, ia, a);
        if (rc == 0) rc = extract_span(offset, ib, b);
        if (rc == 0) rc = h.run(a.get(), b.get());
        if (rc != 0) return rc;
        found = seam_crossing(h, &ua, &ub);
        if (!found) {
            // Widen: the next span with length after the first, then the one
            // before the last with the first again.
            do
                ++ib;
            while (ib < n - 1 && !span_has_length(offset, ib));
            // Span n - 1 is already loaded as A, so B must stop before it. With only two spans the
            // search ends here with -6.
            if (ib >= n - 1) return -6;
            rc = extract_span(offset, ib, b);
            if (rc == 0) rc = h.run(a.get(), b.get());
            if (rc != 0) return rc;
            found = seam_crossing(h, &ua, &ub);
        }
        if (!found) {
            do
                --ia;
            while (ia > order - 1 && !span_has_length(offset, ia));
            if (ia <= order - 1) return -6;
            rc = extract_span(offset, ia, a);
            // B still holds the second span from the previous attempt, so the first one is
            // extracted again before A's inner neighbour is tried.
            if (rc == 0) rc = extract_span(offset, order - 1, b);
            if (rc == 0) rc = h.run(a.get(), b.get());
            if (rc != 0) return rc;
            found = seam_crossing(h, &ua, &ub);
        }
        // Last resort: the self-intersections of the whole offset, taken with its heights. The
        // choice follows seam_crossing, the hit with the largest first parameter or else the first
        // overlap; here no counts overlaps.
        if (!found) {
            int32_t nh = 0, no = 0;
            double *ha = nullptr, *hb = nullptr, *oc = nullptr, *od = nullptr, *oe = nullptr, *of = nullptr;
            BScv_slfint(&rc, offset, &nh, &ha, &hb, &no, &oc, &od, &oe, &of);
            if (rc == 0 && nh > 0) {
                int32_t best = 0;
                for (int32_t i = 1; i < nh; ++i)
                    if (ha[i] > ha[best]) best = i;
                ua = ha[best];
                ub = hb[best];
                found = true;
            } else if (rc == 0 && no > 0) {
                ua = od[0];
                ub = of[0];
                found = true;
            }
            // The arrays are released before rc is looked at, so a failed search frees what it had
            // allocated too.
            for (double* p : {ha, hb, oc, od, oe, of})
                if (p) BSdbgfree(p);
            if (rc != 0) return rc;
            if (!found) return -1;
        }
    }

    OwnedRecord trimmed;
    const BSboolean no = FALSE;
    rc = alloc_curve(trimmed, order, n, offset->rational != 0);
    if (rc == 0) BSactivsplt(&rc, offset, &ua, &ub, trimmed.get(), &no);
    if (rc != 0) return rc;
    BScurve* tc = trimmed.get();
    double p0[3], p1[3];
    cart_pole(tc, 0, p0);
    cart_pole(tc, tc->num_poles - 1, p1);
    // Ends within dist_tol need no gap line; the small difference left is removed by close_exactly
    // in the caller.
    if (dist3(p0, p1) <= BSparameters[BSTOLDIST]) {
        out.reset(trimmed.take());
        return 0;
    }
    double ktol = 0.0;
    BScvkttol2(tc->order, tc->knots, tc->num_poles, tc->poles, tc->rational ? tc->weights : nullptr, &ktol,
               &rc);
    if (rc != 0) return rc;
    // The gap line gets a parameter interval just longer than the knot tolerance, taken from the
    // end of the trimmed curve. With end 1 and ktol 0.001, the curve now stops at 0.9989 and the
    // line fills 0.9989 to 1. The end must be read before the loop overwrites the last knots.
    const double m = 1.1 * ktol, e = end_of(tc);
    for (int32_t i = tc->num_poles; i < tc->num_knots; ++i)
        tc->knots[i] = e - m;
    OwnedRecord gap;
    rc = alloc_curve(gap, 2, 2, false);
    if (rc != 0) return rc;
    BScurve* g = gap.get();
    // The line runs from the trimmed curve's end back to its start, so appending it closes the
    // loop.
    std::copy(p1, p1 + 3, g->poles);
    std::copy(p0, p0 + 3, g->poles + 3);
    const double gk[4] = {e - m, e - m, e, e};
    std::copy(gk, gk + 4, g->knots);
    int16_t ord = 0, rat = 0;
    int32_t np = 0;
    // Both curves are brought to a common order and rationality first, because out is sized from
    // the values reported here.
    BSofupdeg(tc, g, &ord, &rat, &np, &rc);
    if (rc == 0) rc = alloc_curve(out, ord, np + ord, rat != 0);
    if (rc == 0) BSmergecvnn(tc, g, out.get(), &rc);
    return rc;
}

// Bridges an outside seam; no bridge leaves the offset as it is.
int32_t outside_seam(const BScurve* last_piece, const BScurve* first_piece, BScurve* offset,
                     const double* normal, int32_t corner_mode, double dist, int32_t side, OwnedRecord& out) {
    int32_t rc = 0, kind = -65;
    const double t0 = start_of(offset);
    OwnedRecord bridge;
    // The same offset is passed as both sides of the corner, so its last and first poles may be
    // moved in place. The equal distances select the branch that moves end poles but does not
    // trim.
    BSofk3arc(last_piece, first_piece, offset, offset, corner_mode, dist, dist, normal, side, &kind,
              bridge.slot(), &rc);
    if (rc != 0) return rc;
    // When both ends are straight the corner can be closed by moving poles alone, so this copy
    // already includes those moves.
    if (!bridge.get()) return copy_curve(out, offset);
    // The join is allowed a wider gap; the entry comes back exactly, even
    // when a failure leaves early.
    TolGuard wide(&rc, BSTOLDIST, 5.0 * BSparameters[BSTOLDIST]);
    if (rc != 0) return rc;
    BScurve* br = bridge.get();
    int16_t ord = 0, rat = 0;
    int32_t np = 0;
    BSofupdeg(offset, br, &ord, &rat, &np, &rc);
    if (rc == 0) rc = alloc_curve(out, ord, np, rat != 0);
    double ktol = 0.0;
    if (rc == 0)
        BScvkttol2(br->order, br->knots, br->num_poles, br->poles, br->rational ? br->weights : nullptr,
                   &ktol, &rc);
    // The bridge gets an interval of length m, just above its knot tolerance. With a domain of 0
    // to 1 and ktol 0.001, e is 0.9989 and the bridge is mapped to 0.9978 to 0.9989. After the
    // join the whole curve is mapped back to t0 to e.
    const double m = 1.1 * ktol, e = end_of(offset) - m;
    if (rc == 0) BSofrparcv(offset, t0, e, &rc);
    if (rc == 0) BSofrparcv(br, e - m, e, &rc);
    // The bridge comes between the offset's end and start, so the offset no longer counts as
    // closed by itself. The result is marked closed by close_exactly.
    offset->phy_closed = FALSE;
    if (rc == 0) BSofcvjoin(offset, br, out.get(), &rc);
    if (rc == 0) BSofrparcv(out.get(), t0, e, &rc);
    return rc;
}

// The seam's class; a smooth seam whose offset ends lie apart is classed
// by the sign of its turn, as at any other corner.
int32_t seam_class(BScurve* curve, const BScurve* offset, const double* normal, int32_t side, int32_t* cls) {
    double end[6], start[6];
    int32_t rc = 0;
    BScveval(curve, end_of(curve), 1, end, &rc);
    if (rc == 0) BScveval(curve, start_of(curve), 1, start, &rc);
    if (rc != 0) return rc;
    // The evaluation returns the position followed by the first derivative; only x and y are kept,
    // so the class is decided in plan.
    double s[3] = {end[0], end[1], 0.0}, te[3] = {end[3], end[4], 0.0}, ts[3] = {start[3], start[4], 0.0};
    normalize3(te);
    normalize3(ts);
    double p[3], q[3];
    // The seam becomes a three-point corner, one unit back along the end tangent and one unit on
    // along the start tangent. Normalizing first keeps the parametrisation out of the result.
    for (int c = 0; c < 3; ++c) {
        p[c] = s[c] - te[c];
        q[c] = s[c] + ts[c];
    }
    BSzigzag(&rc, p, s, q, normal, &side, cls);
    if (rc != 0 || *cls != 1) return rc;
    double o0[3], o1[3];
    cart_pole(offset, 0, o0);
    cart_pole(offset, offset->num_poles - 1, o1);
    // Class 1 stays only if the offset ends already meet, or if the turn below is exactly zero.
    if (dist3(o0, o1) <= BSparameters[BSTOLDIST]) return 0;
    double x[3];
    cross3(te, ts, x);
    // With tangents (1, 0) and (0, 1), normal (0, 0, 1) and side 1 the turn is 1, which gives
    // class 3, the outside seam. Side -1 gives -1 and class 2, the inside seam.
    const double turn = side * dot3(x, normal);
    if (turn > 0.0) *cls = 3;
    if (turn < 0.0) *cls = 2;
    return 0;
}

// First and last pole replaced by their Cartesian mean.
void close_exactly(BScurve* cv) {
    double p0[3], p1[3];
    const int32_t last = cv->num_poles - 1;
    cart_pole(cv, 0, p0);
    cart_pole(cv, last, p1);
    const double w0 = cv->rational ? cv->weights[0] : 1.0, w1 = cv->rational ? cv->weights[last] : 1.0;
    for (int c = 0; c < 3; ++c) {
        // The mean is formed from Cartesian points and multiplied back by the weight of the pole
        // it goes to. For x values 1.0 and 1.2 with weights 1 and 2 the mean is 1.1, stored as 1.1
        // and 2.2.
        const double mid = 0.5 * (p0[c] + p1[c]);
        cv->poles[c] = mid * w0;
        cv->poles[3 * last + c] = mid * w1;
    }
    cv->phy_closed = TRUE;
}

} // namespace

extern "C" {

// Classifies the seam, then trims it, bridges it or copies the offset. A non-null out receives a
// new curve owned by the caller, or null on failure. The offset is working storage: bridging can
// move its poles, raise its order and change its parameters, even when the call fails later.
void BSofmkcls(BScurve* curve, BScurve* offset, const BScurve* last_piece, const BScurve* first_piece,
               const double* normal, int32_t corner_mode, double dist, int32_t side, BScurve** out,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSofmkcls");
    if (!out) {
        *rc = -2;
        return;
    }
    *out = nullptr;
    if (!sound_curve(curve) || !sound_curve(offset) || !last_piece || !first_piece || !normal ||
        (side != 1 && side != -1)) {
        *rc = -2;
        return;
    }
    OwnedRecord rec;
    // An open curve has no seam; its offset is copied without averaging the end poles.
    if (!curve->phy_closed) {
        *rc = copy_curve(rec, offset);
        if (*rc == 0) *out = rec.take();
        return;
    }
    int32_t cls = 1;
    *rc = seam_class(curve, offset, normal, side, &cls);
    if (*rc != 0) return;
    if (cls == 2)
        *rc = inside_seam(offset, rec);
    else if (cls == 3)
        *rc = outside_seam(last_piece, first_piece, offset, normal, corner_mode, dist, side, rec);
    else
        *rc = copy_curve(rec, offset);
    if (*rc != 0) return;
    // Applies to the result of all three branches, so the ends coincide exactly and not just
    // within tolerance. It works on the new record, not on the caller's offset.
    close_exactly(rec.get());
    *out = rec.take();
}

} // extern "C"
